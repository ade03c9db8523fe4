/*
 * Drives a FileListController over a real FileList with a fake movie and fake dialogs, checking
 * which paths reach the list from the command line, the open dialog and drag-and-drop, and what
 * the movie is told. The movie learns the list from fileString, which holds the paths joined by
 * '|', followed by newListUpdate with the count. An empty list instead sends clearList alone.
 * Refused paths are named in message boxes carrying the caption given to the controller.
 */
#include "fake_dialogs.h"
#include "fake_movie_host.h"
#include "file_list_controller.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::FakeMovieHost;
using Writes = std::vector<std::pair<std::string, std::string>>;

// The movie variables the controller writes; the tests compare writes against them exactly and in
// order.
const std::string kFileString = "_root.global_mc.fileString";
const std::string kCount = "_root.global_mc.newListUpdate";
const std::string kClear = "_root.global_mc.clearList";

class FileListTest : public ::testing::Test {
protected:
    FileList list;
    FakeMovieHost movie;
    FakeDialogs dialogs;
    // Declared after list, movie and dialogs because members are initialized in declaration order
    // and the controller takes them by reference.
    FileListController files{list, movie, dialogs, "Ulvex Converter"};

    // Adds straight to the list, bypassing the controller's checks and its movie writes.
    void fill(std::initializer_list<std::string> paths) {
        for (const auto& path : paths) list.Add(path);
    }
};

// Only exact duplicates are skipped, so "/A.mp3" stays. Startup sends the list to the movie later,
// so nothing is written here.
TEST_F(FileListTest, CommandLineSkipsDuplicatesKeepsCaseAndTellsTheMovieNothing) {
    files.intilaizeForm(TextArray{1, {"/a.mp3", "/b.wav", "/a.mp3", "/A.mp3"}});
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/a.mp3", "/b.wav", "/A.mp3"}));
    EXPECT_TRUE(movie.writes.empty());
}

TEST_F(FileListTest, UpdateFlashListSendsTheJoinedTextThenTheCount) {
    struct Case {
        std::vector<std::string> entries;
        Writes expected;
    };
    const Case cases[] = {
        {{"/x/one.mp3"}, {{kFileString, "/x/one.mp3"}, {kCount, "1"}}},
        {{"/a.mp3", "/b c.wav", "/d.mp2"}, {{kFileString, "/a.mp3|/b c.wav|/d.mp2"}, {kCount, "3"}}},
        {{}, {{kClear, "true"}}},
    };
    // The fixture is shared by all cases, so both the list and the recorded writes are reset each
    // time.
    for (const auto& c : cases) {
        list.Clear();
        movie.writes.clear();
        for (const auto& e : c.entries) list.Add(e);
        files.updateFlashList();
        EXPECT_EQ(movie.writes, c.expected);
    }
}

// The movie's currItem is a zero-based index held as text. Out-of-range numbers remove nothing but
// still resend the list, while text that does not parse or exceeds sixteen bits counts as 0 and
// removes the first entry.
TEST_F(FileListTest, RemoveSelectedFileFollowsTheMoviesPosition) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string currItem;
        std::vector<std::string> after;
        Writes writes;
    };
    const Case cases[] = {
        {"first", {"/a", "/b"}, "0", {"/b"}, {{kFileString, "/b"}, {kCount, "1"}}},
        {"second", {"/a", "/b"}, "1", {"/a"}, {{kFileString, "/a"}, {kCount, "1"}}},
        {"only_entry_empties_and_clears", {"/a"}, "0", {}, {{kClear, "true"}}},
        {"beyond_the_list_removes_nothing_but_resends",
         {"/a", "/b"},
         "7",
         {"/a", "/b"},
         {{kFileString, "/a|/b"}, {kCount, "2"}}},
        {"negative_removes_nothing", {"/a"}, "-1", {"/a"}, {{kFileString, "/a"}, {kCount, "1"}}},
        {"not_a_number_removes_the_first", {"/a", "/b"}, "abc", {"/b"}, {{kFileString, "/b"}, {kCount, "1"}}},
        {"never_set_removes_the_first", {"/a", "/b"}, "", {"/b"}, {{kFileString, "/b"}, {kCount, "1"}}},
        {"out_of_sixteen_bits_removes_the_first", {"/a", "/b"}, "70000", {"/b"}, {{kFileString, "/b"}, {kCount, "1"}}},
        {"empty_list_does_nothing", {}, "0", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        for (const auto& e : c.before) list.Add(e);
        movie.writes.clear();
        // Written into the table directly, not through SetVariable, so it is not recorded as a
        // write.
        movie.variables["_root.currItem"] = c.currItem;
        files.removeSelectedFile();
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(movie.writes, c.writes);
    }
}

TEST_F(FileListTest, ClearFileListSignalsTheMovieAndEmptiesTheList) {
    fill({"/a", "/b"});
    files.clearFileList();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(movie.writes, (Writes{{kClear, "true"}}));
}

TEST_F(FileListTest, DialogIsSetUpAsTheConverterAsks) {
    // An empty result stands for a cancelled dialog; it is queued only so the request is recorded.
    dialogs.openResults.push_back("");
    files.addFilesFromDialog();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const OpenFileRequest& request = dialogs.openRequests.front();
    EXPECT_EQ(request.title, "Open Input Audio or Video File");
    EXPECT_EQ(request.filter, "All Supported files (*.wav;*.mp1;*.mp2;*.mp3;*.mpg;)|*.wav;*.mp1;*.mp2;*.mp3;*.mpg;|");
    EXPECT_EQ(request.maxFileSize, 9000);
    EXPECT_TRUE(request.multiSelect);
}

TEST_F(FileListTest, DialogResults) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string chosen;
        std::vector<std::string> after;
        Writes writes;
    };
    // A multi-select result is the folder and then each name, separated by NUL characters. The s
    // suffix makes a std::string so the embedded NULs survive instead of ending a C string.
    const Case cases[] = {
        {"cancelled_changes_and_sends_nothing", {"/a"}, "", {"/a"}, {}},
        {"one_file", {}, "/m/one.mp3", {"/m/one.mp3"}, {{kFileString, "/m/one.mp3"}, {kCount, "1"}}},
        {"three_files_in_one_folder",
         {"/a"},
         "/m\0x.mp3\0y.wav\0z.mp2"s,
         {"/a", "/m/x.mp3", "/m/y.wav", "/m/z.mp2"},
         {{kFileString, "/a|/m/x.mp3|/m/y.wav|/m/z.mp2"}, {kCount, "4"}}},
        {"only_listed_paths_still_resends",
         {"/m/x.mp3"},
         "/m/x.mp3",
         {"/m/x.mp3"},
         {{kFileString, "/m/x.mp3"}, {kCount, "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        for (const auto& e : c.before) list.Add(e);
        movie.writes.clear();
        dialogs.openResults = {c.chosen};
        files.addFilesFromDialog();
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(movie.writes, c.writes);
    }
}

// A single path comes back as lowerBound 0 with an empty element 0 and the path at 1. Several
// names come back as folder plus "/" plus name, starting at element 0.
TEST(GetArrayOfFilenames, OneFileGetsAnEmptyPositionZero) {
    using namespace std::string_literals;
    const TextArray one = FileListController::GetArrayOfFilenames("/m/one.mp3");
    EXPECT_EQ(one.lowerBound, 0);
    EXPECT_EQ(one.elements, (std::vector<std::string>{"", "/m/one.mp3"}));

    const TextArray several = FileListController::GetArrayOfFilenames("/m\0a.mp3\0b.wav"s);
    EXPECT_EQ(several.lowerBound, 0);
    EXPECT_EQ(several.elements, (std::vector<std::string>{"/m/a.mp3", "/m/b.wav"}));

    // The folder is used unchanged, so the root doubles its separator.
    const TextArray root = FileListController::GetArrayOfFilenames("/\0a.mp3\0b.wav"s);
    EXPECT_EQ(root.elements, (std::vector<std::string>{"//a.mp3", "//b.wav"}));
}

// A drop accepts only wav and mp3, in any case, and skips no duplicates, so "/a.mp3" appears
// twice.
TEST_F(FileListTest, DropTakesWavAndMp3InAnyCaseWithoutDuplicateTestAndTellsTheMovieNothing) {
    fill({"/a.mp3"});
    files.lstFiles_OLEDragDrop({"/a.mp3", "/B.MP3", "/c.Wav", "/d.mp2", "/e.mp1", "/f.mpg", "/noext"});
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/a.mp3", "/a.mp3", "/B.MP3", "/c.Wav"}));
    EXPECT_TRUE(movie.writes.empty());
}

// A '|' in a path would split the joined fileString, and such paths and those with line breaks are
// refused. Each call gathers its refusals into one message, so the command line and the drop give
// two.
TEST_F(FileListTest, PathsTheMovieCannotShowAreRefusedByNameAndTheRestGoIn) {
    files.intilaizeForm(TextArray{1, {"/a|b.mp3", "/good.mp3", "/line\nbreak.wav"}});
    files.lstFiles_OLEDragDrop({"/x|y.wav"});
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/good.mp3"}));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[0].text.find("/a|b.mp3"), std::string::npos);
    EXPECT_NE(dialogs.messages[0].text.find("/line\nbreak.wav"), std::string::npos);
    EXPECT_NE(dialogs.messages[1].text.find("/x|y.wav"), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].caption, "Ulvex Converter");
}

// The command line takes exactly the dialog filter's five extensions, in any case. Only the text
// after the last dot counts, so ".wave" and ".mp3.part" are refused, and only refused names appear
// in the message.
TEST_F(FileListTest, CommandLineListsOnlyTheDialogsTypesAndNamesTheRestInOneMessage) {
    files.intilaizeForm(TextArray{1,
                                  {"/m/a.flac", "/m/b.WAV", "/m/c.Mp1", "/m/d.mp2", "/m/e.MP3", "/m/f.mpg",
                                   "/m/notes.txt", "/m/noext", "/m/g.wave", "/m/h.mp3.part"}});
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"/m/b.WAV", "/m/c.Mp1", "/m/d.mp2", "/m/e.MP3", "/m/f.mpg"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    for (const char* refused : {"/m/a.flac", "/m/notes.txt", "/m/noext", "/m/g.wave", "/m/h.mp3.part"})
        EXPECT_NE(dialogs.messages[0].text.find(refused), std::string::npos) << refused;
    EXPECT_EQ(dialogs.messages[0].text.find("/m/b.WAV"), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].caption, "Ulvex Converter");
}

// The list holds kMaxEntries (32767) paths and Text is numbered from 1. The duplicate at position
// 1 is skipped without using a slot, so entry 2 is "/f1.mp3". The message waits for reportRefused.
TEST_F(FileListTest, CommandLinePastTheFullListTakesTheFirstAndTellsOnce) {
    TextArray many{1, {}};
    for (int i = 0; i < FileList::kMaxEntries + 3; ++i) many.elements.push_back("/f" + std::to_string(i) + ".mp3");
    many.elements.insert(many.elements.begin() + 1, "/f0.mp3");  // a duplicate is not a file too many
    files.addCommandLineFiles(many);
    EXPECT_TRUE(dialogs.messages.empty()) << "the start tells once the list is shown";
    files.reportRefused();
    EXPECT_EQ(list.Count(), FileList::kMaxEntries);
    EXPECT_EQ(list.Text(2), "/f1.mp3");
    EXPECT_EQ(list.Text(FileList::kMaxEntries), "/f32766.mp3");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("32767"), std::string::npos);
}

// Requests go out with folders "", "", "/m" and "/dropped". A cancel leaves the folder unchanged,
// the multi-select from "/n" is overridden by the later drop, and the fourth request starts in
// "/dropped".
TEST_F(FileListTest, AddDialogOpensWhereTheLastFileAddedIs) {
    using namespace std::string_literals;
    dialogs.openResults = {"", "/m/x.mp3", "/n\0y.mp3\0z.wav"s, ""};
    files.addFilesFromDialog();
    files.addFilesFromDialog();
    files.addFilesFromDialog();
    files.lstFiles_OLEDragDrop({"/dropped/d.wav"});
    files.addFilesFromDialog();
    std::vector<std::string> folders;
    for (const OpenFileRequest& request : dialogs.openRequests) folders.push_back(request.initialFolder);
    EXPECT_EQ(folders, (std::vector<std::string>{"", "", "/m", "/dropped"}));
}

// Element 0 is taken here, so f0 to f32766 fill the list and the last five are named in one
// message. A drop onto the full list brings a second message.
TEST_F(FileListTest, AFullListRefusesTheRestWithOneMessage) {
    TextArray many{0, {}};
    for (int i = 0; i < FileList::kMaxEntries + 5; ++i) many.elements.push_back("/f" + std::to_string(i) + ".mp3");
    files.addFilesToList(many);
    EXPECT_EQ(list.Count(), FileList::kMaxEntries);
    EXPECT_EQ(list.Text(FileList::kMaxEntries), "/f32766.mp3");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("32767"), std::string::npos);
    EXPECT_EQ(movie.writes.back(), (std::pair<std::string, std::string>{kCount, "32767"}));

    files.lstFiles_OLEDragDrop({"/more.wav"});
    EXPECT_EQ(list.Count(), FileList::kMaxEntries);
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

}  // namespace
}  // namespace ulvex
