/*
 * Threads claim jobs by raising one shared atomic counter, so each index is run once, in no fixed
 * order of completion, and the call returns after all have been joined.
 */
#include "tools/assetgen/JobPool.h"

#include <atomic>
#include <thread>

#include "engine/core/Log.h"

namespace assetgen {

bool JobPool::runAll(const std::vector<Job>& jobs) const {
    std::atomic<size_t> next{0};
    std::atomic<bool> allOk{true};
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].run()) {
                engine::log("JobPool::runAll failed: %s", jobs[i].name.c_str());
                allOk = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: with threads_ at 4, three are started.
    for (unsigned t = 1; t < threads_; ++t) pool.emplace_back(worker);
    worker();
    for (auto& thread : pool) thread.join();
    return allOk;
}

}  // namespace assetgen
