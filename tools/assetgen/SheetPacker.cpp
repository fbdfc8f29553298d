/*
 * Arranges pictures on horizontal shelves, draws them into one texture and describes the result in
 * a property list beside it. The layout is worked out first, and both the drawing and the list use
 * its rectangles, so the two agree. Placements come back in the order of the input frames, not in
 * packing order, which lets the drawing step pair them by index. The texture is written before the
 * list, so a failed PNG leaves no new list behind.
 */
#include "tools/assetgen/SheetPacker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tools/assetgen/EngineValues.h"

namespace assetgen {
namespace {

constexpr int kGap = 2;

std::string rect(int x, int y, int w, int h) {
    char text[64];
    std::snprintf(text, sizeof text, "{{%d,%d},{%d,%d}}", x, y, w, h);
    return text;
}

std::string size(int w, int h) {
    char text[32];
    std::snprintf(text, sizeof text, "{%d,%d}", w, h);
    return text;
}

}  // namespace

// Packs tallest first, left to right, opening a new shelf when a picture no longer fits. Pictures
// of 100x50 and 60x40 give an area of 102*52 + 62*42 = 7908 and a shelf width of 102. The second
// would end at 162, so it goes to (0, 52), and the texture is 100x92.
std::vector<PlacedFrame> SheetPacker::layout(const std::vector<SheetFrame>& frames, int maxWidth, int& width,
                                             int& height) {
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves the frames untouched, and the stable sort keeps equal heights in
    // input order, so the same input gives the same sheet.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return frames[a].picture->height() > frames[b].picture->height(); });
    double area = 0;
    int widest = 0;
    for (const auto& frame : frames) {
        area += double(frame.picture->width() + kGap) * (frame.picture->height() + kGap);
        widest = std::max(widest, frame.picture->width() + kGap);
    }
    // The target is a little wider than a square of the same area. The upper bound is raised to
    // the widest picture because std::clamp needs its low bound not to exceed the high one; a
    // picture wider than maxWidth therefore still gets a shelf.
    int shelfWidth = std::clamp(static_cast<int>(std::sqrt(area) * 1.15), widest, std::max(widest, maxWidth));
    std::vector<PlacedFrame> placed(frames.size());
    int x = 0, y = 0, shelfHeight = 0;
    width = 0;
    for (size_t i : order) {
        const Raster& picture = *frames[i].picture;
        if (x > 0 && x + picture.width() > shelfWidth) {
            y += shelfHeight + kGap;
            x = 0;
            shelfHeight = 0;
        }
        placed[i] = {frames[i].name, x, y, picture.width(), picture.height()};
        x += picture.width() + kGap;
        // The gap after the last picture of a shelf is not part of the texture.
        width = std::max(width, x - kGap);
        shelfHeight = std::max(shelfHeight, picture.height());
    }
    height = y + shelfHeight;
    return placed;
}

bool SheetPacker::write(const std::vector<SheetFrame>& frames, const std::filesystem::path& dir,
                        const std::string& sheetName) {
    if (frames.empty()) {
        engine::log("SheetPacker::write %s has no frames", sheetName.c_str());
        return false;
    }
    int width = 0, height = 0;
    auto placed = layout(frames, 2048, width, height);
    Raster texture(width, height);
    for (size_t i = 0; i < frames.size(); ++i) texture.draw(*frames[i].picture, placed[i].x, placed[i].y);
    const std::string textureName = sheetName + ".png";
    if (!texture.writePng(dir / textureName)) return false;

    // Taken only now, so drawing and PNG writing can run in parallel; the lock then covers the
    // engine values from creation to the drain.
    std::lock_guard lock(engineValuesMutex());
    auto* root = engine::Dictionary::create();
    auto* frameDict = engine::Dictionary::create();
    for (const auto& frame : placed) {
        auto* entry = engine::Dictionary::create();
        entry->setString(rect(frame.x, frame.y, frame.width, frame.height), "frame");
        entry->setString("{0,0}", "offset");
        entry->setString("false", "rotated");
        entry->setString(rect(0, 0, frame.width, frame.height), "sourceColorRect");
        entry->setString(size(frame.width, frame.height), "sourceSize");
        frameDict->setObject(entry, frame.name);
    }
    auto* metadata = engine::Dictionary::create();
    metadata->setString("2", "format");
    metadata->setString(size(width, height), "size");
    metadata->setString(textureName, "textureFileName");
    root->setObject(frameDict, "frames");
    root->setObject(metadata, "metadata");
    bool written = engine::plist::writeToFile(root, (dir / (sheetName + ".plist")).string());
    // Must follow writeToFile, which still reads the tree.
    engine::AutoreleasePool::current().drain();
    if (!written) engine::log("SheetPacker::write cannot write %s.plist", sheetName.c_str());
    return written;
}

}  // namespace assetgen
