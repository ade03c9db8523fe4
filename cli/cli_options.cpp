/*
 * Turns ulvex-convert's command line into a RunOptions layered on the user's stored conversion
 * settings, and builds the help and version texts. parseArguments copies the stored settings, then
 * hands each option that getopt_long returns to an OptionReader, which writes into those options
 * or returns the text of a complaint. After the loop, finish() rejects a preset mixed with manual
 * MP3 values, and the remaining arguments become the paths. --help and --version stop parsing at
 * once. The help text reads the same preset and mode tables, and the frequency and bitrate tables,
 * to show the defaults now in effect.
 */
#include "cli_options.h"

#include "index_tables.h"
#include "settings_persistence.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace ulvex::cli {

namespace {

// Upper bound for -j; anything from 1 to this is accepted.
constexpr int kMaxJobs = 1024;

struct NamedValue {
    const char* name;
    int16_t value;
};

// Preset numbers as the window stores them.
constexpr std::array<NamedValue, 5> kPresets{{
    {"medium", 1},
    {"standard", 2},
    {"extreme", 3},
    {"insane", 4},
    {"voice", 5},
}};

// Channel modes as the window stores them; any other stored value encodes joint stereo.
constexpr std::array<NamedValue, 4> kModes{{
    {"mono", 0},
    {"stereo", 1},
    {"joint", 2},
    {"dual", 3},
}};

// Numbered from 256 so that no long-only code can equal the character value of a short option such
// as 'r' or 'o'.
enum LongOnly {
    kCd = 256,
    kNoCd,
    kNormalize,
    kNoNormalize,
    kPreset,
    kRate,
    kBitrate,
    kMode,
    kHelp,
    kVersion,
};

// getopt_long needs the closing all-null entry. With a null flag pointer it returns the fourth
// field, so 'r' comes back for both -r and --recursive.
const option kLongOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"overwrite", no_argument, nullptr, 'f'},
    {"cd", no_argument, nullptr, kCd},
    {"no-cd", no_argument, nullptr, kNoCd},
    {"normalize", optional_argument, nullptr, kNormalize},
    {"no-normalize", no_argument, nullptr, kNoNormalize},
    {"preset", required_argument, nullptr, kPreset},
    {"rate", required_argument, nullptr, kRate},
    {"bitrate", required_argument, nullptr, kBitrate},
    {"mode", required_argument, nullptr, kMode},
    {"dry-run", no_argument, nullptr, 'n'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// A whole decimal number and nothing else; locale-free.
std::optional<long> wholeNumber(const std::string& text) {
    // from_chars reads an optional '-' and digits, but no '+' or spaces. "12x" fails because it
    // stops before the end, and a value too large for long fails with an error. "-3" parses, and
    // the callers' range checks reject it.
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// An exact, case-sensitive match on the name; the first matching entry wins.
template <typename Table>
std::optional<int16_t> lookUpName(const Table& table, const std::string& text) {
    for (const auto& entry : table)
        if (text == entry.name) return entry.value;
    return std::nullopt;
}

// Joins the values with ", ", so {1, 2, 3} gives "1, 2, 3"; this list goes into complaints.
template <typename Value>
std::string listed(std::span<const Value> values) {
    std::string text;
    for (const Value value : values) text += (text.empty() ? "" : ", ") + std::to_string(value);
    return text;
}

// The position of the first entry equal to wanted. That position, not the value, is what the
// settings store.
template <typename Value>
std::optional<int16_t> indexOf(std::span<const Value> values, long wanted) {
    const auto it = std::find(values.begin(), values.end(), wanted);
    if (it == values.end()) return std::nullopt;
    return static_cast<int16_t>(it - values.begin());
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Reads one option's argument into the run; the text of the complaint when it is bad.
class OptionReader {
public:
    // Keeps a reference to run, so the reader must not outlive it; parseArguments keeps both in
    // one scope.
    explicit OptionReader(RunOptions& run) : run_(run) {}

    // An empty result means the option was taken. Options without an argument ignore it, and
    // parseArguments passes "" for them.
    std::optional<std::string> read(int option, const std::string& argument) {
        switch (option) {
            case 'r':
                run_.recursive = true;
                return {};
            case 'o':
                if (argument.empty()) return "the output folder must not be empty";
                run_.outputDir = argument;
                return {};
            case 'j':
                return jobs(argument);
            case 'f':
                run_.overwrite = true;
                return {};
            case 'n':
                run_.dryRun = true;
                return {};
            case 'q':
                run_.quiet = true;
                return {};
            case kCd:
                run_.settings.wavDecodeToCD = true;
                return {};
            case kNoCd:
                run_.settings.wavDecodeToCD = false;
                return {};
            case kNormalize:
                return normalize(argument);
            case kNoNormalize:
                run_.settings.wavNormalize = false;
                return {};
            case kPreset:
                return preset(argument);
            case kRate:
                return rate(argument);
            case kBitrate:
                return bitrate(argument);
            case kMode:
                return mode(argument);
        }
        // Codes with no case land here. parseArguments handles --help and --version before calling
        // read, so they never reach this.
        return "unknown option";
    }

    // --preset and the manual settings exclude each other.
    std::optional<std::string> finish() {
        // Checked only after every option has been read, so "--rate 44100 --preset standard" is
        // refused in either order.
        if (presetGiven_ && manualGiven_) return "--preset cannot be combined with --rate, --bitrate or --mode";
        // Preset 0 is the one that presetName maps to "", that is, manual.
        if (manualGiven_) run_.settings.mp3PresetType = 0;
        return {};
    }

private:
    std::optional<std::string> jobs(const std::string& text) {
        const auto n = wholeNumber(text);
        // 0 is refused here, even though RunOptions uses 0 for one per core; that value is only
        // the default when -j is absent.
        if (!n || *n < 1 || *n > kMaxJobs)
            return "invalid number of jobs " + quoted(text) + " (a whole number from 1 to " + std::to_string(kMaxJobs) +
                   ")";
        run_.jobs = static_cast<int>(*n);
        return {};
    }

    std::optional<std::string> normalize(const std::string& text) {
        run_.settings.wavNormalize = true;
        // Tests getopt's optarg, not the argument, because the argument is "" both for
        // "--normalize" and for "--normalize=". The first keeps the stored level; the second fails
        // wholeNumber and is refused.
        if (!optarg) return {};  // --normalize alone keeps the stored level
        const auto pct = wholeNumber(text);
        if (!pct || *pct < 1 || *pct > 100)
            return "invalid normalisation level " + quoted(text) + " (a percentage from 1 to 100)";
        run_.settings.wavNormalizeValue = static_cast<int16_t>(*pct);
        return {};
    }

    std::optional<std::string> preset(const std::string& text) {
        // A name is tried first, then a number from 1 to kPresets.size(). A number is stored as it
        // is, since the table's values are 1 to 5 in order: "3" and "extreme" both store 3.
        auto number = lookUpName(kPresets, text);
        if (!number) {
            const auto n = wholeNumber(text);
            if (n && *n >= 1 && *n <= static_cast<long>(kPresets.size())) number = static_cast<int16_t>(*n);
        }
        if (!number) return "invalid preset " + quoted(text) + " (medium, standard, extreme, insane, voice, or 1 to 5)";
        run_.settings.mp3PresetType = *number;
        presetGiven_ = true;
        return {};
    }

    std::optional<std::string> rate(const std::string& text) {
        // The settings keep the position in the frequency table, not the rate in Hz.
        return manualValue(text, frequencyTable(), "sampling frequency", "Hz", run_.settings.mp3SamplingFreq);
    }

    std::optional<std::string> bitrate(const std::string& text) {
        return manualValue(text, bitrateTable(), "bitrate", "kbit/s", run_.settings.mp3BitRateQuality);
    }

    // A manual format value, one of its table's: the settings keep its index.
    template <typename Value>
    std::optional<std::string> manualValue(const std::string& text, std::span<const Value> table, const char* what,
                                           const char* unit, int16_t& index) {
        const auto value = wholeNumber(text);
        // Both text that is not a number and a number not in the table end in the same complaint,
        // which lists the whole table.
        const auto found = value ? indexOf(table, *value) : std::nullopt;
        if (!found)
            return "invalid " + std::string(what) + " " + quoted(text) + " (" + unit + ": " + listed(table) + ")";
        // index refers straight to the settings field that rate or bitrate passed in.
        index = *found;
        manualGiven_ = true;
        return {};
    }

    std::optional<std::string> mode(const std::string& text) {
        // Only names are taken here, not the stored numbers 0 to 3.
        const auto value = lookUpName(kModes, text);
        if (!value) return "invalid channel mode " + quoted(text) + " (stereo, joint, dual or mono)";
        run_.settings.mp3ChannelMode = *value;
        manualGiven_ = true;
        return {};
    }

    RunOptions& run_;
    // Read only by finish().
    bool presetGiven_ = false;
    bool manualGiven_ = false;
};

}  // namespace

std::string presetName(int16_t preset) {
    for (const auto& entry : kPresets)
        if (entry.value == preset) return entry.name;
    // "" for any value not in the table, including 0, which the header calls manual.
    return "";
}

std::string modeName(int16_t channelMode) {
    for (const auto& entry : kModes)
        if (entry.value == channelMode) return entry.name;
    // Any other stored value encodes joint stereo, so it is named "joint" here too.
    return "joint";
}

ParseResult parseArguments(int argc, char* const* argv, const ConversionSettings& stored) {
    ParseResult result;
    result.options.settings = stored;
    OptionReader reader(result.options);
    // Records the complaint and returns a copy of the whole result; "" means getopt has already
    // printed the message.
    const auto usageError = [&](std::string text) {
        result.action = ParseAction::usageError;
        result.error = std::move(text);
        return result;
    };
    // getopt names the program in its complaints by argv[0]; ours is the same whatever path started it.
    std::vector<char*> args(argv, argv + argc);
    std::string programName = "ulvex-convert";
    // getopt_long permutes the array it is given, so it works on this copy and argv itself is left
    // untouched. args[0] points into programName, which must live until the loop ends.
    if (!args.empty()) args[0] = programName.data();
    // In GNU getopt, 0, unlike 1, also clears its inner state, including the permutation done by
    // an earlier parse.
    optind = 0;  // a full reset, so that the parser can run more than once in a process
    opterr = 1;  // getopt's own complaints are the GNU ones
    for (;;) {
        // In the short option string, a colon after a letter means that option requires an
        // argument.
        const int option = getopt_long(argc, args.data(), "ro:j:fnq", kLongOptions, nullptr);
        if (option == -1) break;
        // '?' comes back both for an unknown option and for a missing argument.
        if (option == '?') return usageError("");  // getopt has said what was wrong
        if (option == kHelp) {
            result.action = ParseAction::help;
            return result;
        }
        if (option == kVersion) {
            result.action = ParseAction::version;
            return result;
        }
        if (auto complaint = reader.read(option, optarg ? optarg : "")) return usageError(*complaint);
    }
    if (auto complaint = reader.finish()) return usageError(*complaint);
    // The paths are read from the permuted args, not from argv. For "a.wav -q b.wav" getopt moves
    // both files after -q, so from optind on they are a.wav and b.wav.
    for (int i = optind; i < argc; ++i) result.options.paths.emplace_back(args[static_cast<size_t>(i)]);
    // Valid options alone are not enough; at least one path must be given.
    if (result.options.paths.empty()) return usageError("no files given");
    return result;
}

}  // namespace ulvex::cli

namespace ulvex::cli {

namespace {

std::string whereOutputsGo(const ConversionSettings& s) {
    return s.mainDecodeInSameFolder ? "next to each source" : s.mainDecodePath;
}

// A stored preset shows as "--preset standard". Manual settings are looked up in their tables, and
// an index out of range prints "?", as in "--rate ? --bitrate 128 --mode joint".
std::string mp3Default(const ConversionSettings& s) {
    if (const std::string name = presetName(s.mp3PresetType); !name.empty()) return "--preset " + name;
    const auto rates = frequencyTable();
    const auto bitrates = bitrateTable();
    // Generic, so one lambda serves both tables whatever their element types.
    const auto entry = [](auto table, int16_t index) {
        return index >= 0 && static_cast<size_t>(index) < table.size() ? std::to_string(table[index]) : "?";
    };
    return "--rate " + entry(rates, s.mp3SamplingFreq) + " --bitrate " + entry(bitrates, s.mp3BitRateQuality) +
           " --mode " + modeName(s.mp3ChannelMode);
}

}  // namespace

// defaultJobs is printed as given, and the text calls it the number of cores.
std::string helpText(const ConversionSettings& s, int defaultJobs) {
    // For example, wavNormalize with level 98 shows "--normalize=98".
    const std::string normalizeNow =
        s.wavNormalize ? "--normalize=" + std::to_string(s.wavNormalizeValue) : std::string("--no-normalize");
    return "Usage: ulvex-convert [OPTION]... PATH...\n"
           "Convert WAV files to MP3, and MPEG audio files (MP3, MP2, MP1, MPG) to WAV, the way the\n"
           "Ulvex Converter window does.\n"
           "\n"
           "  PATH                    a WAV or MPEG audio file (.wav .mp1 .mp2 .mp3 .mpg, any case),\n"
           "                          or with -r a folder\n"
           "  -r, --recursive         take the WAV and MPEG audio files of folders and their subfolders\n"
           "  -o, --output-dir DIR    write every output into DIR (created if missing); with -r the\n"
           "                          source folders are mirrored under DIR\n"
           "                          (now: " +
           whereOutputsGo(s) +
           ")\n"
           "  -j, --jobs N            convert N files at once (now: " +
           std::to_string(defaultJobs) +
           ", the number of cores)\n"
           "  -f, --overwrite         replace existing outputs (otherwise they are left and reported\n"
           "                          \"exists\")\n"
           "      --cd, --no-cd       WAV output in audio-CD form (44100 Hz, stereo), or the source's own\n"
           "                          (now: " +
           std::string(s.wavDecodeToCD ? "--cd" : "--no-cd") +
           ")\n"
           "      --normalize[=PCT], --no-normalize\n"
           "                          bring the WAV output's peak to PCT % of full scale, 1 to 100\n"
           "                          (now: " +
           normalizeNow +
           ")\n"
           "      --preset NAME|N     an MP3 preset: medium, standard, extreme, insane, voice (or its\n"
           "                          number, 1 to 5)\n"
           "      --rate HZ  --bitrate KBPS  --mode stereo|joint|dual|mono\n"
           "                          manual MP3 settings (any of them selects manual for this run)\n"
           "                          (now: " +
           mp3Default(s) +
           ")\n"
           "  -n, --dry-run           print what would be written, write nothing\n"
           "  -q, --quiet             print failures only\n"
           "      --help              show this help and exit\n"
           "      --version           show the version and exit\n"
           "\n"
           "The defaults (\"now\") are the settings saved by the Ulvex Converter window; options change\n"
           "them for this run only and are never saved. An output is given its name only when it is\n"
           "complete. Exit status: 0 when every file was converted or left as existing, 1 when at least\n"
           "one failed, 2 for a usage error, 130 after an interrupt (143 after SIGTERM).\n";
}

std::string versionText() {
    // Joined to its neighbours at compile time, so ULVEX_VERSION must be a string literal defined
    // at build time.
    return "ulvex-convert (Ulvex Converter) " ULVEX_VERSION "\n";
}

}  // namespace ulvex::cli
