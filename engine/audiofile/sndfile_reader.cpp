/*
 * Opens a WAV file through a MendedWavView, checks its announced channels and rate, and keeps the
 * frame count, the format and the cleaned INFO text fields for the AudioFile queries. read hands
 * out whole interleaved frames, counted against the header's frame count, and tells a failing or
 * shrinking file apart from a header that promised a little too much. The caller opens, then reads
 * or seeks, then closes, and open itself closes any file opened before.
 */
#include "sndfile_reader.h"

#include "audio_file.h"
#include "conversion_error.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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
// Ties this list to the fields that tags knows, so a field added there fails to compile until it
// is read here.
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
    SNDFILE* file = view_.open(path, info);
    if (!file) {
        view_.release();
        const int number = sf_error(nullptr);
        // The status is never 0 on failure: when sf_error reports no number, it becomes -1.
        status_ = -std::max(number, 1);
        throw AudioError(kAudioSourceUnreadable, "Cannot read the WAV file " + path + ": " + sf_strerror(nullptr));
    }
    // read divides by channels_, so a header with no channels must stop here.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate) {
        sf_close(file);
        view_.release();
        status_ = -kAudioSourceUnsupported;
        throw AudioError(kAudioSourceUnsupported,
                         "The WAV file " + path + " announces " + std::to_string(info.channels) + " channels at " +
                             std::to_string(info.samplerate) + " Hz, which cannot be converted.");
    }
    file_ = file;
    path_ = path;
    struct stat opened {};
    // Measured once, by path; the shrink test in read compares against it. It is 0 when stat
    // fails.
    openedSize_ = ::stat(path.c_str(), &opened) == 0 ? opened.st_size : 0;
    status_ = 0;
    frames_ = info.frames;
    framesRead_ = 0;
    channels_ = info.channels;
    rate_ = info.samplerate;
    tags_ = tagsOf(file);
}

void SndfileReader::close() {
    // status_ is left as it was, so OpenStatus still reports the last open.
    if (file_) sf_close(file_);
    file_ = nullptr;
    view_.release();
    frames_ = framesRead_ = 0;
    channels_ = rate_ = 0;
    path_.clear();
    tags_.clear();
}

void SndfileReader::seek(int64_t frame) {
    if (!file_) throw AudioError(kAudioNotOpen, "No WAV file is open for reading.");
    // frame may equal frames_, which places reading at the end.
    if (frame < 0 || frame > frames_ || sf_seek(file_, frame, SEEK_SET) != frame)
        throw AudioError(kAudioReadFailed, "Reading the WAV file " + path_ + " at frame " + std::to_string(frame) +
                                               " failed: " + sf_strerror(file_));
    framesRead_ = frame;
}

std::vector<float> SndfileReader::read(int32_t count) {
    if (!file_) throw AudioError(kAudioNotOpen, "No WAV file is open for reading.");
    if (count < 0) throw AudioError(kAudioBadInput, "Cannot read " + std::to_string(count) + " samples.");
    // Whole frames only, at most count elements, and no room for more than the file still holds.
    const sf_count_t wanted = std::min<sf_count_t>(count / channels_, frames_ - framesRead_);
    std::vector<float> samples(static_cast<size_t>(wanted * channels_));
    // Cleared so that an errno left by earlier calls is not reported as this read's.
    errno = 0;
    const sf_count_t got = std::max<sf_count_t>(sf_readf_float(file_, samples.data(), wanted), 0);
    const int systemError = view_.readError() != 0 ? view_.readError() : errno;
    samples.resize(static_cast<size_t>(got * channels_));
    framesRead_ += got;
    if (got < wanted) {
        // Short of what the header promised: a failing disk, or a file cut while it was read.
        if (view_.readError() != 0 || sf_error(file_) != SF_ERR_NO_ERROR)
            throw AudioError(kAudioReadFailed,
                             "Reading the WAV file " + path_ +
                                 " failed: " + (systemError != 0 ? std::strerror(systemError) : sf_strerror(file_)));
        // libsndfile may count a last partial block of a compressed format as whole: only a file
        // that is now shorter than it was is reported.
        struct stat now {};
        if (::stat(path_.c_str(), &now) != 0 || now.st_size < openedSize_)
            throw AudioError(kAudioReadFailed, "The WAV file " + path_ +
                                                   " became shorter while it was read: " + std::to_string(framesRead_) +
                                                   " of " + std::to_string(frames_) + " frames could be read.");
        // A short read with no error and no shrinking lowers the frame count to what was read. The
        // next read then returns none, and SampleCount matches.
        frames_ = framesRead_;
    }
    return samples;
}

}  // namespace ulvex
