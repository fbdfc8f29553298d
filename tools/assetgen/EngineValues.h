#pragma once
// The engine's values and its autorelease pool are not shared across threads; the
// tool's worker threads build and write property lists only while holding this lock.
#include <mutex>

namespace assetgen {

std::mutex& engineValuesMutex();

}  // namespace assetgen
