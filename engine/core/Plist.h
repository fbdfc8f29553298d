#pragma once
// XML property lists, read and written with tinyxml2.
//
// Reading: `dict`, `array`, `string`, `key` as usual; `integer`, `real`, `date` and
// `data` elements are read as their text, `true` and `false` as the texts "true" and
// "false" (numbers in plists are text; callers convert). Malformed or truncated text
// is a clear failure: nothing is returned and one log line says why.
//
// Writing: the XML declaration, the standard plist DOCTYPE, <plist version="1.0">,
// indented; keys in the dictionary's own order and every scalar as a `string`
// element (a text of blanks alone inside a CDATA section, so it reads back intact).
//
// The readers hand their root to the autorelease pool, which belongs to the main
// thread: read on the main thread.
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::plist {

// The root dictionary, or nullptr. Returned objects are autoreleased. A relative
// path names a packaged resource and is looked up through FileUtils.
[[nodiscard]] Dictionary* readDictionaryFromFile(const std::string& path);
[[nodiscard]] Dictionary* readDictionaryFromText(std::string_view text);
// The root array, or nullptr.
[[nodiscard]] Array* readArrayFromFile(const std::string& path);
[[nodiscard]] Array* readArrayFromText(std::string_view text);

// The document text for a root value (a Dictionary or an Array).
[[nodiscard]] std::string writeToText(const Ref* root);
// Replaces the file atomically (see AtomicFile.h); false, with a log line, on failure.
[[nodiscard]] bool writeToFile(const Ref* root, const std::string& path);

}  // namespace engine::plist
