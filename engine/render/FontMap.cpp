/*
 * Resolves a font name to a file path on disk. Loading fills a name-to-file table from a property
 * list; a lookup tries that table, then the name itself as a file name, then a system font, and
 * gives an empty string when these all fail. Lookups also work before a load, since an empty table
 * just leads to the later steps.
 */
#include "engine/render/FontMap.h"

#include <algorithm>
#include <cctype>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

#ifndef QUILL_FALLBACK_FONT_DIR
#define QUILL_FALLBACK_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine {

bool FontMap::load(const std::string& plistName) {
    FileUtils& files = FileUtils::shared();
    std::string path = files.fullPathForFilename(plistName);
    if (!files.isFileExist(path)) {
        log("FontMap::load no font map %s; using the fallback fonts", plistName.c_str());
        return false;
    }
    Dictionary* map = plist::readDictionaryFromFile(path);
    if (!map) return false;
    // Entries merge into the table: a name already there takes the new file, other names stay, and
    // values that aren't strings are skipped.
    for (const auto& [name, value] : map->entries())
        if (auto* file = dynamic_cast<String*>(value.get())) files_[name] = file->getString();
    return true;
}

std::string FontMap::fallbackPathFor(const std::string& fontName) {
    std::string lower = fontName;
    // Taking unsigned char matters: std::tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool bold = lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos;
    std::string path = std::string(QUILL_FALLBACK_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    return FileUtils::shared().isFileExist(path) ? path : std::string();
}

std::string FontMap::pathFor(const std::string& fontName) const {
    FileUtils& files = FileUtils::shared();
    auto it = files_.find(fontName);
    std::string file = it != files_.end() ? it->second : std::string();
    // A mapped file wins over the name itself; the suffix test is case-sensitive.
    if (file.empty() && fontName.size() > 4 && fontName.compare(fontName.size() - 4, 4, ".ttf") == 0) file = fontName;
    if (!file.empty()) {
        std::string path = files.fullPathForFilename(file);
        if (files.isFileExist(path)) return path;
        log("FontMap::pathFor font file %s of %s is missing", file.c_str(), fontName.c_str());
    }
    std::string fallback = fallbackPathFor(fontName);
    if (fallback.empty()) log("FontMap::pathFor no font for %s and no fallback font", fontName.c_str());
    return fallback;
}

}  // namespace engine
