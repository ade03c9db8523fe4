// The real converter's start: its options, what counts as a file, and one window per user.
#include "tavrik_process.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>

namespace ulvex::testing {
namespace {

// Written after the file list text, so seeing its line means the whole list has been sent.
const std::string kListCount = "_root.global_mc.newListUpdate";
const std::string kListText = "_root.global_mc.fileString";
// The movie has nothing to do: the program's writes at the start are what is looked at.
const QString kNoSteps = "[]";

// The exact line the program logs for a movie write, e.g. line(kListCount, "2") gives "ulvex-movie
// set _root.global_mc.newListUpdate=2", the form waitForLine compares against.
std::string line(const std::string& path, const std::string& value) {
    return "ulvex-movie set " + path + "=" + value;
}

// The value of the last write to path, or empty when there is none; the last counts because a list
// can be sent more than once.
std::string lastWrite(const TavrikProcess& tavrik, const std::string& path) {
    std::string value;
    for (const auto& [name, written] : tavrik.writes())
        if (name == path) value = written;
    return value;
}

// True when text appears anywhere in any logged line, not only at its start.
bool printed(const TavrikProcess& tavrik, const std::string& text) {
    const auto& lines = tavrik.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

struct RequestCase {
    const char* name;
    QStringList arguments;
    std::string firstLine;
};

// Shows a case by its name in gtest messages instead of its bytes.
void PrintTo(const RequestCase& row, std::ostream* out) {
    *out << row.name;
}

class TavrikRequest : public ::testing::TestWithParam<RequestCase> {};

// A request prints and ends with 0 before the movie plays or the store is created.
TEST_P(TavrikRequest, PrintsOnStandardOutputAndEndsWithoutAWindow) {
    TavrikProcess tavrik(kNoSteps);
    tavrik.start(GetParam().arguments);
    ASSERT_EQ(tavrik.finish(), 0) << ::testing::PrintToString(tavrik.lines());
    ASSERT_FALSE(tavrik.lines().empty());
    EXPECT_EQ(tavrik.lines().front(), GetParam().firstLine);
    EXPECT_TRUE(tavrik.writes().empty()) << "the movie was played";
    EXPECT_FALSE(QFileInfo::exists(tavrik.storePath())) << "the store was opened";
}

// --help after a file still wins, and of two requests the first one given decides.
INSTANTIATE_TEST_SUITE_P(
    Options, TavrikRequest,
    ::testing::Values(RequestCase{"help", {"--help"}, "Usage: tavrik [OPTION]... [--] [FILE]..."},
                      RequestCase{"version", {"--version"}, "tavrik (Ulvex Converter) 1.0.0"},
                      RequestCase{
                          "help_after_a_file", {"/m/a.mp3", "--help"}, "Usage: tavrik [OPTION]... [--] [FILE]..."},
                      RequestCase{"first_request_wins", {"--version", "--help"}, "tavrik (Ulvex Converter) 1.0.0"}),
    [](const ::testing::TestParamInfo<RequestCase>& row) { return std::string(row.param.name); });

struct FilesCase {
    const char* name;
    QStringList arguments;
    std::vector<std::string> listed;  // "./" stands for the working folder
};

void PrintTo(const FilesCase& row, std::ostream* out) {
    *out << row.name;
}

class TavrikFiles : public ::testing::TestWithParam<FilesCase> {};

// Relative names are resolved against the working folder set for the run; the list is awaited by
// its count before the program is ended.
TEST_P(TavrikFiles, EveryOtherArgumentIsAFileOfTheList) {
    QTemporaryDir here;
    TavrikProcess tavrik(kNoSteps);
    tavrik.setWorkingFolder(here.path());
    tavrik.start(GetParam().arguments);
    const std::string count = std::to_string(GetParam().listed.size());
    ASSERT_TRUE(tavrik.waitForLine(line(kListCount, count))) << ::testing::PrintToString(tavrik.lines());
    tavrik.signal(SIGTERM);
    EXPECT_EQ(tavrik.finish(), 0);

    std::string expected;
    for (const std::string& name : GetParam().listed)
        expected += (expected.empty() ? "" : "|") +
                    (name.rfind("./", 0) == 0 ? here.path().toStdString() + "/" + name.substr(2) : name);
    EXPECT_EQ(lastWrite(tavrik, kListText), expected);
    EXPECT_FALSE(printed(tavrik, "Usage:"));
}

// Arguments that are not of a type the converter reads are dropped, whether options or not; an
// extension is accepted in any case, e.g. ".Mp3" and ".MP2".
INSTANTIATE_TEST_SUITE_P(
    Arguments, TavrikFiles,
    ::testing::Values(FilesCase{"double_dash_ends_the_options",
                                {"--", "--help.mp3", "--version", "--", "a.wav"},
                                {"./--help.mp3", "./a.wav"}},
                      FilesCase{"qt_options_are_files",
                                {"-reverse", "-style=x.mp3", "-platform", "xcb.wav", "-qwindowgeometry", "1x1+0+0.MP2"},
                                {"./-style=x.mp3", "./xcb.wav", "./1x1+0+0.MP2"}},
                      FilesCase{"only_types_the_converter_reads",
                                {"/m/a.flac", "/m/b.Mp3", "notes.txt", "/m/c.mpg", "/m/d", "/m/e.wav"},
                                {"/m/b.Mp3", "/m/c.mpg", "/m/e.wav"}}),
    [](const ::testing::TestParamInfo<FilesCase>& row) { return std::string(row.param.name); });

TEST(TavrikFullList, TakesTheFirst32767Files) {
    QStringList many;
    // Three files more than the list takes, numbered 0 to 32769.
    for (int i = 0; i < 32767 + 3; ++i) many << QStringLiteral("/m/%1.mp3").arg(i);
    TavrikProcess tavrik(kNoSteps);
    tavrik.start(many);
    ASSERT_TRUE(tavrik.waitForLine(line(kListCount, "32767"))) << "the list was not sent full";
    tavrik.signal(SIGTERM);
    EXPECT_EQ(tavrik.finish(), 0);
    const std::string text = lastWrite(tavrik, kListText);
    // The list starts at file 0 and ends at 32766, the 32767th, so the three last arguments are
    // left out.
    EXPECT_EQ(text.rfind("/m/0.mp3|/m/1.mp3|", 0), 0u);
    EXPECT_TRUE(text.ends_with("|/m/32766.mp3")) << text.substr(text.size() - 40);
}

// A second start under the same runtime folder as the first, from its own working folder.
class OneWindowTest : public ::testing::Test {
protected:
    void startFirst(TavrikProcess& first, const QStringList& files, const std::string& count) {
        first.start(files);
        ASSERT_TRUE(first.waitForLine(line(kListCount, count))) << ::testing::PrintToString(first.lines());
    }
    // Shares the first run's runtime folder so it reaches that run's socket, checks that this
    // start played nothing, and returns its exit code.
    int runSecond(const QString& runtime, const QStringList& files) {
        TavrikProcess second(kNoSteps);
        second.setEnvironment("XDG_RUNTIME_DIR", runtime);
        second.setWorkingFolder(here_.path());
        second.start(files);
        const int status = second.finish();
        EXPECT_TRUE(second.writes().empty()) << "the second start played the movie";
        return status;
    }
    std::string here(const std::string& name) const { return here_.path().toStdString() + "/" + name; }

    QTemporaryDir here_;
};

TEST_F(OneWindowTest, ASecondStartAddsItsFilesToTheOpenWindowAndEnds) {
    TavrikProcess first(kNoSteps);
    startFirst(first, {"/m/a.mp3"}, "1");

    // The socket the first start creates in its runtime folder.
    const QString socket = first.runtimeFolder() + "/ulvex-converter.socket";
    struct stat status {};
    ASSERT_EQ(::lstat(socket.toUtf8().constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // No permission bits may be set for group or others.
    EXPECT_EQ(status.st_mode & 077, 0u) << "others can reach the socket";

    // /m/a.mp3 is already listed, so the count goes from 1 to 3, and the two new names are
    // resolved in the second start's working folder.
    EXPECT_EQ(runSecond(first.runtimeFolder(), {"b.mp3", "/m/a.mp3", "-reverse.wav"}), 0);
    ASSERT_TRUE(first.waitForLine(line(kListCount, "3"))) << ::testing::PrintToString(first.lines());
    EXPECT_EQ(lastWrite(first, kListText), "/m/a.mp3|" + here("b.mp3") + "|" + here("-reverse.wav"));

    // With nothing to add, the window is only brought forward.
    EXPECT_EQ(runSecond(first.runtimeFolder(), {}), 0);
    // The first process runs until now, so the empty second start had an open window to reach.
    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
}

TEST_F(OneWindowTest, ACrashedFirstStartDoesNotBlockTheNext) {
    TavrikProcess crashed(kNoSteps);
    startFirst(crashed, {"/m/a.mp3"}, "1");
    // SIGKILL leaves the socket file behind, which the next start must take over rather than treat
    // as a live window.
    crashed.signal(SIGKILL);
    crashed.finish();
    ASSERT_TRUE(QFileInfo::exists(crashed.runtimeFolder() + "/ulvex-converter.socket"));

    TavrikProcess next(kNoSteps);
    next.setEnvironment("XDG_RUNTIME_DIR", crashed.runtimeFolder());
    startFirst(next, {"/m/c.mp3"}, "1");
    // And it is the window the next start reaches.
    EXPECT_EQ(runSecond(crashed.runtimeFolder(), {"/m/d.mp3"}), 0);
    // Count 2: the next start's own file plus the one the later start sent to it.
    ASSERT_TRUE(next.waitForLine(line(kListCount, "2")));
    next.signal(SIGTERM);
    EXPECT_EQ(next.finish(), 0);
}

}  // namespace
}  // namespace ulvex::testing
