// The property-list reader on any text: it never crashes, and whatever it reads
// writes back to a text that reads back the same (the registry and the settings store
// rely on that round trip).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::Dictionary* read = engine::plist::readDictionaryFromText(text)) {
        const std::string written = engine::plist::writeToText(read);
        engine::Dictionary* again = engine::plist::readDictionaryFromText(written);
        if (!again || engine::plist::writeToText(again) != written) __builtin_trap();
    }
    if (engine::Array* read = engine::plist::readArrayFromText(text)) {
        const std::string written = engine::plist::writeToText(read);
        engine::Array* again = engine::plist::readArrayFromText(written);
        if (!again || engine::plist::writeToText(again) != written) __builtin_trap();
    }
    engine::AutoreleasePool::current().drain();
    return 0;
}
