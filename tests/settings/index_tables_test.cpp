/*
 * Checks the two lookups that turn a stored index into a frequency in Hz or a bitrate in kbps. An
 * index inside its table returns that table's value with no message. Any other index returns 0 and
 * shows exactly one OK message, and both tables use the frequency text for it.
 */
#include "fake_dialogs.h"
#include "settings_persistence.h"

#include <gtest/gtest.h>

namespace ulvex {
namespace {

using testing::FakeDialogs;

struct LookupRow {
    int16_t index;
    int32_t expected;  // 0 with the message
};

// An expected 0 marks an out-of-range index, so a real table entry of 0 could not be checked here.
// Each row gets fresh dialogs, so message counts do not carry over from one row to the next.
void expectLookups(const std::vector<LookupRow>& rows, int32_t (*lookUp)(int16_t, Dialogs&)) {
    for (const LookupRow& row : rows) {
        SCOPED_TRACE(row.index);
        FakeDialogs dialogs;
        EXPECT_EQ(lookUp(row.index, dialogs), row.expected);
        if (row.expected != 0) {
            EXPECT_TRUE(dialogs.messages.empty());
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Error in the frequency");
        EXPECT_EQ(dialogs.messages[0].caption, "Ulvex Converter");
        EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    }
}

TEST(FrequencyFromIndex, NineFrequenciesThenTheMessage) {
    // Indices 0 to 8 are in range; 9, -1 and both int16 extremes fall outside.
    expectLookups({{0, 8000},
                   {1, 11025},
                   {2, 12000},
                   {3, 16000},
                   {4, 22050},
                   {5, 24000},
                   {6, 32000},
                   {7, 44100},
                   {8, 48000},
                   {9, 0},
                   {-1, 0},
                   {32767, 0},
                   {-32768, 0}},
                  frequencyFromIndex);
}

TEST(BitrateFromIndex, FifteenBitratesThenTheFrequencyMessage) {
    // The capture-less lambda converts to the function pointer that expectLookups takes. Indices 0
    // to 14 are in range; 15 and -1 are not.
    expectLookups({{0, 8},
                   {1, 16},
                   {2, 24},
                   {3, 32},
                   {4, 48},
                   {5, 56},
                   {6, 64},
                   {7, 96},
                   {8, 112},
                   {9, 128},
                   {10, 160},
                   {11, 192},
                   {12, 224},
                   {13, 256},
                   {14, 320},
                   {15, 0},
                   {-1, 0}},
                  [](int16_t index, Dialogs& dialogs) -> int32_t { return bitrateFromIndex(index, dialogs); });
}

}  // namespace
}  // namespace ulvex
