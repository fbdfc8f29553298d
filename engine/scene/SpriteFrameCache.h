#pragma once
// Sprite frames by name, filled from sheet property lists.
//
// Sheet format (the asset pipeline writes it):
//   <dict>
//     <key>frames</key>
//     <dict>
//       <key>7.png</key>                       the frame's name
//       <dict>
//         <key>frame</key><string>{{x,y},{w,h}}</string>
//             pixels from the sheet's top left; w and h are the picture's own size
//         <key>offset</key><string>{x,y}</string>
//             centre of the trimmed picture from the untrimmed centre, y up (default {0,0})
//         <key>rotated</key><true/> or <false/>
//             true: stored turned 90 degrees clockwise, covering h x w pixels
//         <key>sourceSize</key><string>{w,h}</string>
//             the untrimmed size (default: w x h of frame)
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict>
//       <key>textureFileName</key><string>Sheet.png</string>
//             looked for beside the plist first, then as a resource name
//     </dict>
//   </dict>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads every frame of a sheet; false (with a log line) when the plist or its
    // texture cannot be read. Loading the same sheet again is a no-op returning true.
    bool addSpriteFramesWithFile(const std::string& plistName);
    // The same from a parsed sheet and its texture.
    bool addSpriteFramesWithDictionary(const Dictionary* sheet, Texture* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when there is no frame of that name (no log: callers ask to decide).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    // Drops frames nothing else holds (call before TextureCache::removeUnusedTextures).
    size_t removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    size_t count() const { return frames_.size(); }

    // Parses "{{x,y},{w,h}}", "{x,y}" and "{w,h}"; missing numbers read as 0.
    static Rect parseRect(const std::string& text);
    static Vec2 parsePoint(const std::string& text);
    static Size parseSize(const std::string& text);

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedSheets_;
};

}  // namespace engine
