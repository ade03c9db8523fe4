// What the desktop hears of a batch, followed from the commands and writes between program and movie.
#include "batch_watch.h"
#include "fake_desktop_session.h"
#include "fake_movie_host.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ulvex::testing {
namespace {

using Var = MovieVariables;

// The program's side: the form's command handler and the batch's writes, through the watch.
class BatchWatchTest : public ::testing::Test {
protected:
    // Form commands are logged into desktop.calls as well, so the expectations show where each
    // command reaches the form relative to the watch's own desktop calls for it.
    BatchWatchTest() {
        watch.setCommandHandler(
            [this](const std::string& command, const std::string&) { desktop.calls.push_back("form " + command); });
    }
    void write(MovieVariable variable, const std::string& value) { watch.SetVariable(variable, value); }
    // The summary goes first so that its counts are already there when the completion flag ends
    // the batch and the notification is worded.
    void finish(const std::string& summary) {
        write(Var::conversionSummary, summary);
        write(Var::conversionComplete, "true");
    }

    FakeMovieHost movie;
    FakeDesktopSession desktop;
    // Read by the watch when a batch starts: 3 gives "Converting 3 files", 1 the singular, and 0
    // starts no batch at all.
    int files = 3;
    bool active = false;
    // Stays "(never)" until the watch calls bringToFront, then holds the token it was given.
    std::string broughtToFront = "(never)";
    // The lambdas read the fixture fields at call time, so a test can change files or active
    // between batches.
    BatchWatch watch{{.movie = movie,
                      .desktop = desktop,
                      .fileCount = [this] { return files; },
                      .windowActive = [this] { return active; },
                      .bringToFront = [this](const std::string& token) { broughtToFront = token; }}};
};

// The written values run opposite to the dock's fraction: 66.67 and 66.5 both round to 67 whole
// percent, shown as 0.33, and 0 is shown as 1.0. The finish releases the desktop, then notifies
// with only the written and failed counts, leaving out kept=0 and the unknown x=1.
TEST_F(BatchWatchTest, ABatchBehindAnotherWindowKeepsAwakeShowsProgressAndEndsWithItsCounts) {
    movie.raise("StartConversion");
    write(Var::overallProgress, "66.6666666666667");
    write(Var::overallProgress, "66.5");  // the same whole percent: the dock is not told again
    write(Var::overallProgress, "0");
    movie.raise("startconversion");  // ignored by a running batch, and here
    finish("written=2;kept=0;failed=1;folder=/music;x=1");

    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"keepAwake Converting 3 files", "progress 0.000000",
                                                       "form StartConversion", "progress 0.330000", "progress 1.000000",
                                                       "form startconversion", "hideProgress", "allowSleep",
                                                       "notify Conversion finished: 2 files written, 1 failed"}));
    // Everything reached the movie unchanged.
    EXPECT_EQ(movie.writes.size(), 5u);
    // Five writes: three progress values, the summary and the completion flag; raised commands are
    // not writes.
    EXPECT_EQ(movie.writes.back(), std::make_pair(Var::conversionComplete.text(), std::string("true")));
    // Calling the callback the watch registered for the notification must pass its token on to
    // bringToFront.
    ASSERT_TRUE(desktop.activated);
    desktop.activated("token-1");
    EXPECT_EQ(broughtToFront, "token-1");
}

// A batch that ends with the window in front releases the desktop but sends no notification. A
// cancel reaches the form first and then releases at once, and progress written afterwards no
// longer reaches the desktop.
TEST_F(BatchWatchTest, NoWordWhenTheWindowIsInFrontOrTheBatchWasCancelled) {
    active = true;
    movie.raise("startconversion");
    finish("written=3;kept=0;failed=0;folder=/music");
    active = false;
    files = 1;
    movie.raise("startconversion");
    movie.raise("cancel");
    write(Var::overallProgress, "50");  // the batch unwinding after the cancel

    EXPECT_EQ(desktop.calls, (std::vector<std::string>{
                                 "keepAwake Converting 3 files", "progress 0.000000", "form startconversion",
                                 "hideProgress", "allowSleep", "keepAwake Converting 1 file", "progress 0.000000",
                                 "form startconversion", "form cancel", "hideProgress", "allowSleep"}));
}

// Quit releases the desktop and calls deliverNow before the form sees it. programEnds calls
// deliverNow even when nothing runs, and first releases a batch that is still running. With no
// files, a start reaches only the form.
TEST_F(BatchWatchTest, QuitAndOtherEndsReleaseBeforeTheProgramEnds) {
    movie.raise("startconversion");
    movie.raise("quit");
    watch.programEnds();  // nothing runs any more, but a notification may still be on its way
    movie.raise("startconversion");
    watch.programEnds();
    files = 0;
    movie.raise("startconversion");  // an empty list converts nothing

    EXPECT_EQ(desktop.calls,
              (std::vector<std::string>{"keepAwake Converting 3 files", "progress 0.000000", "form startconversion",
                                        "hideProgress", "allowSleep", "deliverNow", "form quit", "deliverNow",
                                        "keepAwake Converting 3 files", "progress 0.000000", "form startconversion",
                                        "hideProgress", "allowSleep", "deliverNow", "form startconversion"}));
}

struct CountsRow {
    std::string name;
    std::string summary;
    std::string words;
};

std::ostream& operator<<(std::ostream& out, const CountsRow& row) {
    return out << row.name;
}

class SummaryCountsTest : public ::testing::TestWithParam<CountsRow> {};

TEST_P(SummaryCountsTest, SaysTheCounts) {
    EXPECT_EQ(summaryCounts(GetParam().summary), GetParam().words);
}

// The failed=9 written after the folder is not counted. A zero failed or kept count is left out,
// and the noun agrees with its count. A missing, non-numeric or negative count gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(Summaries, SummaryCountsTest,
                         ::testing::Values(CountsRow{"written_and_failed", "written=12;kept=0;failed=1;folder=/a",
                                                     "12 files written, 1 failed"},
                                           CountsRow{"one_written_some_kept", "written=1;kept=2;failed=0;folder=",
                                                     "1 file written, 2 left as they were"},
                                           CountsRow{"folder_with_lookalike_fields",
                                                     "written=0;kept=1;failed=0;folder=/x;failed=9",
                                                     "0 files written, 1 left as it was"},
                                           CountsRow{"count_missing", "written=1;failed=0;folder=/a", ""},
                                           CountsRow{"count_not_a_number", "written=1;kept=x;failed=0;folder=/a", ""},
                                           CountsRow{"negative_count", "written=-1;kept=0;failed=0;folder=/a", ""}),
                         RowName{});

}  // namespace
}  // namespace ulvex::testing
