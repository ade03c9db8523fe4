// The real ulvex-convert, run as a user runs it, on generated audio; its outputs are compared with
// what the window's batch writes for the same settings.

#include "codec_fixtures.h"
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "headless_batch.h"
#include "program_run.h"
#include "scratch_environment.h"
#include "settings_persistence.h"
#include "tag_fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace ulvex::testing {
namespace {

namespace stdfs = std::filesystem;
using fixtures::readBytes;
using fixtures::TempDir;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes

const std::string kProgram = ULVEX_CONVERT;

class ConvertProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sources_ = std::make_unique<TempDir>();
        fixtures::makeMusic(source("music.wav"), 44100, 2, 3.0);
        fixtures::makeMusic(source("mono22.wav"), 22050, 1, 2.0);
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", source("music.wav"), source("music.mp3")}));
        ASSERT_TRUE(fixtures::run(
            {"ffmpeg", "-v", "error", "-i", source("mono22.wav"), "-c:a", "mp2", "-b:a", "64k", source("mono22.mp2")}));
        fixtures::writeBytes(source("tagged.mp3"), everyFieldId3v23Tag() + plainMp3());
        const fixtures::Pcm pcm = fixtures::readWav(source("mono22.wav"));
        writeWavWithInfo(source("tagged.wav"), pcm, everyFieldInfo());
    }
    static void TearDownTestSuite() { sources_.reset(); }

    static std::string source(const std::string& name) { return sources_->file(name); }

    // A copy of sources under new names in the scratch folder.
    std::string place(const std::string& name, const std::string& as) {
        const stdfs::path to = work_.root() / "in" / as;
        stdfs::create_directories(to.parent_path());
        stdfs::copy_file(source(name), to);
        return to.string();
    }

    ProgramRun convert(std::vector<std::string> args) { return runProgram(kProgram, args, work_.root().string()); }

    // Every file under a folder with its bytes.
    static Tree tree(const stdfs::path& folder) {
        Tree files;
        for (const auto& entry : stdfs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder).string()] = readBytes(entry.path());
        return files;
    }

    void SetUp() override {
        // An empty store: the window's own defaults.
        work_.set("HOME", work_.root().string());
        work_.set("XDG_CONFIG_HOME", (work_.root() / "config").string());
    }

    ScratchEnvironment work_{"ulvex-convert-test"};
    static inline std::unique_ptr<TempDir> sources_;
};

// --- options -----------------------------------------------------------------------------------

struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // "WAV" and "MP3" stand for a source file
    int status;
    const char* said;  // in stdout for 0, in stderr otherwise
};

TEST_F(ConvertProgramTest, EveryOptionIsTakenAndBadValuesAreUsageErrors) {
    const std::string wav = place("music.wav", "a.wav");
    const std::string mp3 = place("music.mp3", "b.mp3");
    const std::vector<OptionCase> cases{
        {"help", {"--help"}, 0, "Usage: ulvex-convert [OPTION]... PATH..."},
        {"help shows defaults", {"--help"}, 0, "(now: --cd)"},
        {"version", {"--version"}, 0, "ulvex-convert (Ulvex Converter) "},
        {"recursive", {"-n", "-r", stdfs::path(wav).parent_path().string()}, 0, "dry run: 2 to convert"},
        {"output dir", {"-n", "--output-dir", (work_.root() / "o").string(), "MP3"}, 0, "/o/b.wav"},
        {"jobs", {"-n", "-j", "3", "WAV"}, 0, "convert "},
        {"jobs long", {"-n", "--jobs=1024", "WAV"}, 0, "convert "},
        {"overwrite", {"-n", "-f", "WAV"}, 0, "convert "},
        {"cd, no-cd", {"-n", "--cd", "--no-cd", "MP3"}, 0, "convert "},
        {"normalize",
         {"-n", "--normalize", "--normalize=1", "--normalize=100", "--no-normalize", "MP3"},
         0,
         "convert "},
        {"preset by name and number", {"-n", "--preset", "voice", "--preset=2", "WAV"}, 0, "convert "},
        {"manual", {"-n", "--rate", "48000", "--bitrate", "8", "--mode", "dual", "WAV"}, 0, "convert "},
        {"quiet dry run", {"-n", "-q", "WAV"}, 0, ""},
        {"options after files", {"MP3", "-n"}, 0, "convert "},
        {"no files", {}, 2, "ulvex-convert: no files given\nTry 'ulvex-convert --help'"},
        {"unknown option", {"--frobnicate", "WAV"}, 2, "ulvex-convert: unrecognized option '--frobnicate'"},
        {"unknown letter", {"-x", "WAV"}, 2, "ulvex-convert: invalid option -- 'x'"},
        {"output dir missing", {"WAV", "-o"}, 2, "ulvex-convert: option requires an argument -- 'o'"},
        {"output dir empty", {"-o", "", "WAV"}, 2, "the output folder must not be empty"},
        {"jobs zero", {"-j", "0", "WAV"}, 2, "invalid number of jobs '0' (a whole number from 1 to 1024)"},
        {"jobs too many", {"-j", "1025", "WAV"}, 2, "invalid number of jobs '1025'"},
        {"jobs not a number", {"--jobs=2x", "WAV"}, 2, "invalid number of jobs '2x'"},
        {"flag with a value", {"--cd=yes", "WAV"}, 2, "option '--cd' doesn't allow an argument"},
        {"normalize zero", {"--normalize=0", "MP3"}, 2, "invalid normalisation level '0' (a percentage from 1 to 100)"},
        {"normalize over", {"--normalize=101", "MP3"}, 2, "invalid normalisation level '101'"},
        {"normalize fraction", {"--normalize=50.5", "MP3"}, 2, "invalid normalisation level '50.5'"},
        {"preset name", {"--preset", "loud", "WAV"}, 2, "invalid preset 'loud' (medium, standard, extreme, insane"},
        {"preset number", {"--preset", "6", "WAV"}, 2, "invalid preset '6'"},
        {"preset manual", {"--preset", "0", "WAV"}, 2, "invalid preset '0'"},
        {"rate", {"--rate", "44101", "WAV"}, 2, "invalid sampling frequency '44101' (Hz: 8000, 11025,"},
        {"bitrate", {"--bitrate", "80", "WAV"}, 2, "invalid bitrate '80' (kbit/s: 8, 16, 24,"},
        {"mode", {"--mode", "surround", "WAV"}, 2, "invalid channel mode 'surround' (stereo, joint, dual or mono)"},
        {"preset with manual",
         {"--preset", "insane", "--mode", "mono", "WAV"},
         2,
         "--preset cannot be combined with --rate, --bitrate or --mode"},
    };
    for (const OptionCase& c : cases) {
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(a == "WAV" ? wav : a == "MP3" ? mp3 : a);
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos)
            << c.name << "\nstdout: " << run.out << "\nstderr: " << run.err;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << c.name;
        }
    }
    // Nothing above wrote anything: each was a dry run or a usage error.
    EXPECT_EQ(tree(work_.root() / "in").size(), 2u);
    EXPECT_FALSE(stdfs::exists(work_.root() / "o"));
}

TEST_F(ConvertProgramTest, DoubleDashEndsTheOptions) {
    const stdfs::path dir = work_.root() / "in";
    stdfs::create_directories(dir);
    stdfs::copy_file(source("music.mp3"), dir / "--help.mp3");
    const ProgramRun run = runProgram(kProgram, {"-n", "--", (dir / "--help.mp3").string()}, work_.root().string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("--help.wav"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace ulvex::testing
