#pragma once

#include "codec_fixtures.h"
#include "lame_mp3_format.h"
#include "split_encoder.h"
#include "split_progress.h"
#include "tag_text.h"

#include <string>

namespace ulvex::fixtures {

// Short segments, so that a few seconds of audio have several joints.
constexpr double kShortSegmentSeconds = 0.5;

// encodeSplit into a new file mp3, its scratch files in the same folder; with the progress given, or
// one of its own.
segments::SplitEncodeResult encodeSplitFile(const std::string& wav, const std::string& mp3,
                                            const LameMp3Format::Settings& settings, int threads,
                                            double segmentSeconds = kShortSegmentSeconds, const tags::TagMap& tags = {},
                                            segments::SplitProgress* progress = nullptr);

// What a gapless decoder makes of an MP3: "ffmpeg" or "mpg123", through a WAV in scratch.
Pcm decodeWith(const std::string& tool, const std::string& mp3, const std::string& scratchWav);

// A pink noise that is the same on every run.
void makePinkNoise(const std::string& wav, int rate, int channels, double seconds);

}  // namespace ulvex::fixtures
