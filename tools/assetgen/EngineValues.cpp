/*
 * Hands every caller the same mutex, created on first use; the language makes that creation happen
 * once even when threads arrive together.
 */
#include "tools/assetgen/EngineValues.h"

namespace assetgen {

std::mutex& engineValuesMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace assetgen
