#pragma once

#include "audio_file.h"
#include "codec_fixtures.h"
#include "decoder_library.h"
#include "pellux_mp3_decoder.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvex::fixtures {

// The WAV-to-MP3 steps as the converter takes them: read in blocks of a second, write each block.
inline void encode(AudioFile& reader, AudioFile& writer, const std::string& wav, const std::string& mp3) {
    reader.OpenForReading(wav, 0, 1);
    writer.OpenForWriting(mp3, 0);
    writer.SetInputFormat(reader.SampleRate(), reader.ChannelCount());
    for (;;) {
        const std::vector<float> block = reader.ReadSamples(reader.SampleRate() * reader.ChannelCount());
        if (block.empty()) break;
        writer.WriteSamples(block);
    }
    reader.CloseAudio();
    writer.CloseAudio();
}

// MP3 back to WAV through the converter's decoder; the result of CloseFile.
inline int32_t decode(const std::string& mp3, const std::string& wav, int32_t freq = 0, int32_t nch = 0) {
    PelluxMp3Decoder decoder(testing::pelluxLibrary);
    decoder.OpenFile(wav, freq, nch);
    decoder.Decode(mp3, 1.0f);
    EXPECT_TRUE(testing::waitUntil([&] { return decoder.GetDone() >= 1.0f; })) << mp3 << " did not decode";
    return decoder.CloseFile();
}

}  // namespace ulvex::fixtures
