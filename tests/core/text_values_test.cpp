/*
 * Two pairs of parsers. Values from the settings store accept only the words true and false in any
 * case and plain decimal integers within sixteen bits. Values from the movie also take numbers as
 * booleans, where zero is false and any other value is true, and round decimal numbers to the
 * nearest integer.
 */
#include "text_values.h"

#include <gtest/gtest.h>

namespace ulvex {
namespace {

TEST(TextValues, BooleansFromTheStoreAreTheTwoWordsInAnyCase) {
    EXPECT_EQ(parseStoredBoolean("True"), true);
    EXPECT_EQ(parseStoredBoolean("fALSE"), false);
    EXPECT_EQ(parseStoredBoolean("1"), std::nullopt);
    EXPECT_EQ(parseStoredBoolean("Truee"), std::nullopt);
    EXPECT_EQ(parseStoredBoolean(""), std::nullopt);
}

// Any blank, sign-free fraction or trailing text is refused, and 32768 is one past the sixteen-bit
// range.
TEST(TextValues, IntegersFromTheStoreArePlainDecimalsInSixteenBits) {
    EXPECT_EQ(parseStoredInteger("14"), 14);
    EXPECT_EQ(parseStoredInteger("-1"), -1);
    EXPECT_EQ(parseStoredInteger("32767"), 32767);
    EXPECT_EQ(parseStoredInteger("32768"), std::nullopt);
    EXPECT_EQ(parseStoredInteger(" 5"), std::nullopt);
    EXPECT_EQ(parseStoredInteger("5x"), std::nullopt);
    EXPECT_EQ(parseStoredInteger("1.5"), std::nullopt);
    EXPECT_EQ(parseStoredInteger(""), std::nullopt);
}

TEST(TextValues, BooleansFromTheMovieAreWordsOrNumbers) {
    EXPECT_EQ(parseMovieBoolean("TRUE"), true);
    EXPECT_EQ(parseMovieBoolean("false"), false);
    EXPECT_EQ(parseMovieBoolean("0"), false);
    EXPECT_EQ(parseMovieBoolean("-2.5"), true);
    EXPECT_EQ(parseMovieBoolean("yes"), std::nullopt);
    EXPECT_EQ(parseMovieBoolean(""), std::nullopt);
}

TEST(TextValues, IntegersFromTheMovieRoundHalvesToEven) {
    const std::pair<const char*, std::optional<int16_t>> cases[] = {
        {"9", 9},
        {"0.5", 0},
        {"1.5", 2},
        {"2.5", 2},
        {"-2.5", -2},
        {"2.51", 3},
        {"+7", 7},
        {"32767.4", 32767},
        {"32767.5", std::nullopt},
        {"-32768", -32768},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseMovieInteger(text), expected) << text;
}

}  // namespace
}  // namespace ulvex
