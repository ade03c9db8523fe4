#pragma once

#include "conversion_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace ulvex::cli {

// What one run of ulvex-convert was asked to do. The conversion settings start as the user's stored
// ones; the options change them for this run only.
struct RunOptions {
    bool recursive = false;
    std::optional<std::string> outputDir;  // -o; without it the settings say where outputs go
    int jobs = 0;                          // 0: one per core
    bool overwrite = false;
    bool dryRun = false;
    bool quiet = false;
    std::vector<std::string> paths;
    ConversionSettings settings;
};

enum class ParseAction { run, help, version, usageError };

struct ParseResult {
    ParseAction action = ParseAction::run;
    // For usageError: what was wrong, without the program name; "" when getopt has already said it.
    std::string error;
    RunOptions options;
};

// Parses argv GNU style (getopt_long, permuted, "--" ends the options) on top of `stored`.
ParseResult parseArguments(int argc, char* const* argv, const ConversionSettings& stored);

// The --help text, with the defaults that are in effect for `stored`.
std::string helpText(const ConversionSettings& stored, int defaultJobs);
std::string versionText();

// Names used by both the parser and the help text.
std::string presetName(int16_t preset);  // "standard"; "" for manual
std::string modeName(int16_t channelMode);

}  // namespace ulvex::cli
