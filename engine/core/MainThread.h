#pragma once
// The "run on the main thread" queue. Any thread may post; the director drains the
// queue once per frame on the main thread, so every completion, report and callback
// of the game runs there. Work posted while draining runs in the next drain.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& shared();
    void post(std::function<void()> work);
    // Runs everything posted before this call, in posting order. Returns how many ran.
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> work_;
};

}  // namespace engine
