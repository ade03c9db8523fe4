/*
 * Holds the two lookup tables behind the MP3 options and turns a stored index into its value. Both
 * public lookups share one bounds-checked template, and the spans hand out the whole tables in
 * index order.
 */
#include "index_tables.h"
#include "settings_persistence.h"

#include "product_names.h"

#include <array>

namespace ulvex {

namespace {

constexpr std::array<int32_t, 9> kFrequencies{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
// Neither 40 nor 80 kbit/s is among them.
constexpr std::array<int16_t, 15> kBitrates{8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};

// The bitrate lookup shows the same text as the frequency lookup.
template <typename Value, size_t size>
Value lookUp(const std::array<Value, size>& table, int16_t index, Dialogs& dialogs) {
    // Both ends are checked before the size_t cast, so an index such as -1 reaches the message
    // instead of wrapping to a huge position. Frequency index 7, for example, gives 44100.
    if (index >= 0 && static_cast<size_t>(index) < table.size()) return table[static_cast<size_t>(index)];
    dialogs.messageBox("Error in the frequency", applicationTitle, MessageButtons::Ok, MessageIcon::None);
    return 0;
}

}  // namespace

std::span<const int32_t> frequencyTable() {
    return kFrequencies;
}

std::span<const int16_t> bitrateTable() {
    return kBitrates;
}

int32_t frequencyFromIndex(int16_t index, Dialogs& dialogs) {
    return lookUp(kFrequencies, index, dialogs);
}

int16_t bitrateFromIndex(int16_t index, Dialogs& dialogs) {
    return lookUp(kBitrates, index, dialogs);
}

}  // namespace ulvex
