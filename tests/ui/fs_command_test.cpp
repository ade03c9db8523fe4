// The movie's commands, each through the dispatcher, against the recording movie host and fakes.
#include "form_fixture.h"
#include "settings_key.h"
#include "table_rows.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ulvex::testing {
namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// Stands for the writer's format description in expected writes.
const std::string kFormatText = "<FormatText>";

// Declared ahead so the row's callbacks can take the fixture by reference before the fixture class
// is complete.
class CommandTest;

// One parameter row: the test puts movieHolds into the movie, runs arrange, then issues command
// with args. Writes, messages and window requests must then match the row exactly, so an empty
// vector means nothing of that kind may happen. An empty settingsChange means the settings must
// stay as they were.
struct CommandRow {
    std::string name{};
    std::string command{};
    std::string args{};
    std::map<std::string, std::string> movieHolds{};  // the movie's variables when the command comes
    std::function<void(CommandTest&)> arrange{};
    Writes writes{};                                            // every write, in order
    std::vector<std::string> messages{};                        // message box texts, in order
    std::vector<std::string> window{};                          // requests to the window, in order
    std::function<void(ConversionSettings&)> settingsChange{};  // what the command does to the settings
    std::function<void(CommandTest&)> alsoCheck{};
};

// Lets gtest print a failing row by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const CommandRow& row) {
    return out << row.name;
}

class CommandTest : public FormFixture, public ::testing::WithParamInterface<CommandRow> {
public:
    // The folder is set before Form_Load, and the browse and quit rows expect "c:\\" back.
    // Form_Load's own writes and window requests are dropped so each row sees only what its
    // command caused.
    void SetUp() override {
        globals.mp3Format = newMp3Format();
        globals.settings.mainDecodePath = "c:\\";
        form.Form_Load();
        movie.writes.clear();
        window.actions.clear();
    }

    // Built from the fixture's parts when the fixture is constructed, before SetUp runs Form_Load
    // on it.
    frmMain form{parts()};
};

// Fills the list through files() directly, without a dialog or a command, for rows that need
// entries already listed.
void addFiles(CommandTest& t, std::vector<std::string> paths) {
    for (const std::string& path : paths) t.form.files().Add(path);
}

// Registry value names Quit must save, in the same order as the expected texts in the quit row.
const std::vector<std::string> kSavedNames = {
    "mainDecodeInSameFolder", "mainDecodePath",  "wavDecodeToCD",  "wavNormalize",      "wavNormalizeValue",
    "mp3PresetType",          "mp3SamplingFreq", "mp3ChannelMode", "mp3Encoderquality", "mp3BitRateQuality"};

// Command names match whatever their letter case (mini, MINI, Mini) but otherwise exactly. A
// trailing blank or an empty name reaches no procedure, and the unmatched name becomes the message
// text.
const CommandRow kRows[] = {
    {.name = "mini", .command = "mini", .window = {"minimize"}},
    {.name = "MINI_in_capitals", .command = "MINI", .window = {"minimize"}},
    {.name = "Mini_capitalised", .command = "Mini", .window = {"minimize"}},
    {.name = "mini_with_a_trailing_blank_matches_nothing", .command = "mini ", .messages = {"mini "}},
    {.name = "empty_command_matches_nothing", .command = "", .messages = {""}},
    {.name = "unknown_command_shown_as_received", .command = "FrobNicate", .args = "x", .messages = {"FrobNicate"}},
    {.name = "drag", .command = "drag", .window = {"move"}},
    {.name = "quit_saves_all_ten_values_releases_and_ends",
     .command = "Quit",
     .arrange = [](CommandTest& t) { t.registry.createKey(settingsKeyPath); },
     .window = {"end 0"},
     .alsoCheck =
         [](CommandTest& t) {
             // Paired with kSavedNames by index. getValue gives "<absent>" for a name Quit did not
             // save, and the trailing << prints which name failed. The key is created in arrange
             // so Quit writes into an existing key.
             const std::vector<std::string> expected = {"True", "c:\\", "True", "False", "100",
                                                        "0",    "7",    "100",  "8",     "14"};
             for (size_t i = 0; i < kSavedNames.size(); ++i)
                 EXPECT_EQ(t.registry.getValue(settingsKeyPath, kSavedNames[i], "<absent>"), expected[i])
                     << kSavedNames[i];
             // Quit releases the writer, the batch and the shared mp3 format, leaving all three
             // pointers null.
             EXPECT_EQ(t.form.audioWrite(), nullptr);
             EXPECT_EQ(t.form.batch(), nullptr);
             EXPECT_EQ(t.globals.mp3Format, nullptr);
         }},
    {.name = "wav_options_true_number_and_half_rounding_to_even",
     .command = "wavoptionupdated",
     .movieHolds = {{"_root.wavAsOriginal", "TRUE"}, {"_root.wavNormalize", "1"}, {"_root.wavNormalizeValue", "87.5"}},
     .settingsChange =
         [](ConversionSettings& s) {
             // TRUE in capitals reads as true and clears wavDecodeToCD, "1" sets wavNormalize, and
             // 87.5 rounds half to even: 88.
             s.wavDecodeToCD = false;
             s.wavNormalize = true;
             s.wavNormalizeValue = 88;
         }},
    {.name = "wav_options_false_zero_and_half_rounding_to_even",
     .command = "wavOptionUpdated",
     .movieHolds = {{"_root.wavAsOriginal", "false"}, {"_root.wavNormalize", "0"}, {"_root.wavNormalizeValue", "86.5"}},
     .arrange = [](CommandTest& t) { t.globals.settings.wavDecodeToCD = false; },
     .settingsChange =
         [](ConversionSettings& s) {
             // false sets wavDecodeToCD back, which arrange cleared so the change shows. "0"
             // leaves wavNormalize false, and 86.5 rounds half to even down to 86.
             s.wavDecodeToCD = true;
             s.wavNormalizeValue = 86;
         }},
    {.name = "wav_options_that_do_not_convert_leave_their_fields",
     .command = "wavoptionupdated",
     .movieHolds = {{"_root.wavAsOriginal", "yes"}, {"_root.wavNormalize", ""}, {"_root.wavNormalizeValue", "40000"}}},
    {.name = "mp3_options_a_sampling_text_not_a_number_keeps_that_field_and_applies_the_rest",
     .command = "mp3optionupdated",
     .movieHolds = {{"_root.mp3Preset", "0"},
                    {"_root.mp3Sampling", "44.1k"},
                    {"_root.mp3ChannelMode", "0"},
                    {"_root.mp3EncoderQuality", "5"},
                    {"_root.mp3CurrentBitrate", "9"}},
     .arrange = [](CommandTest& t) { t.globals.settings.mp3SamplingFreq = 7; },
     .writes = {{"_root.mp3PresetText", kFormatText}},  // the description follows the change
     .settingsChange =
         [](ConversionSettings& s) {
             // "44.1k" is not a number, so mp3SamplingFreq keeps the 7 set in arrange, while
             // channel mode, quality and bit rate still take 0, 5 and 9.
             s.mp3ChannelMode = 0;
             s.mp3Encoderquality = 5;
             s.mp3BitRateQuality = 9;
         },
     .alsoCheck =
         [](CommandTest& t) {
             // The writer's text must follow the changed settings and differ from what default
             // settings give, so a writer left untouched fails.
             EXPECT_EQ(t.form.audioWrite()->FormatText(), t.formatTextAfter(t.globals.settings));
             EXPECT_NE(t.form.audioWrite()->FormatText(), t.formatTextAfter(ConversionSettings{}));
         }},
    {.name = "bitrate_slider_index_9",
     .command = "bitrateslider",
     .movieHolds = {{"_root.mp3CurrentBitrate", "9"}},
     .writes = {{"_root.global_mc.mp3Options.manualsettings.bitratecounter", "128"}}},
    {.name = "bitrate_slider_index_15_outside_the_table",
     .command = "bitrateslider",
     .movieHolds = {{"_root.mp3CurrentBitrate", "15"}},
     .writes = {{"_root.global_mc.mp3Options.manualsettings.bitratecounter", "0"}},
     .messages = {"Error in the frequency"}},
    {.name = "bitrate_slider_not_a_number_writes_nothing",
     .command = "bitrateslider",
     .movieHolds = {{"_root.mp3CurrentBitrate", "fast"}}},
    {.name = "preset_5_shown_in_both_variables_field_unchanged",
     .command = "presetupdated",
     .args = "5",
     .writes = {{"_root.global_mc.mp3Options.manualsettings.mp3presettype", kFormatText},
                {"_root.mp3PresetText", kFormatText}},
     .alsoCheck =
         [](CommandTest& t) {
             // The preset reaches the writer only: its text equals that of settings with preset 5
             // alone, while globals.settings stays as it was.
             ConversionSettings preset5;
             preset5.mp3PresetType = 5;
             EXPECT_EQ(t.form.audioWrite()->FormatText(), t.formatTextAfter(preset5));
         }},
    {.name = "preset_not_a_number_changes_nothing", .command = "presetupdated", .args = "five"},
    {.name = "preset_the_format_refuses_leaves_the_format_and_shows_it",
     .command = "presetupdated",
     .args = "99",
     .writes = {{"_root.global_mc.mp3Options.manualsettings.mp3presettype", kFormatText},
                {"_root.mp3PresetText", kFormatText}},
     .alsoCheck =
         [](CommandTest& t) {
             // A writer given a fresh mp3 format shows the text of a format no preset touched. The
             // form's writer must show the same, though both variables are still written.
             const auto untouched = newMp3Format();
             const auto writer = newAudioFile();
             writer->setMp3Format(untouched.get());
             EXPECT_EQ(t.form.audioWrite()->FormatText(), writer->FormatText());
         }},
    {.name = "browse_cancelled_writes_the_unchanged_folder_to_both",
     .command = "browse",
     .writes = {{"_root.global_mc.mainOptions_mc.browse.browseText", "c:\\"}, {"_root.mainOutPath", "c:\\"}},
     .alsoCheck =
         [](CommandTest& t) {
             using Request = std::pair<std::string, std::string>;
             // The folder dialog is asked exactly once, titled Output Path and starting in the
             // current output folder.
             EXPECT_EQ(t.dialogs.folderRequests, (std::vector<Request>{{"Output Path", "c:\\"}}));
         }},
    {.name = "browse_chosen_folder_becomes_the_output_folder",
     .command = "browse",
     .arrange = [](CommandTest& t) { t.dialogs.folderResults = {"/home/u/Music out"}; },
     .writes = {{"_root.global_mc.mainOptions_mc.browse.browseText", "/home/u/Music out"},
                {"_root.mainOutPath", "/home/u/Music out"}},
     .settingsChange = [](ConversionSettings& s) { s.mainDecodePath = "/home/u/Music out"; }},
    {.name = "start_with_an_empty_list_completes_at_once",
     .command = "startconversion",
     .writes = {{"_root.conversionSummary", "written=0;kept=0;failed=0;folder="},
                {"_root.conversionComplete", "true"}}},
    {.name = "start_after_cancel_clears_the_flag_first",
     .command = "StartConversion",
     .arrange = [](CommandTest& t) { t.form.flash_FSCommand("cancel", ""); },
     .writes = {{"_root.conversionSummary", "written=0;kept=0;failed=0;folder="}, {"_root.conversionComplete", "true"}},
     .alsoCheck = [](CommandTest& t) { EXPECT_FALSE(t.form.batch()->cancelRequested()); }},
    {.name = "addfile_lists_the_chosen_file",
     .command = "addfile",
     .arrange = [](CommandTest& t) { t.dialogs.openResults = {"/music/a.mp3"}; },
     .writes = {{"_root.global_mc.fileString", "/music/a.mp3"}, {"_root.global_mc.newListUpdate", "1"}},
     .alsoCheck =
         [](CommandTest& t) {
             // The open dialog is asked exactly once; ASSERT stops the row before it indexes an
             // empty request list.
             ASSERT_EQ(t.dialogs.openRequests.size(), 1u);
             EXPECT_EQ(t.dialogs.openRequests[0].title, "Open Input Audio or Video File");
         }},
    {.name = "removefile_removes_the_selected_entry",
     .command = "removefile",
     .movieHolds = {{"_root.currItem", "1"}},
     .arrange =
         [](CommandTest& t) {
             // currItem counts from zero here: 1 removes /m/b.wav and leaves /m/a.mp3.
             // newListUpdate carries the new count, 1.
             addFiles(t, {"/m/a.mp3", "/m/b.wav"});
         },
     .writes = {{"_root.global_mc.fileString", "/m/a.mp3"}, {"_root.global_mc.newListUpdate", "1"}}},
    {.name = "removeall_clears_the_list",
     .command = "removeall",
     .arrange = [](CommandTest& t) { addFiles(t, {"/m/a.mp3"}); },
     .writes = {{"_root.global_mc.clearList", "true"}},
     .alsoCheck = [](CommandTest& t) { EXPECT_EQ(t.form.files().Count(), 0); }},
    {.name = "cancel_only_sets_the_flag",
     .command = "cancel",
     .alsoCheck = [](CommandTest& t) { EXPECT_TRUE(t.form.batch()->cancelRequested()); }},
    {.name = "userpressok_sends_the_list_again",
     .command = "userpressok",
     .arrange =
         [](CommandTest& t) {
             // The whole list is sent again joined by |, with newListUpdate giving the count, 2.
             addFiles(t, {"/m/a.mp3", "/m/b.wav"});
         },
     .writes = {{"_root.global_mc.fileString", "/m/a.mp3|/m/b.wav"}, {"_root.global_mc.newListUpdate", "2"}}},
    {.name = "help_opens_the_page_beside_the_program", .command = "help", .window = {"open /opt/ulvex/ulvex.html"}},
    {.name = "help_without_a_handler_says_so_with_the_page",
     .command = "help",
     .arrange = [](CommandTest& t) { t.window.opens = false; },
     .messages = {"The help could not be opened: no program for web pages took it. It is the page "
                  "/opt/ulvex/ulvex.html; open it in a web browser."},
     .window = {"open /opt/ulvex/ulvex.html"}},
    {.name = "about_writes_the_version_line",
     .command = "about",
     .writes = {{"_root.global_mc.aboutText", "Version 5.0.0.0"}}},
    {.name = "main_options_read_the_same_folder_flag",
     .command = "mainoptionupdated",
     .movieHolds = {{"_root.mainToSameFolder", "False"}},
     .settingsChange = [](ConversionSettings& s) { s.mainDecodeInSameFolder = false; }},
    {.name = "main_options_not_a_boolean_leaves_the_flag",
     .command = "mainoptionupdated",
     .movieHolds = {{"_root.mainToSameFolder", "maybe"}}},
};

// Order matters here. Movie variables go in before arrange, and writes and messages are cleared
// after it, so commands that arrange issues (cancel, for one) are not counted. The expected
// settings are copied only after arrange, so its changes are the baseline.
TEST_P(CommandTest, RunsItsProcedureAndWritesWhatItShows) {
    const CommandRow& row = GetParam();
    for (const auto& [path, value] : row.movieHolds) movie.variables[path] = value;
    if (row.arrange) row.arrange(*this);
    movie.writes.clear();
    dialogs.messages.clear();
    ConversionSettings expected = globals.settings;
    if (row.settingsChange) row.settingsChange(expected);

    form.flash_FSCommand(row.command, row.args);

    // Expected format texts are resolved only after the command, since the writer's text depends
    // on what the command changed. This needs a writer to exist whenever a row expects such a
    // write.
    Writes writes = row.writes;
    for (auto& [path, value] : writes)
        if (value == kFormatText) value = form.audioWrite()->FormatText();
    EXPECT_EQ(movie.writes, writes);
    std::vector<std::string> messages;
    // Every box, whatever the command, must carry the program caption, an Ok button and no icon;
    // only the texts are compared with the row.
    for (const auto& shown : dialogs.messages) {
        messages.push_back(shown.text);
        EXPECT_EQ(shown.caption, "Ulvex Converter");
        EXPECT_EQ(shown.buttons, MessageButtons::Ok);
        EXPECT_EQ(shown.icon, MessageIcon::None);
    }
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(window.actions, row.window);
    // fields() lets every settings member be compared at once, so a row that names no change
    // asserts that none happened.
    EXPECT_EQ(fields(globals.settings), fields(expected));
    if (row.alsoCheck) row.alsoCheck(*this);
}

// Instantiated once per row of kRows, with RowName supplying the test names.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandTest, ::testing::ValuesIn(kRows), ulvex::testing::RowName());

// Files another start hands over while a batch runs wait for the next Start.
class HandOverTest : public FormFixture {
public:
    void SetUp() override {
        globals.mp3Format = newMp3Format();
        form.Form_Load();
        form.files().Add("/m/missing.mp3");  // told as missing, so the batch ends at once
    }
    // Keeps the first line of each message text. A text without a newline is kept whole, because
    // find gives npos and substr then takes everything.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs.messages) texts.push_back(shown.text.substr(0, shown.text.find('\n')));
        return texts;
    }

    frmMain form{parts()};
};

TEST_F(HandOverTest, FilesArrivingDuringABatchJoinTheListWhenItHasEnded) {
    // events.at runs the hand-over at step 1 of the running batch. Afterwards the list still holds
    // only the original file, so the handed files are waiting.
    events.at(1, [this] { form.filesFromAnotherStart(TextArray{1, {"/m/new.mp3", "/m/notes.txt"}}); });
    form.flash_FSCommand("startconversion", "");
    EXPECT_EQ(form.files().entries(), (std::vector<std::string>{"/m/missing.mp3"}));
    ASSERT_EQ(dialogs.messages.size(), 1u) << "only the listed item was converted";
    movie.writes.clear();

    // userpressok brings in the waiting files. /m/new.mp3 joins, giving count 2, while
    // /m/notes.txt stays out and a second message names it.
    form.flash_FSCommand("userpressok", "");
    EXPECT_EQ(form.files().entries(), (std::vector<std::string>{"/m/missing.mp3", "/m/new.mp3"}));
    EXPECT_EQ(movie.writes, (Writes{{"_root.global_mc.fileString", "/m/missing.mp3|/m/new.mp3"},
                                    {"_root.global_mc.newListUpdate", "2"}}));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find("/m/notes.txt"), std::string::npos);
}

TEST_F(HandOverTest, FilesArrivingBeforeACancelJoinTheListAtTheCancel) {
    // The hand-over at step 1 is followed by a cancel at step 2. The waiting files join the list
    // when the cancel ends the batch, not at a later command.
    events.at(1, [this] { form.filesFromAnotherStart(TextArray{1, {"/m/new.mp3"}}); });
    events.at(2, [this] { form.flash_FSCommand("cancel", ""); });
    form.flash_FSCommand("startconversion", "");
    EXPECT_EQ(form.files().entries(), (std::vector<std::string>{"/m/missing.mp3", "/m/new.mp3"}));
    EXPECT_TRUE(dialogs.messages.empty()) << "nothing was converted after the cancel";
}

TEST_F(HandOverTest, FilesArrivingWhileIdleAreListedAndShownAtOnce) {
    // /m/missing.mp3 is already listed, so only /m/b.wav is added and the count written last is 2,
    // not 3.
    form.filesFromAnotherStart(TextArray{1, {"/m/missing.mp3", "/m/b.wav"}});
    EXPECT_EQ(movie.writes.back(), (std::pair<std::string, std::string>{"_root.global_mc.newListUpdate", "2"}));
}

class VersionTest : public FormFixture {
protected:
    // Builds the fixture with version parts 1, 4 and 7.
    VersionTest() : FormFixture({1, 4, 7}) {}
};

TEST_F(VersionTest, AboutPutsZeroBetweenMinorAndRevision) {
    globals.mp3Format = newMp3Format();
    // The form is built here, after mp3Format is set, and About needs no Form_Load first; parts 1,
    // 4, 7 become 1.4.0.7.
    frmMain form(parts());
    form.flash_FSCommand("About", "");
    EXPECT_EQ(movie.writes, (Writes{{"_root.global_mc.aboutText", "Version 1.4.0.7"}}));
}

}  // namespace
}  // namespace ulvex::testing
