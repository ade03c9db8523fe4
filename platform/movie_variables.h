#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ulvex {

// One of the movie's variables. Only MovieVariables makes them, so a path that is not declared
// there cannot be passed where a MovieVariable is asked for: a mistyped name does not compile.
class MovieVariable {
public:
    constexpr std::string_view path() const { return path_; }
    std::string text() const { return std::string(path_); }
    friend constexpr bool operator==(MovieVariable a, MovieVariable b) { return a.path_ == b.path_; }

private:
    friend struct MovieVariables;
    constexpr explicit MovieVariable(std::string_view path) : path_(path) {}
    std::string_view path_;
};

// Every variable of the movie contract, in its order (and the batch summary the finished page shows) (the movie's own
// table, in mp3towav.qml, lists the same paths). R: the program reads it; W: the program writes it. These paths are the
// interface to any movie: never rename them.
struct MovieVariables {
    // The options, each mapped to one settings field (ui/option_variables.cpp).
    static constexpr MovieVariable wavAsOriginal{"_root.wavAsOriginal"};          // R, W: !wavDecodeToCD
    static constexpr MovieVariable wavNormalize{"_root.wavNormalize"};            // R, W
    static constexpr MovieVariable wavNormalizeValue{"_root.wavNormalizeValue"};  // R, W
    static constexpr MovieVariable mp3Preset{"_root.mp3Preset"};                  // R, W: mp3PresetType
    static constexpr MovieVariable mp3Sampling{"_root.mp3Sampling"};              // R, W: table index
    static constexpr MovieVariable mp3ChannelMode{"_root.mp3ChannelMode"};        // R, W
    static constexpr MovieVariable mp3EncoderQuality{"_root.mp3EncoderQuality"};  // R, W
    static constexpr MovieVariable mp3CurrentBitrate{"_root.mp3CurrentBitrate"};  // R, W: table index
    static constexpr MovieVariable mainToSameFolder{"_root.mainToSameFolder"};    // R, W
    static constexpr MovieVariable mainOutPath{"_root.mainOutPath"};              // W: mainDecodePath
    // What the program shows.
    static constexpr MovieVariable browseText{"_root.global_mc.mainOptions_mc.browse.browseText"};  // W
    static constexpr MovieVariable mp3PresetText{"_root.mp3PresetText"};  // W: the writer's format text
    static constexpr MovieVariable mp3presettype{"_root.global_mc.mp3Options.manualsettings.mp3presettype"};    // W
    static constexpr MovieVariable bitratecounter{"_root.global_mc.mp3Options.manualsettings.bitratecounter"};  // W
    static constexpr MovieVariable aboutText{"_root.global_mc.aboutText"};  // W: the version line
    // The file list.
    static constexpr MovieVariable fileString{"_root.global_mc.fileString"};        // W: the paths joined by "|"
    static constexpr MovieVariable newListUpdate{"_root.global_mc.newListUpdate"};  // W: their count, after
    static constexpr MovieVariable clearList{"_root.global_mc.clearList"};          // W: "true"
    static constexpr MovieVariable currItem{"_root.currItem"};                      // R: the 0-based selected position
    // The batch.
    static constexpr MovieVariable conversionComplete{"_root.conversionComplete"};  // W: "true"
    static constexpr MovieVariable conversionSummary{
        "_root.conversionSummary"};  // W: "written=N;kept=N;failed=N;folder=PATH", before the above
    static constexpr MovieVariable overallProgress{
        "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale"};  // W: 100 - batch percent
    static constexpr MovieVariable currentProgress{
        "_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale"};         // W: 100 - file percent
    static constexpr MovieVariable source{"_root.global_mc.conversion_mc.source"};  // W: the current source
    static constexpr MovieVariable dest{"_root.global_mc.conversion_mc.dest"};      // W: its output path

    // All of the above, for the test that holds them against the movie's own table.
    static constexpr std::array all{
        wavAsOriginal,     wavNormalize,      wavNormalizeValue, mp3Preset,        mp3Sampling,
        mp3ChannelMode,    mp3EncoderQuality, mp3CurrentBitrate, mainToSameFolder, mainOutPath,
        browseText,        mp3PresetText,     mp3presettype,     bitratecounter,   aboutText,
        fileString,        newListUpdate,     clearList,         currItem,         conversionComplete,
        conversionSummary, overallProgress,   currentProgress,   source,           dest};
};

}  // namespace ulvex
