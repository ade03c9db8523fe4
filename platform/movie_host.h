#pragma once

#include <functional>
#include <string>

namespace ulvex {

// The program's only bridge to the movie: variables by their dotted "_root." paths, as text,
// and the commands the movie raises.
class MovieHost {
public:
    using CommandHandler = std::function<void(const std::string& command, const std::string& args)>;

    virtual ~MovieHost() = default;
    virtual void SetVariable(const std::string& path, const std::string& value) = 0;
    // "" for a variable never set.
    virtual std::string GetVariable(const std::string& path) = 0;
    virtual void setCommandHandler(CommandHandler handler) = 0;
};

}  // namespace ulvex
