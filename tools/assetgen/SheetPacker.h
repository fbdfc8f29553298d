#pragma once
// Packs named pictures into one texture and writes the sheet's property list: a
// "frames" dictionary (per frame "frame" "{{x,y},{w,h}}", "offset" "{0,0}",
// "rotated" false, "sourceSize" "{w,h}", "sourceColorRect" "{{0,0},{w,h}}") and
// "metadata" ("format" 2, "size", "textureFileName"). Frames are never rotated or
// trimmed, so a frame is drawn exactly as its picture was made.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

struct SheetFrame {
    std::string name;
    std::shared_ptr<const Raster> picture;
};

struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

class SheetPacker {
public:
    // Writes <dir>/<sheetName>.png and <dir>/<sheetName>.plist; false with a log line.
    static bool write(const std::vector<SheetFrame>& frames, const std::filesystem::path& dir,
                      const std::string& sheetName);
    // The shelf layout of pictures of these sizes, 2 pixels apart, inside `maxWidth`;
    // returns the texture size through width/height.
    static std::vector<PlacedFrame> layout(const std::vector<SheetFrame>& frames, int maxWidth, int& width,
                                           int& height);
};

}  // namespace assetgen
