#include "item_conversion.h"

namespace ulvex::cli {

// Placeholder until the background conversion job is there to call.
ItemResult convertItem(const PlannedItem&, const std::atomic<bool>&, std::atomic<float>&) {
    return {false, "not yet"};
}

}  // namespace ulvex::cli
