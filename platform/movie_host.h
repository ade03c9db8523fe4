#pragma once

#include "movie_variables.h"

#include <functional>
#include <string>

namespace ulvex {

// The program's only bridge to the movie: variables by their dotted "_root." paths, as text,
// and the commands the movie raises.
class MovieHost {
public:
    using CommandHandler = std::function<void(const std::string& command, const std::string& args)>;

    virtual ~MovieHost() = default;
    // By name: the way the program speaks to the movie.
    void SetVariable(MovieVariable variable, const std::string& value) { SetVariable(variable.text(), value); }
    std::string GetVariable(MovieVariable variable) { return GetVariable(variable.text()); }
    virtual void setCommandHandler(CommandHandler handler) = 0;

protected:
    // By path text: what the hosts implement. Protected, so that the program can only name a
    // declared variable; a mistyped path does not compile.
    virtual void SetVariable(const std::string& path, const std::string& value) = 0;
    // "" for a variable never set.
    virtual std::string GetVariable(const std::string& path) = 0;
    // For a host that passes the variables on to another.
    static void passSet(MovieHost& to, const std::string& path, const std::string& value) {
        to.SetVariable(path, value);
    }
    static std::string passGet(MovieHost& to, const std::string& path) { return to.GetVariable(path); }
};

}  // namespace ulvex
