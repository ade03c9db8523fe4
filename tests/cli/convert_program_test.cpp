// The real ulvex-convert, run as a user runs it, on generated audio; its outputs are compared with
// what the window's batch writes for the same settings.

#include "codec_fixtures.h"
#include "custom_registry.h"
#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "headless_batch.h"
#include "program_run.h"
#include "scratch_environment.h"
#include "settings_key.h"
#include "settings_persistence.h"
#include "tag_fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

namespace ulvex::testing {
namespace {

namespace stdfs = std::filesystem;
using fixtures::readBytes;
using fixtures::TempDir;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes

// The program under test, its path taken from the ULVEX_CONVERT macro; every convert() call, and
// the /bin/sh and script runs below, start this file.
const std::string kProgram = ULVEX_CONVERT;

// Sources are made once per suite into a shared TempDir and only ever copied from; each test gets
// its own ScratchEnvironment, so outputs, placed copies and the settings store never carry over
// between tests.
class ConvertProgramTest : public ::testing::Test {
protected:
    // Builds the six shared sources: two generated WAVs (music.wav at 44100 Hz stereo, mono22.wav
    // at 22050 Hz mono), an MP3 and an MP2 encoded from them by external tools, an MP3 with a full
    // ID3v2.3 tag, and a WAV with an INFO chunk.
    static void SetUpTestSuite() {
        sources_ = std::make_unique<TempDir>();
        fixtures::makeMusic(source("music.wav"), 44100, 2, 3.0);
        fixtures::makeMusic(source("mono22.wav"), 22050, 1, 2.0);
        // Each external encoder must succeed, or the suite's setup stops at this assertion.
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", source("music.wav"), source("song.mp3")}));
        ASSERT_TRUE(fixtures::run(
            {"ffmpeg", "-v", "error", "-i", source("mono22.wav"), "-c:a", "mp2", "-b:a", "64k", source("talk.mp2")}));
        // The tag's bytes are put in front of plainMp3()'s bytes, so id3.mp3 is that audio behind
        // a tag.
        fixtures::writeBytes(source("id3.mp3"), everyFieldId3v23Tag() + readBytes(plainMp3()));
        // tagged.wav reuses mono22.wav's samples with every INFO field added.
        const fixtures::Pcm pcm = fixtures::readWav(source("mono22.wav"));
        writeWavWithInfo(source("tagged.wav"), pcm, everyFieldInfo());
    }
    static void TearDownTestSuite() { sources_.reset(); }

    // Only valid between SetUpTestSuite and TearDownTestSuite, since sources_ is null outside
    // them.
    static std::string source(const std::string& name) { return sources_->file(name); }

    // A copy of sources under new names in the scratch folder.
    std::string place(const std::string& name, const std::string& as) {
        // `as` may hold subfolders, such as "My Music/sub dir/d.MPG"; they are created under in/.
        // std::filesystem::copy_file with default options fails on an existing target, so each
        // name can be placed only once per test.
        const stdfs::path to = work_.root() / "in" / as;
        stdfs::create_directories(to.parent_path());
        stdfs::copy_file(source(name), to);
        return to.string();
    }

    // The scratch root is passed along with the arguments; the ProgramRun gives the exit status
    // and the captured stdout and stderr.
    ProgramRun convert(std::vector<std::string> args) { return runProgram(kProgram, args, work_.root().string()); }

    // Every file under a folder with its bytes.
    static Tree tree(const stdfs::path& folder) {
        // Keys are paths relative to `folder`, so trees taken from different folders compare by
        // names and bytes alone, and std::map keeps them sorted. Directories do not appear, and a
        // missing folder makes the iterator throw.
        Tree files;
        for (const auto& entry : stdfs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder).string()] = readBytes(entry.path());
        return files;
    }

    // Each test starts with an empty store, unless it writes one through CustomRegistry; the tests
    // below rely on the program reading that same store.
    void SetUp() override {
        // An empty store: the window's own defaults.
        work_.set("HOME", work_.root().string());
        work_.set("XDG_CONFIG_HOME", (work_.root() / "config").string());
    }

    ScratchEnvironment work_{"ulvex-convert-test"};
    // Shared by every test in the suite; set in SetUpTestSuite and released in TearDownTestSuite.
    static inline std::unique_ptr<TempDir> sources_;
};

// --- options -----------------------------------------------------------------------------------

struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // "WAV" and "MP3" stand for a source file
    // The exit status expected: 0 for success, 2 for a usage error, checked in the loop below.
    int status;
    const char* said;  // in stdout for 0, in stderr otherwise
};

// Each case is a dry run (-n) or a refused command line, so after the table only the two placed
// sources may exist, and the saved settings must come back unchanged.
TEST_F(ConvertProgramTest, EveryOptionIsTakenAndBadValuesAreUsageErrors) {
    const std::string wav = place("music.wav", "a.wav");
    const std::string mp3 = place("song.mp3", "b.mp3");
    // The window saved a preset and normalisation: they are the defaults, and no option changes them.
    FakeDialogs dialogs;
    // The saved preset 3 and level 70 become the program's defaults; the help cases show that
    // preset 3 is printed as "extreme".
    CustomRegistry registry(dialogs, "Ulvex Converter");
    registry.createKey(settingsKeyPath);
    ConversionSettings saved;
    saved.mp3PresetType = 3;
    saved.wavNormalize = true;
    saved.wavNormalizeValue = 70;
    writeSettings(registry, saved);
    // An output folder that already holds b.mp3's output.
    const std::string withOutput = (work_.root() / "full").string();
    stdfs::create_directories(withOutput);
    fixtures::writeBytes(withOutput + "/b.wav", "old");
    // Ranges the table pins down: jobs from 1 to 1024, normalisation from 1 to 100 as a whole
    // number, and presets by name or number, with 0 and 6 refused. The last --preset of several is
    // taken without complaint, but a preset with any manual option is a usage error.
    const std::vector<OptionCase> cases{
        {"help", {"--help"}, 0, "Usage: ulvex-convert [OPTION]... PATH..."},
        {"help shows the saved preset", {"--help"}, 0, "(now: --preset extreme)"},
        {"help shows the saved level", {"--help"}, 0, "(now: --normalize=70)"},
        {"version", {"--version"}, 0, "ulvex-convert (Ulvex Converter) "},
        {"recursive", {"-n", "-r", stdfs::path(wav).parent_path().string()}, 0, "dry run: 2 to convert"},
        {"output dir", {"-n", "--output-dir", (work_.root() / "o").string(), "MP3"}, 0, "/o/b.wav"},
        {"jobs long", {"-n", "--jobs=1024", "WAV"}, 0, "convert "},
        {"existing output", {"-n", "-o", withOutput, "MP3"}, 0, "exists "},
        {"overwrite", {"-n", "-f", "-o", withOutput, "MP3"}, 0, "replace "},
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
        // The "WAV" and "MP3" placeholders become the placed a.wav and b.mp3; every other argument
        // is passed as written.
        for (const std::string& a : c.args) args.push_back(a == "WAV" ? wav : a == "MP3" ? mp3 : a);
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        // An empty `said`, as in the quiet dry run, always matches, because find("") returns 0;
        // that case only checks the status.
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos)
            << c.name << "\nstdout: " << run.out << "\nstderr: " << run.err;
        // A usage error must leave stdout empty; the message goes to stderr only.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << c.name;
        }
    }
    // Help that cannot be written does not pass for success.
    const ProgramRun full =
        runProgram("/bin/sh", {"-c", "'" + kProgram + "' --help >/dev/full"}, work_.root().string());
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "ulvex-convert: write error\n");
    // None of the options is saved back into the store.
    ConversionSettings after;
    readSettings(registry, after);
    EXPECT_EQ(after, saved);
    // Nothing above wrote anything: each was a dry run or a usage error.
    EXPECT_EQ(tree(work_.root() / "in").size(), 2u);
    EXPECT_FALSE(stdfs::exists(work_.root() / "o"));
}

// The last of --cd and --no-cd wins over the saved choice: 22050 Hz mono in, CD form or the same out.
TEST_F(ConvertProgramTest, CdAndNoCdDecideTheWavsForm) {
    struct Case {
        const char* name;
        bool savedCd;
        std::vector<std::string> args;
        int rate;
        int channels;
    };
    // Example: savedCd true with no options gives 44100 Hz stereo; "--cd --no-cd" gives 22050 Hz
    // mono, the source's form, because the later option wins.
    const std::vector<Case> cases{{"saved", true, {}, 44100, 2},
                                  {"no-cd over the saved", true, {"--no-cd"}, 22050, 1},
                                  {"cd over the saved", false, {"--cd"}, 44100, 2},
                                  {"the last one", true, {"--cd", "--no-cd"}, 22050, 1}};
    // Placed once and converted with -f each round, so rounds after the first replace the talk.wav
    // written before.
    const std::string mp2 = place("talk.mp2", "talk.mp2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is rewritten each round with only wavDecodeToCD changed from the defaults.
        FakeDialogs dialogs;
        CustomRegistry registry(dialogs, "Ulvex Converter");
        registry.createKey(settingsKeyPath);
        ConversionSettings saved;
        saved.wavDecodeToCD = c.savedCd;
        writeSettings(registry, saved);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-f", mp2});
        const ProgramRun run = convert(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // With no -o the output lands next to its source, in in/.
        const fixtures::Pcm wav = fixtures::readWav((work_.root() / "in/talk.wav").string());
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.channels, c.channels);
    }
}

// -j is how many files are converted at once: seen as the program's threads, its own and one per
// worker, however many files wait.
TEST_F(ConvertProgramTest, JobsIsHowManyFilesAreConvertedAtOnce) {
    std::vector<std::string> files;
    // Four WAVs, so that with -j 3 at least one file still waits while the three workers are busy.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        files.push_back((work_.root() / "long" / name).string());
        stdfs::create_directories(work_.root() / "long");
        fixtures::makeMusic(files.back(), 44100, 2, 20.0);
    }
    for (const int jobs : {1, 3}) {
        const stdfs::path out = work_.root() / ("out" + std::to_string(jobs));
        std::vector<std::string> args{"-j", std::to_string(jobs), "-o", out.string()};
        args.insert(args.end(), files.begin(), files.end());
        // Started without waiting, so its threads can be counted while it runs.
        ProgramProcess process(kProgram, args, work_.root().string());
        const std::string proc = "/proc/" + std::to_string(process.pid());
        // The third field of /proc/<pid>/stat is the state; "Z" means the process has exited but
        // is not yet reaped, which stays so until wait() below. A stat file that cannot be read
        // also counts as ended.
        const auto ended = [&] {
            std::ifstream stat(proc + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            return !stat || state == "Z";
        };
        // The highest number of entries seen in /proc/<pid>/task, one per thread. Example: -j 3
        // must peak at 4, the main thread and three workers, though four files wait.
        long most = 0;
        while (!ended()) {
            std::error_code error;
            // The process may exit between checks; a listing that fails is skipped rather than
            // counted as zero.
            const auto tasks = stdfs::directory_iterator(proc + "/task", error);
            if (!error) most = std::max(most, static_cast<long>(std::distance(tasks, stdfs::directory_iterator())));
            std::this_thread::yield();
        }
        const ProgramRun run = process.wait();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(most, 1 + jobs) << "-j " << jobs;
    }
}

// After "--", "--help.mp3" is a path, so the dry run names its target "--help.wav" instead of
// printing usage.
TEST_F(ConvertProgramTest, DoubleDashEndsTheOptions) {
    const stdfs::path dir = work_.root() / "in";
    stdfs::create_directories(dir);
    stdfs::copy_file(source("song.mp3"), dir / "--help.mp3");
    const ProgramRun run = runProgram(kProgram, {"-n", "--", (dir / "--help.mp3").string()}, work_.root().string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("--help.wav"), std::string::npos) << run.out;
}

// --- conversions -------------------------------------------------------------------------------

const std::vector<std::string> kSixSources{"music.wav", "mono22.wav", "tagged.wav", "song.mp3", "talk.mp2", "id3.mp3"};

TEST_F(ConvertProgramTest, FoldersAreMirroredUnderTheOutputFolder) {
    // Extensions are matched regardless of case: .WAV becomes .mp3, while .Mp3 and .MPG become
    // .wav, each output with a lower-case extension.
    place("music.wav", "My Music/Ärger Öl/track 1.WAV");
    place("song.mp3", "My Music/b c.Mp3");
    place("song.mp3", "My Music/sub dir/d.MPG");
    place("talk.mp2", "My Music/x.mp2");
    // A file of another type inside a folder given with -r is passed over, not reported as a
    // failure.
    fixtures::writeBytes((work_.root() / "in/My Music/notes.txt").string(), "not taken by -r");
    const std::string loose = place("mono22.wav", "loose.wav");
    const Tree before = tree(work_.root() / "in");
    const stdfs::path out = work_.root() / "out";

    // The folder's tree is mirrored under out/; the loose file given by itself lands at out/'s top
    // level.
    const ProgramRun run = convert({"-r", "-o", out.string(), (work_.root() / "in/My Music").string(), loose});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Tree written = tree(out);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : written) {
        names.push_back(name);
        EXPECT_GT(bytes.size(), 1000u) << name;
    }
    // The order is the map's byte order: the UTF-8 bytes of "Ä" sort after every ASCII letter, so
    // "Ärger Öl/…" comes last.
    EXPECT_EQ(names,
              (std::vector<std::string>{"b c.wav", "loose.mp3", "sub dir/d.wav", "x.wav", "Ärger Öl/track 1.mp3"}));
    EXPECT_NE(run.out.find("converted " + (work_.root() / "in/My Music/Ärger Öl/track 1.WAV").string() + " -> " +
                           (out / "Ärger Öl/track 1.mp3").string() + "\n"),
              std::string::npos)
        << run.out;
    // Summary counts: 5 converted, none skipped as existing, none failed.
    EXPECT_NE(run.out.find("\n5 converted, 0 exist, 0 failed\n"), std::string::npos) << run.out;
    EXPECT_EQ(tree(work_.root() / "in"), before);
}

// Three inputs fail: junk.mp3 holds only text, junk.wav starts with "RIFF" but holds no valid WAV,
// and music.ogg holds valid MP3 bytes under an extension the program does not take. Any failure
// makes the status 1.
TEST_F(ConvertProgramTest, JunkFailsByNameAndTheRestIsConverted) {
    const std::string good = place("song.mp3", "good.mp3");
    const std::string wav = place("mono22.wav", "fine.wav");
    const std::string junkMp3 = (work_.root() / "in/junk.mp3").string();
    const std::string junkWav = (work_.root() / "in/junk.wav").string();
    fixtures::writeBytes(junkMp3, repeated("no audio in here ", 500));
    fixtures::writeBytes(junkWav, repeated("RIFF but not really ", 50));
    const std::string unknown = place("song.mp3", "music.ogg");

    const ProgramRun run = convert({junkMp3, good, junkWav, wav, unknown});

    EXPECT_EQ(run.status, 1);
    for (const std::string& bad : {junkMp3, junkWav, unknown})
        EXPECT_NE(run.err.find("failed " + bad), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("converted " + good + " -> "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 converted, 0 exist, 3 failed"), std::string::npos) << run.out;
    // Only fine.mp3 and good.wav are added; the failed sources leave no partial output behind.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree(work_.root() / "in")) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"fine.mp3", "fine.wav", "good.mp3", "good.wav", "junk.mp3", "junk.wav",
                                               "music.ogg"}));
}

TEST_F(ConvertProgramTest, ExistingOutputsAreLeftAloneAndReplacedWithForce) {
    const std::string mp3 = place("song.mp3", "a.mp3");
    const std::string wav = place("mono22.wav", "b.wav");
    // Converted alone first, to give a reference a.wav in fresh/ that the forced run must match
    // byte for byte.
    const std::string fresh = place("song.mp3", "fresh/a.mp3");
    ASSERT_EQ(convert({fresh}).status, 0);
    const std::string old = "an older file the user keeps";
    fixtures::writeBytes((work_.root() / "in/a.wav").string(), old);
    fixtures::writeBytes((work_.root() / "in/b.mp3").string(), old);

    // Without -f both targets are reported as "exist" and keep their bytes, and the status stays
    // 0.
    const ProgramRun kept = convert({mp3, wav});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("exists " + mp3 + " -> " + (work_.root() / "in/a.wav").string()), std::string::npos);
    EXPECT_NE(kept.out.find("0 converted, 2 exist, 0 failed"), std::string::npos) << kept.out;
    EXPECT_EQ(readBytes((work_.root() / "in/a.wav").string()), old);
    EXPECT_EQ(readBytes((work_.root() / "in/b.mp3").string()), old);

    const ProgramRun replaced = convert({"--overwrite", mp3, wav});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NE(replaced.out.find("2 converted, 0 exist, 0 failed"), std::string::npos) << replaced.out;
    EXPECT_EQ(readBytes((work_.root() / "in/a.wav").string()), readBytes((work_.root() / "in/fresh/a.wav").string()));
    EXPECT_NE(readBytes((work_.root() / "in/b.mp3").string()), old);
    // Six files: a.mp3, a.wav, b.wav, b.mp3, and fresh/a.mp3 with its fresh/a.wav.
    EXPECT_EQ(tree(work_.root() / "in").size(), 6u);
}

TEST_F(ConvertProgramTest, ATargetThatIsASourceOrWrittenTwiceIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // placed from the source of the same extension
        std::vector<std::string> extra;  // options
        const char* reason;
    };
    // Each case has its own first folder (s1 to s4), so placing never meets an existing file. Even
    // with -f, a target that is also a source, or one shared by two sources, is refused for both
    // sources.
    const std::vector<Case> cases{
        {"each the other's target", {"s1/a.wav", "s1/a.mp3"}, {}, "the target is a source of this run"},
        {"each the other's target, forced", {"s2/a.wav", "s2/a.mp3"}, {"-f"}, "the target is a source of this run"},
        {"two sources, one target", {"s3/x.mp3", "s3/x.mp2"}, {"-f"}, "another source of this run has the same target"},
        {"two folders into one",
         {"s4/a/y.mp3", "s4/b/y.mp3"},
         {"-o", "OUT"},
         "another source of this run has the same"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.extra;
        // "OUT" stands for out/ under the scratch root, which no case may create.
        for (std::string& a : args)
            if (a == "OUT") a = (work_.root() / "out").string();
        for (const std::string& f : c.files) {
            const std::string ext = stdfs::path(f).extension().string();
            // Each file is copied from the source whose extension matches, so its content is valid
            // audio; the refusal comes from the targets alone.
            args.push_back(place(ext == ".wav" ? "music.wav" : ext == ".mp2" ? "talk.mp2" : "song.mp3", f));
        }
        // The first component of the first file's path, such as "s1", under in/.
        const stdfs::path folder = work_.root() / "in" / stdfs::path(c.files[0]).begin()->string();
        const Tree before = tree(folder);
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, 1) << c.name;
        for (const std::string& f : c.files)
            EXPECT_NE(run.err.find("failed " + (work_.root() / "in" / f).string() + " -> "), std::string::npos)
                << c.name << "\n"
                << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(tree(folder), before) << c.name;
        EXPECT_FALSE(stdfs::exists(work_.root() / "out")) << c.name;
    }
}

// On a terminal: the bar and the failures, no line per converted file.
TEST_F(ConvertProgramTest, ATerminalGetsAProgressBarAndTheFailures) {
    const std::string good = place("song.mp3", "good.mp3");
    const std::string junk = (work_.root() / "in/junk.mp2").string();
    fixtures::writeBytes(junk, repeated("no audio in here ", 500));
    const std::string command = "'" + kProgram + "' '" + good + "' '" + junk + "'";
    // The script tool runs the command on a pseudo-terminal, so the program sees a terminal. -e
    // returns the command's own status, and stdout and stderr both arrive in run.out.
    const ProgramRun run = runProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, work_.root().string());
    EXPECT_EQ(run.status, 1) << run.out;
    // The bar is redrawn in place after a carriage return and shows a count out of 2 and an
    // elapsed time.
    EXPECT_NE(run.out.find("\r["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/2  00:0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("failed " + junk + " -> "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("converted " + good), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 converted, 0 exist, 1 failed"), std::string::npos) << run.out;
}

// The folder holds the source and nothing of a conversion; an existing target keeps its bytes.
TEST_F(ConvertProgramTest, AnInterruptLeavesNothingHalfMade) {
    const stdfs::path folder = work_.root() / "long";
    stdfs::create_directories(folder);
    const std::string wav = (folder / "long.wav").string();
    fixtures::makeMusic(wav, 44100, 2, 120.0);
    struct Case {
        int signal;
        int status;
        bool targetExists;
    };
    // 130 and 143 are 128 plus the signal's number (2 for SIGINT, 15 for SIGTERM). The second case
    // has an old target that -f would replace, which must survive the interrupt.
    for (const Case c : {Case{SIGINT, 130, false}, Case{SIGTERM, 143, true}}) {
        const std::string target = (folder / "long.mp3").string();
        if (c.targetExists) fixtures::writeBytes(target, "kept");
        // Taken after the "kept" target is written, so the old bytes are part of what must remain.
        const Tree before = tree(folder);
        ProgramProcess process(kProgram, {"-f", "-j", "1", wav}, work_.root().string());
        // Converting: the program has a file open in the folder other than its source.
        bool writing = false;
        // Polls /proc/<pid>/fd for up to two minutes until the program holds open a file in the
        // folder other than its source, that is, once it is writing.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!writing && std::chrono::steady_clock::now() < giveUp) {
            std::error_code error;
            for (const auto& fd : stdfs::directory_iterator("/proc/" + std::to_string(process.pid()) + "/fd", error)) {
                // A descriptor may close between listing and reading it; the error code lets that
                // entry be skipped.
                const std::string open = stdfs::read_symlink(fd.path(), error).string();
                // rfind(prefix, 0) == 0 is a starts-with test; the trailing "/" keeps a folder
                // such as long2 from matching.
                if (open.rfind(folder.string() + "/", 0) == 0 && open != wav) writing = true;
            }
            if (!writing) std::this_thread::yield();
        }
        ASSERT_TRUE(writing) << "the conversion never began";
        process.signal(c.signal);
        const ProgramRun run = process.wait();
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
        EXPECT_EQ(tree(folder), before) << c.signal;
        // Clears the target, so the next case starts with only the source and its own optional
        // "kept" file.
        stdfs::remove(target);
    }
}

TEST_F(ConvertProgramTest, OutputsAreTheSameBytesWhateverTheJobs) {
    std::vector<std::string> files;
    for (const std::string& name : kSixSources) files.push_back(place(name, name));
    std::map<int, Tree> outputs;
    for (const int jobs : {1, 4}) {
        const stdfs::path out = work_.root() / ("out" + std::to_string(jobs));
        std::vector<std::string> args{"-j", std::to_string(jobs), "-o", out.string()};
        args.insert(args.end(), files.begin(), files.end());
        // Outputs go to out1/ or out4/, a different folder for each -j, so the two trees can be
        // compared directly.
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, 0) << run.err;
        outputs[jobs] = tree(out);
    }
    // One output per source, all at out/'s top level.
    EXPECT_EQ(outputs[1].size(), kSixSources.size());
    EXPECT_TRUE(outputs[1] == outputs[4]);
}

// A long item is cut by its length alone: converted on one worker or several, in the window or by
// ulvex-convert, it gives the same bytes.
TEST_F(ConvertProgramTest, LongItemsAreTheSameBytesWhateverTheWorkers) {
    const stdfs::path sources = work_.root() / "long";
    stdfs::create_directories(sources);
    fixtures::makeMusic((sources / "long.wav").string(), 44100, 2, 65.0);
    ASSERT_TRUE(fixtures::run(
        {"lame", "--quiet", "-b", "128", (sources / "long.wav").string(), (sources / "concert.mp3").string()}));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        void (*change)(ConversionSettings&);
    };
    // Each case's change function sets in the window's settings what its options give the program:
    // preset "standard" is mp3PresetType 2, --no-cd clears wavDecodeToCD, --normalize=80 sets the
    // level.
    const std::vector<Case> cases{
        {"defaults: CBR, CD form", {}, [](ConversionSettings&) {}},
        {"VBR preset, source's form, normalised",
         {"--preset", "standard", "--no-cd", "--normalize=80"},
         [](ConversionSettings& s) {
             s.mp3PresetType = 2;
             s.wavDecodeToCD = false;
             s.wavNormalize = true;
             s.wavNormalizeValue = 80;
         }},
    };
    // The outputs of one run, converted next to copies of the sources.
    const auto copies = [&](const std::string& run) {
        const stdfs::path folder = work_.root() / run;
        stdfs::create_directories(folder);
        std::vector<std::string> files;
        for (const char* name : {"long.wav", "concert.mp3"}) {
            stdfs::copy_file(sources / name, folder / name);
            files.push_back((folder / name).string());
        }
        return files;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, Tree> outputs;
        // Runs named command-j1 and command-j4; their trees are compared with the window runs
        // below.
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"-j", jobs});
            const std::string run = std::string("command-j") + jobs;
            for (const std::string& file : copies(run)) args.push_back(file);
            const ProgramRun result = convert(args);
            EXPECT_EQ(result.status, 0) << result.err;
            outputs[run] = tree(work_.root() / run);
        }
        ConversionSettings settings;
        settings.mainDecodePath = work_.root().string();
        c.change(settings);
        // "window1" runs with ULVEX_JOBS=1; "window" leaves it unset. It is unset again after each
        // run so it cannot reach later runs.
        for (const char* jobs : {"1", ""}) {
            const std::string run = std::string("window") + jobs;
            if (*jobs) ::setenv("ULVEX_JOBS", jobs, 1);
            FakeEventLoop events;
            const HeadlessRunResult batch =
                runHeadlessBatch(copies(run), settings, events, std::chrono::milliseconds(3), std::chrono::minutes(2));
            ::unsetenv("ULVEX_JOBS");
            ASSERT_TRUE(batch.complete);
            // gtest evaluates the streamed text only when the check fails, so front() is only
            // reached when messages is not empty.
            EXPECT_TRUE(batch.messages.empty()) << batch.messages.front();
            outputs[run] = tree(work_.root() / run);
        }
        // Every tree is compared with the first in map order, here command-j1's. The run folders
        // are removed afterwards, because the next case's copies would otherwise fail on existing
        // files.
        const Tree& first = outputs.begin()->second;
        EXPECT_EQ(first.size(), 4u);
        for (const auto& [run, files] : outputs) {
            EXPECT_TRUE(files == first) << run;
            stdfs::remove_all(work_.root() / run);
        }
    }
}

// The same sources through the window's batch (headless) and through ulvex-convert, the settings
// given as options or saved in the store.
TEST_F(ConvertProgramTest, OutputsAreTheWindowsForTheSameSettings) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        void (*change)(ConversionSettings&);
        bool stored;  // the settings are saved in the store rather than given as options
    };
    // Manual options map to indices: 22050 Hz is mp3SamplingFreq 4, 64 kbit/s is mp3BitRateQuality
    // 6, mono is mp3ChannelMode 0.
    const std::vector<Case> cases{
        {"defaults", {}, [](ConversionSettings&) {}, false},
        {"source's form, normalised",
         {"--no-cd", "--normalize=50"},
         [](ConversionSettings& s) {
             s.wavDecodeToCD = false;
             s.wavNormalize = true;
             s.wavNormalizeValue = 50;
         },
         false},
        {"voice preset", {"--preset", "voice"}, [](ConversionSettings& s) { s.mp3PresetType = 5; }, false},
        {"manual",
         {"--rate", "22050", "--bitrate", "64", "--mode", "mono"},
         [](ConversionSettings& s) {
             s.mp3SamplingFreq = 4;
             s.mp3BitRateQuality = 6;
             s.mp3ChannelMode = 0;
         },
         false},
        {"saved in the store",
         {},
         [](ConversionSettings& s) {
             s.mp3PresetType = 2;
             s.wavDecodeToCD = false;
             s.wavNormalize = true;
             s.wavNormalizeValue = 80;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionSettings settings;
        settings.mainDecodePath = work_.root().string();
        c.change(settings);
        FakeDialogs dialogs;
        CustomRegistry registry(dialogs, "Ulvex Converter");
        registry.createKey(settingsKeyPath);
        // For option cases the store holds the defaults, so the options alone must give the
        // program the same settings the window is given; the stored case passes no options.
        writeSettings(registry, c.stored ? settings : ConversionSettings{});

        const stdfs::path window = work_.root() / "window";
        const stdfs::path command = work_.root() / "command";
        std::vector<std::string> windowItems;
        std::vector<std::string> args = c.args;
        // Both folders get the same six sources and write their outputs beside them, so the trees
        // match only if every output is byte for byte the same.
        for (const std::string& name : kSixSources) {
            stdfs::create_directories(window);
            stdfs::create_directories(command);
            stdfs::copy_file(source(name), window / name);
            stdfs::copy_file(source(name), command / name);
            windowItems.push_back((window / name).string());
            args.push_back((command / name).string());
        }
        FakeEventLoop events;
        const HeadlessRunResult batch =
            runHeadlessBatch(windowItems, settings, events, std::chrono::milliseconds(3), std::chrono::minutes(2));
        ASSERT_TRUE(batch.complete);
        EXPECT_TRUE(batch.messages.empty()) << batch.messages.front();
        const ProgramRun run = convert(args);
        EXPECT_EQ(run.status, 0) << run.err;

        const Tree fromWindow = tree(window);
        // Twelve files: the six sources and one output for each.
        EXPECT_EQ(fromWindow.size(), 2 * kSixSources.size());
        EXPECT_TRUE(fromWindow == tree(command));
        // Removed so the next case can copy the sources again without hitting existing files.
        stdfs::remove_all(window);
        stdfs::remove_all(command);
    }
}

}  // namespace
}  // namespace ulvex::testing
