#pragma once

#include "conversion_settings.h"
#include "item_work.h"
#include "lame_mp3_format.h"

namespace ulvex::work {

// The MP3 encoder's settings for the saved settings: a preset, or the manual rate, bitrate and
// channels the tables' indices name. An index outside its table or a preset that does not exist
// leaves that part to LAME's defaults, as a fresh writer would. Pure: the window and ulvex-convert
// both take their format from here.
LameMp3Format::Settings mp3EncoderSettings(const ConversionSettings& settings);

// Everything of the saved settings that shapes an output's bytes.
ItemSettings itemSettings(const ConversionSettings& settings);

}  // namespace ulvex::work
