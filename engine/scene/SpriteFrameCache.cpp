/*
 * Turns sheet property lists into sprite frames and keeps them by name. Loading by file resolves
 * the plist, gets its texture through TextureCache, then hands both to the dictionary loader,
 * which parses the texts of each entry and stores a frame. The full path of a sheet is remembered
 * once its load succeeds, and that record makes a repeated load cheap; dropping frames in bulk has
 * to reset it.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/scene/ParticleCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {

// The numbers of a text such as "{{1,2},{3,4}}", in order; what is not a number is skipped.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A sign or dot without digits makes strtof consume nothing, so the scan steps on by
            // one character instead of standing still. Such a slot yields no number: "{-,5}" gives
            // just 5, which then counts as the first value.
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        }
        ++p;
    }
    return out;
}

float at(const std::vector<float>& v, size_t i) {
    return i < v.size() ? v[i] : 0.0f;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // outlives every sprite at exit
    return *cache;
}

Rect SpriteFrameCache::parseRect(const std::string& text) {
    // Braces carry no meaning here, just the order x, y, w, h: "{{1,2},{3,4}}" gives origin 1,2
    // and size 3,4, and an empty text gives zeros.
    auto v = numbersIn(text);
    return {at(v, 0), at(v, 1), at(v, 2), at(v, 3)};
}

Vec2 SpriteFrameCache::parsePoint(const std::string& text) {
    auto v = numbersIn(text);
    return {at(v, 0), at(v, 1)};
}

Size SpriteFrameCache::parseSize(const std::string& text) {
    auto v = numbersIn(text);
    return {at(v, 0), at(v, 1)};
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    FileUtils& files = FileUtils::shared();
    std::string path = files.fullPathForFilename(plistName);
    // The key is the resolved path, so two names that lead to one file count as the same sheet.
    if (loadedSheets_.count(path)) return true;
    Dictionary* sheet = plist::readDictionaryFromFile(path);
    if (!sheet) {
        log("SpriteFrameCache::addSpriteFramesWithFile cannot read %s", plistName.c_str());
        return false;
    }
    std::string textureName;
    if (Dictionary* metadata = sheet->dictionaryForKey("metadata"))
        textureName = metadata->valueForKey("textureFileName")->getString();
    // "ui/Sheet.plist" becomes "ui/Sheet.png" and then "Sheet.png", since the folder is put in
    // front again below.
    if (textureName.empty()) {
        // A sheet without metadata is named like its picture.
        textureName = plistName.substr(0, plistName.rfind('.')) + ".png";
        if (auto slash = textureName.rfind('/'); slash != std::string::npos)
            textureName = textureName.substr(slash + 1);
    }
    std::string beside = ParticleCache::directoryOf(path) + textureName;
    Texture* texture = TextureCache::shared().addImage(files.isFileExist(beside) ? beside : textureName);
    if (!texture) {
        log("SpriteFrameCache::addSpriteFramesWithFile no texture %s for %s", textureName.c_str(), plistName.c_str());
        return false;
    }
    if (!addSpriteFramesWithDictionary(sheet, texture)) return false;
    // Recorded last, so a load that failed is tried in full next time.
    loadedSheets_.insert(path);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const Dictionary* sheet, Texture* texture) {
    Dictionary* frames = sheet ? sheet->dictionaryForKey("frames") : nullptr;
    if (!frames || !texture) {
        log("SpriteFrameCache::addSpriteFramesWithDictionary the sheet has no \"frames\" dictionary");
        return false;
    }
    for (auto& [name, value] : frames->entries()) {
        // An entry that is not a dictionary is skipped without failing the sheet.
        auto* entry = dynamic_cast<Dictionary*>(value.get());
        if (!entry) continue;
        Rect rect = parseRect(entry->valueForKey("frame")->getString());
        Vec2 offset = parsePoint(entry->valueForKey("offset")->getString());
        bool rotated = entry->valueForKey("rotated")->boolValue();
        Size source =
            entry->hasKey("sourceSize") ? parseSize(entry->valueForKey("sourceSize")->getString()) : rect.size;
        addSpriteFrame(SpriteFrame::create(texture, rect, rotated, offset, source), name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A name already present gets the new frame, even when the old one came from another sheet.
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

size_t SpriteFrameCache::removeUnusedSpriteFrames() {
    size_t removed = 0;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference, so no other holder would miss the frame.
        if (it->second->getReferenceCount() == 1) {
            it = frames_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    // Sheets may now be partly gone; loading one again must bring its frames back.
    if (removed) loadedSheets_.clear();
    return removed;
}

void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

}  // namespace engine
