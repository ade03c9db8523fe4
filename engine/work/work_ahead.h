#pragma once

#include "item_work.h"

#include <functional>
#include <memory>
#include <string>

namespace ulvex {

// Converts items of the batch on worker threads, ahead of the driver's walk through the list.
class WorkAhead {
public:
    virtual ~WorkAhead() = default;
    // How many items after the one being shown may be worked on; 0 is no work ahead.
    virtual int itemsAhead() const = 0;
    // Starts converting an item into a temporary output; `first` puts it before the rest waiting.
    // On the worker's thread, `finished` is called when the work ends and `blockWritten` after each
    // WAV block.
    virtual std::shared_ptr<work::ItemWork> start(work::ItemKind kind, const std::string& source,
                                                  const std::string& target, const work::ItemSettings& settings,
                                                  bool first, std::function<void()> finished,
                                                  std::function<void()> blockWritten = {}) = 0;
};

// A pool of `workers` threads (as many items ahead; one worker works on the item shown only; 0 takes
// ULVEX_JOBS or the number of cores). Jobs still running when it is destroyed are cancelled and
// waited for.
std::unique_ptr<WorkAhead> pooledWorkAhead(int workers);

}  // namespace ulvex
