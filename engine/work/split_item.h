#pragma once

#include "conversion_error.h"
#include "conversion_steps.h"
#include "item_job.h"
#include "item_work.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::work {

// A long item converted in segments, on its worker and the idle workers it borrows, and joined into
// the output: as convertItem, with the same failures. Nothing when the item is not cut, and the usual
// conversion takes it: a short item, a source the segments cannot read, and an MPEG item when no
// worker is idle (its split decode gives the library's bytes, so only the time differs). A WAV item
// is cut by its length alone, however many workers help: the joined MP3 differs from a whole encode.
std::optional<std::vector<ConversionError>> convertSplit(
    ItemKind kind, const std::string& source, const std::string& output, const std::string& target,
    const ItemSettings& settings, ItemProgress& progress,
    const std::function<void(const WavBlockCopy::Block&)>& onBlock);

}  // namespace ulvex::work
