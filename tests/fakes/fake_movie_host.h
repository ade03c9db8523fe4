#pragma once

#include "movie_host.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ulvex::testing {

// Records every SetVariable in order and answers GetVariable from a table that the test fills
// (and that SetVariable updates, as the movie would).
class FakeMovieHost final : public MovieHost {
public:
    void SetVariable(const std::string& path, const std::string& value) override {
        writes.emplace_back(path, value);
        variables[path] = value;
        if (onWrite) onWrite(path, value);
    }
    std::string GetVariable(const std::string& path) override {
        reads.push_back(path);
        const auto found = variables.find(path);
        return found == variables.end() ? "" : found->second;
    }
    void setCommandHandler(CommandHandler handler) override { handler_ = std::move(handler); }

    // The movie raising a command.
    void raise(const std::string& command, const std::string& args = "") {
        if (handler_) handler_(command, args);
    }

    // Sees each write after it was recorded: how a test acts at an observable point of a batch.
    std::function<void(const std::string& path, const std::string& value)> onWrite;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::string> reads;
    std::map<std::string, std::string> variables;

private:
    CommandHandler handler_;
};

}  // namespace ulvex::testing
