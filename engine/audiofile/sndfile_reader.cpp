#include "sndfile_reader.h"

#include "audio_error_numbers.h"
#include "audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace ulvex {

namespace {

// Beyond these a header is damaged rather than unusual.
constexpr int32_t kMaxRate = 768000;
constexpr int32_t kMaxChannels = 256;

// libsndfile's names for the INFO fields that travel into an MP3.
constexpr std::array<std::pair<int, const char*>, 8> kInfoStrings{{{SF_STR_TITLE, "INAM"},
                                                                   {SF_STR_ARTIST, "IART"},
                                                                   {SF_STR_ALBUM, "IPRD"},
                                                                   {SF_STR_DATE, "ICRD"},
                                                                   {SF_STR_TRACKNUMBER, "ITRK"},
                                                                   {SF_STR_GENRE, "IGNR"},
                                                                   {SF_STR_COMMENT, "ICMT"},
                                                                   {SF_STR_COPYRIGHT, "ICOP"}}};
static_assert(kInfoStrings.size() == tags::kTagFields.size(), "every field that travels is read");

tags::TagMap tagsOf(SNDFILE* file) {
    tags::TagMap found;
    for (const auto& [type, id] : kInfoStrings)
        if (const char* raw = sf_get_string(file, type))
            if (std::string text = tags::cleanText(raw); !text.empty()) found.emplace(id, std::move(text));
    return found;
}

}  // namespace

void SndfileReader::open(const std::string& path) {
    close();
    SF_INFO info{};
    SNDFILE* file = guard_.open(path, info);
    if (!file) {
        guard_.release();
        const int number = sf_error(nullptr);
        status_ = -std::max(number, 1);
        throw AudioError(kAudioSourceUnreadable, "Cannot read the WAV file " + path + ": " + sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate) {
        sf_close(file);
        guard_.release();
        status_ = -kAudioSourceUnsupported;
        throw AudioError(kAudioSourceUnsupported,
                         "The WAV file " + path + " announces " + std::to_string(info.channels) + " channels at " +
                             std::to_string(info.samplerate) + " Hz, which cannot be converted.");
    }
    file_ = file;
    status_ = 0;
    // The count is 32-bit: a longer file is read as far as it can count.
    frames_ = static_cast<int32_t>(std::min<sf_count_t>(info.frames, std::numeric_limits<int32_t>::max()));
    channels_ = info.channels;
    rate_ = info.samplerate;
    tags_ = tagsOf(file);
}

void SndfileReader::close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    guard_.release();
    frames_ = channels_ = rate_ = 0;
    tags_.clear();
}

std::vector<float> SndfileReader::read(int32_t count) {
    if (!file_) throw AudioError(kAudioNotOpen, "No WAV file is open for reading.");
    if (count < 0) throw AudioError(kAudioBadInput, "Cannot read " + std::to_string(count) + " samples.");
    // Whole frames only, at most count elements, and no room for more than the file still holds.
    const sf_count_t position = sf_seek(file_, 0, SEEK_CUR);
    const sf_count_t left = position >= 0 ? std::max<sf_count_t>(frames_ - position, 0) : count / channels_;
    const sf_count_t wanted = std::min<sf_count_t>(count / channels_, left);
    std::vector<float> samples(static_cast<size_t>(wanted * channels_));
    const sf_count_t got = sf_readf_float(file_, samples.data(), wanted);
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * channels_));
    return samples;
}

}  // namespace ulvex
