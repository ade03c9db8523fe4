#include "run_conversions.h"

#include "item_conversion.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ulvex::cli {

namespace {

using Step = PlannedItem::Step;

struct Slot {
    enum State { waiting, running, done };
    State state = waiting;  // under the run's mutex
    std::atomic<float> progress{0.0f};
    ItemResult result;
};

}  // namespace

bool runConversions(const std::vector<PlannedItem>& items, int jobs, RunReport& report, const std::atomic<int>& stop) {
    std::vector<Slot> slots(items.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> cancel{false};
    size_t next = 0;  // under the mutex

    // Items are taken in plan order, so at most `jobs` temporaries exist at any time.
    const auto work = [&] {
        for (;;) {
            size_t i = 0;
            {
                const std::lock_guard lock(mutex);
                while (next < items.size() && items[next].step != Step::convert) slots[next++].state = Slot::done;
                if (next == items.size() || cancel) return;
                i = next++;
                slots[i].state = Slot::running;
            }
            ItemResult result = convertItem(items[i], cancel, slots[i].progress);
            {
                const std::lock_guard lock(mutex);
                slots[i].result = std::move(result);
                slots[i].state = Slot::done;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) workers.emplace_back(work);

    size_t reported = 0;
    std::unique_lock lock(mutex);
    while (reported < items.size()) {
        if (stop) {
            cancel = true;
            break;
        }
        // Lines go out in plan order, whichever item finished first.
        while (reported < items.size() &&
               (items[reported].step != Step::convert || slots[reported].state == Slot::done)) {
            const PlannedItem& item = items[reported];
            const Slot& slot = slots[reported];
            if (item.step != Step::convert)
                report.itemDone(item, item.step, item.reason);
            else
                report.itemDone(item, slot.result.converted ? Step::convert : Step::failed, slot.result.reason);
            ++reported;
        }
        std::vector<std::pair<std::string, float>> running;
        for (size_t i = reported; i < items.size(); ++i)
            if (slots[i].state == Slot::running) running.emplace_back(items[i].source, slots[i].progress.load());
        report.showProgress(running);
        // The bar moves while items run; a finished item wakes the loop at once.
        changed.wait_for(lock, std::chrono::milliseconds(200));
    }
    lock.unlock();
    for (std::thread& worker : workers) worker.join();
    return !cancel;
}

}  // namespace ulvex::cli
