#include "progress_math.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace ulvex {
namespace {

// The C library's locale switched for one scope, as QApplication switches it to the user's.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
        set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    bool set() const { return set_; }

private:
    std::string old_;
    bool set_ = false;
};

TEST(DecimalTextTest, FifteenSignificantDigitsWithoutTrailingZerosOrExponentInEveryLocale) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {100.0, "100"},
        {50.0, "50"},
        {0.0, "0"},
        {100.0 - 100.0 / 3.0, "66.6666666666667"},
        {100.0 - 200.0 / 3.0, "33.3333333333333"},
        {12.5, "12.5"},
        {100.0 / 32767.0, "0.00305185094759972"},
        {1.0 / 32767.0, "0.0000305185094759972"},
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        const ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.set()) << locale << " is missing: scripts/setup generates it";
        for (const auto& row : rows) EXPECT_EQ(decimalText(row.value), row.text) << row.value << " in " << locale;
    }
}

TEST(PercentFromDoneTest, RoundsHalvesToEvenWithinZeroToHundred) {
    const struct {
        float done;
        int16_t percent;
    } rows[] = {
        {0.0f, 0},   {0.125f, 12}, {0.375f, 38},
        {0.5f, 50},  {0.994f, 99}, {1.0f, 100},
        {1.5f, 100}, {-0.25f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) EXPECT_EQ(percentFromDone(row.done), row.percent) << row.done;
}

TEST(OverallPercentTest, ThreeItemsAndListsThatShrank) {
    EXPECT_DOUBLE_EQ(overallPercent(1, 3, 0), 0.0);
    EXPECT_DOUBLE_EQ(overallPercent(2, 3, 50), 50.0);
    EXPECT_DOUBLE_EQ(overallPercent(3, 3, 100), 100.0);
    // Every item of every list length ends at exactly 100, so the bar text ends at "0".
    for (int32_t count = 1; count <= 32767; count += 97) EXPECT_EQ(overallPercent(count, count, 100), 100.0);
    // A list that lost items still counts the one being converted; an empty one divides by nothing.
    EXPECT_DOUBLE_EQ(overallPercent(2, 0, 50), 75.0);
    EXPECT_DOUBLE_EQ(overallPercent(1, 0, 100), 100.0);
    EXPECT_DOUBLE_EQ(overallPercent(32768, 32767, 0), 100.0 * 32767 / 32768);
}

TEST(PercentOfElementsTest, RoundsHalvesToEvenAndTreatsNothingAnnouncedAsDone) {
    EXPECT_EQ(percentOfElements(1, 8), 12);
    EXPECT_EQ(percentOfElements(3, 8), 38);
    EXPECT_EQ(percentOfElements(8, 8), 100);
    EXPECT_EQ(percentOfElements(0, 0), 100);
}

}  // namespace
}  // namespace ulvex
