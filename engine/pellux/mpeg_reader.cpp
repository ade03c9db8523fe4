#include "mpeg_reader.h"

#include "pellux.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace pellux {

namespace {

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

MpegReader::~MpegReader() {
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
    if (fd_ >= 0) ::close(fd_);
}

int32_t MpegReader::open(const std::string& path) {
    initLibraryOnce();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return PELLUX_SOURCE_UNREADABLE;
    fileSize_ = info.st_size;

    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) return PELLUX_SOURCE_UNREADABLE;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Float output at every rate, so that gain, peak and clipping see the decoder's full precision.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mpg123_open_fd(handle_, fd_) != MPG123_OK) return PELLUX_SOURCE_UNREADABLE;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK) return PELLUX_NOT_MPEG;
    // The WAV has one format: a later frame that announces another one is converted to this one.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate_, channels_, MPG123_ENC_FLOAT_32);

    const off_t length = mpg123_length(handle_);
    totalFrames_ = length > 0 ? length : 0;
    return PELLUX_OK;
}

size_t MpegReader::read(float* out, size_t maxFrames) {
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels_);
    size_t bytes = 0;
    int status = MPG123_OK;
    // MPG123_NEW_FORMAT only repeats the format set in open(): read on. Anything else but OK ends
    // the audio (MPG123_DONE, or an error that libmpg123 could not resync past).
    do {
        status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out), maxFrames * frameBytes, &bytes);
    } while (bytes == 0 && (status == MPG123_OK || status == MPG123_NEW_FORMAT));
    const size_t frames = bytes / frameBytes;
    framesRead_ += static_cast<int64_t>(frames);
    return frames;
}

double MpegReader::progress() const {
    if (totalFrames_ > 0) return std::min(1.0, static_cast<double>(framesRead_) / static_cast<double>(totalFrames_));
    if (fileSize_ <= 0) return 0.0;
    const off_t position = mpg123_tell_stream(handle_);
    return position > 0 ? std::min(1.0, static_cast<double>(position) / static_cast<double>(fileSize_)) : 0.0;
}

}  // namespace pellux
