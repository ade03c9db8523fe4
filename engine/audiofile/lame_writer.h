#pragma once

#include "audio_file.h"
#include "lame_encoder.h"
#include "lame_mp3_format.h"
#include "tag_text.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ulvex {

// A write of `what` (an MP3 file, named) that failed with errno `error`. Lack of room is told apart:
// the batch may try such an item again once others' files are gone.
AudioError mp3WriteFailure(int error, const std::string& what);

// An MP3 file written by LAME. The encoder starts with the first samples, when both the format
// and the input format are known, and puts the text fields first as an ID3v2 tag; closing writes the
// LAME/Xing info frame at the start of the audio, behind the tag.
class LameWriter {
public:
    LameWriter() = default;
    ~LameWriter();
    LameWriter(const LameWriter&) = delete;
    LameWriter& operator=(const LameWriter&) = delete;

    // Creates or replaces the file; throws AudioError, naming the file as `shownName` (the path
    // when empty).
    void open(const std::string& path, const LameMp3Format::Settings& settings, const std::string& shownName = {});
    void setInput(int32_t rate, int32_t channels);
    // Text fields by RIFF INFO id for the file open; they are written when the encoder starts.
    void setTags(const tags::TagMap& fields);
    void write(const std::vector<float>& samples);
    // Flushes the encoder and finishes the file; harmless when nothing is open. Throws when the
    // file could not be completed.
    void close();

    bool isOpen() const { return file_ != nullptr; }
    // The format written, or that would be written for the settings and the input format.
    std::string describe(const LameMp3Format::Settings& settings) const;

private:
    void start();
    void put(const std::vector<unsigned char>& bytes);
    [[noreturn]] void failWrite();
    AudioError writeFailure(int error) const;

    std::FILE* file_ = nullptr;
    std::string path_;  // as the messages name it
    LameMp3Format::Settings settings_;
    std::unique_ptr<LameEncoder> encoder_;
    int32_t inputRate_ = 0;
    int32_t inputChannels_ = 0;
    tags::TagMap tags_;
    long tagBytes_ = 0;  // the ID3v2 tag in front of the audio
    std::vector<unsigned char> mp3_;
};

}  // namespace ulvex
