// Encodes one WAV file to a 320 kbit/s CBR MP3 through the audio-file library, in the converter's
// blocks of a second: for timing by hand. Usage: codec_bench_encode SOURCE TARGET
#include "lame_mp3_format.h"
#include "sndfile_lame_audio_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE TARGET\n", argv[0]);
        return 2;
    }
    try {
        ulvex::LameMp3Format format;
        format.SelectPreset(4);  // 320 kbit/s CBR
        ulvex::SndfileLameAudioFile reader;
        ulvex::SndfileLameAudioFile writer;
        writer.setMp3Format(&format);
        reader.OpenForReading(argv[1], 0, 1);
        writer.OpenForWriting(argv[2], 0);
        writer.SetInputFormat(reader.SampleRate(), reader.ChannelCount());
        for (;;) {
            const auto block = reader.ReadSamples(reader.SampleRate() * reader.ChannelCount());
            if (block.empty()) break;
            writer.WriteSamples(block);
        }
        reader.CloseAudio();
        writer.CloseAudio();
    } catch (const ulvex::AudioError& error) {
        std::fprintf(stderr, "encoding failed: %d %s\n", ulvex::shownNumber(error.error()), error.what());
        return 1;
    }
    return 0;
}
