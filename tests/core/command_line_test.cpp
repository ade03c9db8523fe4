/*
 * Tests splitCommandLine on blanks, tabs and quotes, safeUBound on the last index of a TextArray,
 * and commandLineFiles turning argv into a list of absolute paths. Each result is a TextArray
 * whose lowerBound gives the index of its first element.
 */
#include "command_line.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ulvex {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> names;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << row.name;
}

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, YieldsTheNamesInOrder) {
    const TextArray result = splitCommandLine(GetParam().text);
    EXPECT_EQ(result.lowerBound, 1);
    EXPECT_EQ(result.elements, GetParam().names);
}

// Quotes group blanks into one name and also end a name, so text pressed against a quote becomes
// its own name. Empty quote pairs yield nothing, and line breaks do not separate names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(
        SplitCase{"empty", "", {}}, SplitCase{"blanks_tabs_and_quote_pairs_only", "  \t \"\" \t\"\"  ", {}},
        SplitCase{"one_name", "a.mp3", {"a.mp3"}},
        SplitCase{"quoted_with_blanks_then_plain", "\"/my music/a b.mp3\" /x/c.wav", {"/my music/a b.mp3", "/x/c.wav"}},
        SplitCase{"tab_separates", "a.mp3\tb.mp3", {"a.mp3", "b.mp3"}},
        SplitCase{"runs_of_blanks_are_one_separator", "a    b \t  c", {"a", "b", "c"}},
        SplitCase{"text_against_quotes_is_a_name_of_its_own", "ab\"c d\"ef", {"ab", "c d", "ef"}},
        SplitCase{"unclosed_quote_takes_the_rest", "a \"b c  d", {"a", "b c  d"}},
        SplitCase{"empty_quote_pair_between_names", "a \"\" b", {"a", "b"}},
        SplitCase{"line_breaks_stay_inside_names", "a\nb c", {"a\nb", "c"}},
        SplitCase{"same_path_twice_is_kept_twice", "a a", {"a", "a"}}),
    ulvex::testing::RowName());

// The result is lowerBound plus count minus one: three elements numbered from 1 give 3, and from 0
// give 2. An empty array gives 0.
TEST(SafeUBound, FollowsTheArraysOwnNumbering) {
    EXPECT_EQ(safeUBound(TextArray{}), 0);
    EXPECT_EQ(safeUBound(TextArray{1, {}}), 0);
    EXPECT_EQ(safeUBound(TextArray{0, {"", "x"}}), 1);
    EXPECT_EQ(safeUBound(TextArray{1, {"a", "b", "c"}}), 3);
    EXPECT_EQ(safeUBound(TextArray{0, {"a", "b", "c"}}), 2);
}

// 32767 is the largest sixteen-bit signed value, so the 32768th element makes the bound
// unrepresentable and the result falls to 0.
TEST(SafeUBound, IsZeroWhenTheBoundDoesNotFitSixteenBits) {
    TextArray big{1, std::vector<std::string>(32767, "x")};
    EXPECT_EQ(safeUBound(big), 32767);
    big.elements.push_back("x");
    EXPECT_EQ(safeUBound(big), 0);
}

TEST(CommandLineFiles, TakesArgumentsInOrderSkipsEmptyOnesAndAnchorsRelativeNames) {
    // argv[0] is the program and is skipped, the empty argument is dropped, and a leading dash is
    // still taken as a file name. Relative names are prefixed with the working folder and a slash.
    const char* argv[] = {"tavrik", "/abs/a.mp3", "", "rel/b.wav", "-dash.mp3"};
    const TextArray files = commandLineFiles(5, argv);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(files.lowerBound, 1);
    EXPECT_EQ(files.elements, (std::vector<std::string>{"/abs/a.mp3", cwd + "/rel/b.wav", cwd + "/-dash.mp3"}));
}

}  // namespace
}  // namespace ulvex
