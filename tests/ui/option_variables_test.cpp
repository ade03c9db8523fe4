// The option table walked both ways: what the window writes to the movie it reads back.
#include "option_variables.h"
#include "fake_movie_host.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace ulvex::testing {
namespace {

// Only the declared names reach the movie: no text becomes a variable on the way.
static_assert(!std::is_constructible_v<MovieVariable, const char*>);
// A std::string is refused just as a string literal is, so building a variable name at run time
// does not compile.
static_assert(!std::is_constructible_v<MovieVariable, std::string>);
static_assert(!std::is_convertible_v<const char*, MovieVariable>);

// Together the three groups must cover every entry of optionVariables(), which the first test
// checks by counting writes.
constexpr OptionGroup kGroups[] = {OptionGroup::wav, OptionGroup::mp3, OptionGroup::main};

// Each field is moved off the defaults the second test shows (wavDecodeToCD true,
// wavNormalizeValue 100, mp3PresetType 0), so a field lost on the way out or back does not compare
// equal by chance.
ConversionSettings unusual() {
    ConversionSettings s;
    s.mainDecodeInSameFolder = false;
    s.mainDecodePath = "/music/out";
    s.wavDecodeToCD = false;
    s.wavNormalize = true;
    s.wavNormalizeValue = 74;
    s.mp3PresetType = 3;
    s.mp3SamplingFreq = 2;
    s.mp3ChannelMode = 1;
    s.mp3Encoderquality = 5;
    s.mp3BitRateQuality = 11;
    return s;
}

TEST(OptionVariables, WhatIsWrittenReadsBackExceptTheOutputFolder) {
    FakeMovieHost movie;
    const ConversionSettings written = unusual();
    for (const OptionGroup group : kGroups) writeOptions(movie, group, written);
    // One write per table entry: a variable written twice or skipped by every group changes the
    // count.
    EXPECT_EQ(movie.writes.size(), optionVariables().size());
    EXPECT_EQ(movie.variables["_root.wavAsOriginal"], "True") << "the negation of wavDecodeToCD";

    ConversionSettings read;
    for (const OptionGroup group : kGroups) readOptions(movie, group, read);
    // Start from what was written and patch only the one field the read is not expected to carry
    // over.
    ConversionSettings expected = written;
    expected.mainDecodePath = ConversionSettings{}.mainDecodePath;  // only "browse" changes it
    EXPECT_EQ(read, expected);
}

TEST(OptionVariables, AGroupReadsOnlyItsOwnAndKeepsFieldsWhoseTextDoesNotConvert) {
    FakeMovieHost movie;
    // "1" converts to true, "loud" does not convert so the default 100 stays, wavAsOriginal has no
    // entry, and the MP3 entry is present but outside the group read.
    movie.variables = {{"_root.wavNormalize", "1"}, {"_root.wavNormalizeValue", "loud"}, {"_root.mp3Preset", "4"}};
    ConversionSettings settings;
    readOptions(movie, OptionGroup::wav, settings);
    EXPECT_TRUE(settings.wavNormalize);
    EXPECT_EQ(settings.wavNormalizeValue, 100);
    EXPECT_TRUE(settings.wavDecodeToCD) << "an empty text converts to nothing";
    EXPECT_EQ(settings.mp3PresetType, 0) << "the MP3 group was not read";
    // The group asks for its three names only, in table order.
    EXPECT_EQ(movie.reads,
              (std::vector<std::string>{"_root.wavAsOriginal", "_root.wavNormalize", "_root.wavNormalizeValue"}));
}

}  // namespace
}  // namespace ulvex::testing
