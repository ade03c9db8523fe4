/*
 * Reads file names from argument text or argv and tells the file types the converter accepts.
 * splitCommandLine and commandLineFiles return TextArrays whose first position is 1.
 * readProgramArguments separates the help and version requests from the files.
 */
#include "command_line.h"

#include "ascii_text.h"
#include "file_system.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace ulvex {

TextArray splitCommandLine(const std::string& argumentText) {
    // Position 1 is the first name, matching the list's 1-based positions.
    TextArray names{1, {}};
    std::string current;
    bool insideQuotes = false;
    const auto emit = [&] {
        // Runs of blanks, and quotes next to each other, would give empty names; they are skipped.
        if (current.empty()) return;
        names.elements.push_back(current);
        current.clear();
    };
    for (const char c : argumentText) {
        // Example: a "b c"d gives a, b c and d. Each quote flips the state and ends the current
        // name, so "b c" and d come out as separate names.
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

ProgramArguments readProgramArguments(int argc, const char* const* argv) {
    ProgramArguments read;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // After "--", even "--help" is taken as a file name.
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // The first request wins, as GNU programs do with --help --version.
        if (options && (argument == "--help" || argument == "--version")) {
            // Later requests are ignored once one is recorded; only arguments before "--" can be
            // requests.
            if (read.request == ProgramRequest::run)
                read.request = argument == "--help" ? ProgramRequest::help : ProgramRequest::version;
            continue;
        }
        if (!argument.empty()) read.files.emplace_back(argument);
    }
    return read;
}

TextArray commandLineFiles(const std::vector<std::string>& names, const std::string& workingFolder) {
    TextArray files{1, {}};
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // A name relative to the working folder would otherwise be resolved against whichever
        // output folder the conversion picks.
        const std::filesystem::path path(name);
        files.elements.push_back(path.is_absolute() || workingFolder.empty()
                                     ? name
                                     : (std::filesystem::path(workingFolder) / path).string());
    }
    return files;
}

TextArray commandLineFiles(int argc, const char* const* argv) {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // Skips argv[0], and copes with argc 0. When the working folder cannot be read, relative names
    // stay relative.
    return commandLineFiles(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), error ? "" : folder);
}

bool convertibleByExtension(const std::string& path) {
    static constexpr std::array<std::string_view, 5> kinds = {"wav", "mp1", "mp2", "mp3", "mpg"};
    // The extension is lower-cased, so .WAV and .Mp3 match as well.
    const std::string ext = asciiLower(fs::extensionName(path));
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}

}  // namespace ulvex
