#pragma once
// A store call made and waited for, for cases that drive a store directly:
//   bool stored = awaitStore<bool>([&](auto done) { store.recordRun(..., done); });
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "server/TournamentStore.h"

namespace servertest {

template <class Result>
Result awaitStore(const std::function<void(quillserver::StoreAnswer<Result>)>& call) {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Result> result;
    call([&](Result got) {
        std::lock_guard lock(mutex);
        result = std::move(got);
        answered.notify_one();
    });
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return result.has_value(); });
    return std::move(*result);
}

}  // namespace servertest
