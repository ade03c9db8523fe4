#pragma once

#include "conversion_error.h"
#include "conversion_steps.h"
#include "lame_mp3_format.h"
#include "segment_plan.h"
#include "temporary_output.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::work {

// What an item is made into: an MPEG source decoded into a WAV, a WAV source encoded into an MP3.
enum class ItemKind { mpegToWav, wavToMp3 };

// Everything of the settings that shapes an output's bytes, copied when the work is ordered: the
// same snapshot gives the same file, on any thread, in any process.
struct ItemSettings {
    bool wavDecodeToCD = false;  // 44100 Hz stereo, else the source's rate and channels
    bool wavNormalize = false;   // scan the peak first and scale to wavNormalizeValue percent
    int32_t wavNormalizeValue = 100;
    LameMp3Format::Settings mp3;       // the MP3 writer's format
    segments::SegmentPolicy segments;  // where a long item is cut to be converted on several workers
    bool operator==(const ItemSettings&) const = default;
};

// The failure says the disk or the quota had no room for the output.
bool lacksSpace(const ConversionError& failure);

// One item's work as the one who ordered it sees it: watched and ended from that thread, never
// waited for.
class ItemWork {
public:
    virtual ~ItemWork() = default;

    virtual ItemKind kind() const = 0;
    virtual const std::string& source() const = 0;
    virtual const std::string& target() const = 0;
    virtual const ItemSettings& settings() const = 0;

    // Stops the work at its next block or poll; the temporary output is dropped.
    virtual void cancel() = 0;
    // A worker has taken it: from then on it may hold a temporary file.
    virtual bool started() const = 0;
    virtual bool finished() const = 0;
    // The finished share, 0 to 1; 1 only once the work has finished.
    virtual float done() const = 0;
    // WAV items: block `index` (0-based) once it has been written, else nothing.
    virtual std::optional<WavBlockCopy::Block> block(size_t index) const = 0;
    // Once finished: what to report at the item's turn, in order; none when the output is complete.
    virtual std::vector<ConversionError> failures() const = 0;
    // Once finished: it failed because the disk or the quota had no room for the output, which a
    // file of another item running at the same time may have taken.
    virtual bool lackedSpace() const = 0;
    // Once finished without failure: gives the output its final name; see TemporaryOutput::commit.
    // Throws std::system_error when the folder refuses.
    virtual TemporaryOutput::Commit commit(bool replace) = 0;
};

}  // namespace ulvex::work
