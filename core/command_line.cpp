#include "command_line.h"

#include <filesystem>
#include <system_error>

namespace ulvex {

TextArray splitCommandLine(const std::string& argumentText) {
    TextArray names{1, {}};
    std::string current;
    bool insideQuotes = false;
    const auto emit = [&] {
        if (current.empty()) return;
        names.elements.push_back(current);
        current.clear();
    };
    for (const char c : argumentText) {
        if (c == '"') insideQuotes = !insideQuotes;
        const bool belongs = c != '"' && (insideQuotes || (c != ' ' && c != '\t'));
        if (belongs)
            current.push_back(c);
        else
            emit();
    }
    emit();
    return names;
}

TextArray commandLineFiles(int argc, const char* const* argv) {
    TextArray files{1, {}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.empty()) continue;
        // A name relative to the working folder would otherwise be resolved against whichever
        // output folder the conversion picks.
        std::error_code error;
        const auto absolute = std::filesystem::absolute(argument, error);
        files.elements.push_back(error ? argument : absolute.string());
    }
    return files;
}

}  // namespace ulvex
