#pragma once

namespace ulvex {

// One visitor out of several lambdas, for std::visit over the settings tables' field pointers.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for clang before 17, which deduces no aggregate's template arguments.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace ulvex
