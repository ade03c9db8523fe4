#include "mpeg_reader.h"

#include "id3_tags.h"
#include "pellux.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace pellux {

namespace {

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

constexpr size_t kReadAhead = 1 << 16;

ssize_t readFile(MpegReader::Input& input, void* buffer, size_t bytes) {
    for (;;) {
        const ssize_t got = ::pread(input.fd, buffer, bytes, input.position);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (!input.failed) input.error = errno;
        input.failed = true;
        return got;
    }
}

// A failure is remembered here: libmpg123 only stops reading, much as at the end of the file.
mpg123_ssize_t readInput(void* handle, void* buffer, size_t bytes) {
    auto* input = static_cast<MpegReader::Input*>(handle);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < bytes) {
        const size_t held = input->buffer.size() - input->used;
        if (held > 0) {
            const size_t take = std::min(held, bytes - done);
            std::memcpy(out + done, input->buffer.data() + input->used, take);
            input->used += take;
            input->position += static_cast<off_t>(take);
            done += take;
            continue;
        }
        if (bytes - done >= kReadAhead) {
            const ssize_t got = readFile(*input, out + done, bytes - done);
            if (got <= 0) return done > 0 ? static_cast<mpg123_ssize_t>(done) : got;
            input->position += got;
            done += static_cast<size_t>(got);
            continue;
        }
        input->buffer.resize(kReadAhead);
        const ssize_t got = readFile(*input, input->buffer.data(), kReadAhead);
        input->buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        input->bufferAt = input->position;
        input->used = 0;
        if (got <= 0) return done > 0 ? static_cast<mpg123_ssize_t>(done) : got;
    }
    return static_cast<mpg123_ssize_t>(done);
}

off_t seekInput(void* handle, off_t offset, int whence) {
    auto* input = static_cast<MpegReader::Input*>(handle);
    off_t target = offset;
    if (whence == SEEK_SET) {
        target = input->start + offset;
    } else if (whence == SEEK_CUR) {
        target = input->position + offset;
    } else {
        struct stat info {};
        if (fstat(input->fd, &info) != 0) return -1;
        target = info.st_size + offset;
    }
    if (target < input->start) {
        errno = EINVAL;
        return -1;
    }
    // A seek within what was read ahead keeps it.
    if (target >= input->bufferAt && target <= input->bufferAt + static_cast<off_t>(input->buffer.size())) {
        input->used = static_cast<size_t>(target - input->bufferAt);
    } else {
        input->buffer.clear();
        input->used = 0;
    }
    input->position = target;
    return target - input->start;
}

// Where the audio is to be looked for. An ID3v2 tag at the front whose stated size runs past the
// end of the file is damaged, and libmpg123 would skip the whole file as tag: then reading starts
// behind the tag's header, and the tag's bytes are searched for the audio like any junk.
off_t audioSearchStart(int fd, off_t fileSize) {
    constexpr size_t kHeaderBytes = 10;
    std::array<unsigned char, kHeaderBytes> header{};
    if (pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
        std::memcmp(header.data(), "ID3", 3) != 0)
        return 0;
    const off_t size =
        (header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 | (header[8] & 0x7F) << 7 | (header[9] & 0x7F);
    const off_t footer = (header[5] & 0x10) ? kHeaderBytes : 0;
    return static_cast<off_t>(kHeaderBytes) + size + footer > fileSize ? static_cast<off_t>(kHeaderBytes) : 0;
}

}  // namespace

MpegReader::~MpegReader() {
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
    if (input_.fd >= 0) ::close(input_.fd);
}

int32_t MpegReader::open(const std::string& path) {
    initLibraryOnce();
    input_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (input_.fd < 0 || fstat(input_.fd, &info) != 0 || !S_ISREG(info.st_mode)) return PELLUX_SOURCE_UNREADABLE;
    input_.start = audioSearchStart(input_.fd, info.st_size);
    fileSize_ = info.st_size - input_.start;

    handle_ = mpg123_new(nullptr, nullptr);
    if (!handle_) return PELLUX_SOURCE_UNREADABLE;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Behind a damaged tag the audio may lie further than libmpg123's usual search reaches.
    if (input_.start > 0) mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0.0);
    // Float output at every rate, so that gain, peak and clipping see the decoder's full precision.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (seekInput(&input_, 0, SEEK_SET) != 0 ||
        mpg123_replace_reader_handle(handle_, readInput, seekInput, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, &input_) != MPG123_OK)
        return PELLUX_SOURCE_UNREADABLE;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK)
        return input_.failed ? readFailure() : PELLUX_NOT_MPEG;
    // The WAV has one format: a later frame that announces another one is converted to this one.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate_, channels_, MPG123_ENC_FLOAT_32);

    const off_t length = mpg123_length(handle_);
    totalFrames_ = length > 0 ? length : 0;
    return PELLUX_OK;
}

int64_t MpegReader::scanLength() {
    if (mpg123_scan(handle_) != MPG123_OK) return -1;
    const off_t length = mpg123_length(handle_);
    if (length > 0) totalFrames_ = length;
    return length >= 0 ? length : -1;
}

long MpegReader::samplesPerFrame() const {
    return static_cast<long>(mpg123_spf(handle_));
}

MpegReader::FrameIndex MpegReader::frameIndex() const {
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    if (mpg123_index(handle_, &offsets, &step, &fill) != MPG123_OK || !offsets) return {};
    return {std::vector<off_t>(offsets, offsets + fill), step};
}

void MpegReader::useFrameIndex(const FrameIndex& index) {
    if (index.offsets.empty()) return;
    std::vector<off_t> offsets = index.offsets;
    mpg123_set_index(handle_, offsets.data(), index.step, offsets.size());
}

bool MpegReader::seek(int64_t sample, int ringOffset) {
    // libmpg123 decodes frames before the one sought, from a fresh decoder: for layer III enough of
    // them to hold the largest bit reservoir (511 bytes: five frames at MPEG-1's smallest bitrate)
    // and the overlap; for layers I and II it takes two at most.
    mpg123_frameinfo info{};
    if (mpg123_info(handle_, &info) != MPG123_OK) return false;
    const long priming = info.layer == 3 ? 8 : 2;
    mpg123_param(handle_, MPG123_PREFRAMES, priming, 0.0);
    // The synthesis ring buffer and the hybrid overlap turn with every frame and come round within
    // eight: the first frame decoded must stand where a decode from the start has the same turn, or
    // the floats differ in their last bits. Where that is depends on what the decoder met before the
    // first audio frame (an info frame, say): the caller finds the offset (ringOffset).
    constexpr off_t kRingFrames = 8;
    const off_t samplesPerFrame = mpg123_spf(handle_);
    if (samplesPerFrame <= 0) return false;
    off_t frame = static_cast<off_t>(sample) / samplesPerFrame - 1;
    frame -= ((frame - priming - ringOffset) % kRingFrames + kRingFrames) % kRingFrames;
    if (frame < priming || mpg123_seek_frame(handle_, frame, SEEK_SET) < 0) {
        if (mpg123_seek(handle_, 0, SEEK_SET) != 0) return false;
    }
    // On to the sample itself.
    std::vector<float> dropped(4096 * static_cast<size_t>(channels_));
    for (off_t at = mpg123_tell(handle_); at < static_cast<off_t>(sample);) {
        const auto wanted = std::min<off_t>(static_cast<off_t>(sample) - at, 4096);
        const size_t got = read(dropped.data(), static_cast<size_t>(wanted));
        if (got == 0) return false;
        at += static_cast<off_t>(got);
    }
    framesRead_ = sample;
    return mpg123_tell(handle_) == static_cast<off_t>(sample);
}

int MpegReader::ringOffsetAt(const std::string& path, const FrameIndex& index, int64_t sample) {
    constexpr int64_t kCompared = 4608;  // samples per channel: four frames
    if (sample < kCompared) return -1;
    std::vector<float> expected;
    std::vector<float> block;
    {
        MpegReader reader;
        if (reader.open(path) != PELLUX_OK) return -1;
        const auto channels = static_cast<size_t>(reader.channels());
        block.resize(4096 * channels);
        for (int64_t at = 0; at < sample;) {
            const size_t got = reader.read(block.data(), static_cast<size_t>(std::min<int64_t>(sample - at, 4096)));
            if (got == 0) return -1;
            if (at + static_cast<int64_t>(got) > sample - kCompared) {
                const auto skip = static_cast<size_t>(std::max<int64_t>(sample - kCompared - at, 0));
                expected.insert(expected.end(), block.begin() + static_cast<std::ptrdiff_t>(skip * channels),
                                block.begin() + static_cast<std::ptrdiff_t>(got * channels));
            }
            at += static_cast<int64_t>(got);
        }
    }
    for (int offset = 0; offset < 8; ++offset) {
        MpegReader reader;
        if (reader.open(path) != PELLUX_OK) return -1;
        reader.useFrameIndex(index);
        if (!reader.seek(sample - kCompared, offset)) continue;
        std::vector<float> got(expected.size());
        size_t filled = 0;
        const auto channels = static_cast<size_t>(reader.channels());
        while (filled < got.size()) {
            const size_t frames = reader.read(got.data() + filled, (got.size() - filled) / channels);
            if (frames == 0) break;
            filled += frames * channels;
        }
        if (filled == got.size() && std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)) == 0)
            return offset;
    }
    return -1;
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

double MpegReader::longestSeconds() const {
    constexpr double kLowestBitrate = 8000.0;
    if (totalFrames_ > 0 && rate_ > 0) return static_cast<double>(totalFrames_) / static_cast<double>(rate_);
    return static_cast<double>(fileSize_) * 8.0 / kLowestBitrate;
}

ulvex::tags::TagMap MpegReader::infoTags() const {
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (!handle_ || mpg123_id3(handle_, &v1, &v2) != MPG123_OK) return {};
    return infoTagsOf(v1, v2);
}

}  // namespace pellux
