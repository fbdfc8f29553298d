/*
 * Collects work from different threads under a mutex and runs it in batches on whichever thread
 * calls drain.
 */
#include "engine/core/MainThread.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list lets the work run unlocked, so it can post again without deadlock.
        batch.swap(work_);
    }
    for (auto& work : batch) work();
    return batch.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

}  // namespace engine
