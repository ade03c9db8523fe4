/*
 * Copies a group of movie option variables to or from the settings through one static table. Each
 * entry's variant holds a pointer to a settings member, and std::visit picks the text conversion
 * by that member's type.
 */
#include "option_variables.h"

#include "overloaded.h"
#include "text_values.h"

namespace ulvex {

const std::array<OptionVariable, 10>& optionVariables() {
    using S = ConversionSettings;
    using V = MovieVariables;
    // Built once on the first call; both readOptions and writeOptions walk this same array in its
    // order.
    static const std::array<OptionVariable, 10> table{{
        {V::wavAsOriginal, OptionGroup::wav, &S::wavDecodeToCD, true},
        {V::wavNormalize, OptionGroup::wav, &S::wavNormalize},
        {V::wavNormalizeValue, OptionGroup::wav, &S::wavNormalizeValue},
        {V::mp3Preset, OptionGroup::mp3, &S::mp3PresetType},
        {V::mp3Sampling, OptionGroup::mp3, &S::mp3SamplingFreq},
        {V::mp3ChannelMode, OptionGroup::mp3, &S::mp3ChannelMode},
        {V::mp3EncoderQuality, OptionGroup::mp3, &S::mp3Encoderquality},
        {V::mp3CurrentBitrate, OptionGroup::mp3, &S::mp3BitRateQuality},
        {V::mainToSameFolder, OptionGroup::main, &S::mainDecodeInSameFolder},
        // Only the command "browse" changes the output folder.
        {V::mainOutPath, OptionGroup::main, &S::mainDecodePath, false, false},
    }};
    return table;
}

void readOptions(MovieHost& movie, OptionGroup group, ConversionSettings& settings) {
    for (const OptionVariable& option : optionVariables()) {
        // Entries with readBack false, such as the output folder, are written to the movie but
        // never read from it.
        if (option.group != group || !option.readBack) continue;
        const std::string text = movie.GetVariable(option.variable);
        std::visit(Overloaded{
                       [&](bool ConversionSettings::*field) {
                           // For a negated entry the movie's value is flipped: the movie saying
                           // true for wavAsOriginal stores false in wavDecodeToCD.
                           if (const auto value = parseMovieBoolean(text))
                               settings.*field = option.negated ? !*value : *value;
                       },
                       [&](int16_t ConversionSettings::*field) {
                           // Text that does not parse as an integer leaves the field unchanged
                           // rather than zeroing it.
                           if (const auto value = parseMovieInteger(text)) settings.*field = *value;
                       },
                       [&](std::string ConversionSettings::*field) { settings.*field = text; },
                   },
                   option.field);
    }
}

void writeOptions(MovieHost& movie, OptionGroup group, const ConversionSettings& settings) {
    for (const OptionVariable& option : optionVariables()) {
        if (option.group != group) continue;
        // negated != field flips the flag only for negated entries: a negated field that is true
        // is written as false, a plain one as true.
        const std::string text = std::visit(
            Overloaded{
                [&](bool ConversionSettings::*field) { return booleanText(option.negated != settings.*field); },
                [&](int16_t ConversionSettings::*field) { return std::to_string(settings.*field); },
                [&](std::string ConversionSettings::*field) { return settings.*field; },
            },
            option.field);
        // Every entry of the group is written, including those readBack skips.
        movie.SetVariable(option.variable, text);
    }
}

}  // namespace ulvex
