// What a frame must draw again: the draws two frames do not share, found in order, and the
// rectangles that cover them.
#include <gtest/gtest.h>

#include "engine/render/DamageRegion.h"
#include "engine/render/DrawList.h"

namespace {

using engine::DamageRegion;
using engine::DrawList;
using engine::PixelRect;
using engine::PixelVertex;

// Larger than the quads' positions need, so the default clip never trims their bounds.
const PixelRect kScreen{0, 0, 400, 300};

// An upright 10 x 10 quad at (x, y); `serial` stands for its picture.
struct Quad {
    float x, y;
    uint64_t serial = 1;
    PixelRect clip = kScreen;
    uint8_t alpha = 255;
};

// The texture pointer is null for each draw, so the serial alone tells one picture from another.
// The corners run bottom left, bottom right, top left, top right, with y growing downwards.
DrawList frameOf(const std::vector<Quad>& quads) {
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    DrawList list;
    for (const Quad& q : quads) {
        const PixelVertex v[4] = {{q.x, q.y + 10, 255, 255, 255, q.alpha, 0, 1},
                                  {q.x + 10, q.y + 10, 255, 255, 255, q.alpha, 1, 1},
                                  {q.x, q.y, 255, 255, 255, q.alpha, 0, 0},
                                  {q.x + 10, q.y, 255, 255, 255, q.alpha, 1, 0}};
        list.add(nullptr, q.serial, engine::BlendMode::Normal, q.clip, v, 4, kIndices, 6);
    }
    return list;
}

// Bounds of a quad drawn at (x, y): one pixel of slack around it.
PixelRect around(float x, float y) {
    // A quad at (10, 10) covers 10 to 20, and with the slack 9 to 21, hence 12 pixels a side.
    return {static_cast<int>(x) - 1, static_cast<int>(y) - 1, 12, 12};
}

std::vector<PixelRect> changes(const std::vector<Quad>& before, const std::vector<Quad>& now) {
    DamageRegion region;
    frameOf(now).addChangesSince(frameOf(before), region);
    return region.rects();
}

TEST(DrawListTest, OnlyTheDrawsTheFramesDoNotShareHaveChanged) {
    // The quads stand far enough apart that their rectangles don't merge, so each expected list
    // names separate places.
    const std::vector<Quad> base = {{10, 10}, {100, 10}, {200, 10}, {300, 10}, {10, 200}};
    struct Case {
        const char* name;
        std::vector<Quad> now;
        std::vector<PixelRect> changed;
    };
    std::vector<Quad> inserted = base, removed = base, moved = base, repictured = base, reclipped = base, faded = base,
                      swapped = base;
    // The later draws all move up one index but must still be matched with their old selves;
    // comparing by index would report them as changed.
    inserted.insert(inserted.begin() + 2, {150, 150});
    removed.erase(removed.begin() + 1);
    // The right edge moves from 310 to 310.25, which rounds up to 311 and with the slack to 312.
    // The old and new bounds together run from 299 to 312, so 13 wide.
    moved[3].x += 0.25f;
    repictured[2].serial = 2;
    // The narrower clip still holds the whole quad, so its bounds stay the same and only the clip
    // itself can reveal the change.
    reclipped[4].clip = {0, 0, 100, 300};
    faded[0].alpha = 254;
    std::swap(swapped[1], swapped[3]);
    const Case cases[] = {
        {"the same frame", base, {}},
        {"a draw inserted between others", inserted, {around(150, 150)}},
        {"a draw dropped", removed, {around(100, 10)}},
        {"a draw moved by a quarter pixel", moved, {{299, 9, 13, 12}}},
        {"a new picture in the same place", repictured, {around(200, 10)}},
        {"another clip", reclipped, {around(10, 200)}},
        {"one step of a fade", faded, {around(10, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changes(base, c.now), c.changed);
    }
    // Two draws that change places change where either of them is, in both frames.
    DamageRegion region;
    frameOf(swapped).addChangesSince(frameOf(base), region);
    int64_t covered = 0;
    for (const PixelRect& r : region.rects()) {
        covered += r.area();
        // Shared draws keep their order, so only one of the three draws at 100, 200 and 300 can
        // count as unchanged. Which one is left open, so the middle place is accepted too.
        EXPECT_TRUE(r.contains(around(100, 10)) || r.contains(around(300, 10)) || r.contains(around(200, 10)));
    }
    // At least two places must be drawn again, each 12 x 12, so 288 pixels or more.
    EXPECT_GE(covered, 2 * around(0, 0).area());
}

TEST(DrawListTest, AFrameAgainstNothingHasChangedWhereverItDraws) {
    EXPECT_EQ(changes({}, {{10, 10}, {50, 50}}), (std::vector<PixelRect>{around(10, 10), around(50, 50)}));
    // A draw that disappears leaves its old place to be drawn again.
    EXPECT_EQ(changes({{10, 10}}, {}), (std::vector<PixelRect>{around(10, 10)}));
}

TEST(DrawListTest, BoundsStayInsideTheClipAndSurviveBrokenCorners) {
    const PixelVertex corners[3] = {
        {-50, 5, 0, 0, 0, 255, 0, 0}, {30.5f, 5, 0, 0, 0, 255, 0, 0}, {30.5f, 20.2f, 0, 0, 0, 255, 0, 0}};
    // The left edge is cut to the clip at 0, and 30.5 rounds up to 31, then 32 with the slack.
    // Vertically 5 gives 4 and 20.2 gives 22, so the height is 18.
    EXPECT_EQ(DrawList::boundsOf(corners, 3, {0, 0, 100, 100}), (PixelRect{0, 4, 32, 18}));
    const PixelVertex broken[2] = {{NAN, 5, 0, 0, 0, 255, 0, 0}, {1e30f, 5, 0, 0, 0, 255, 0, 0}};
    // Corners that are not a number or far out of range give the whole clip: drawing too much is
    // harmless, while too little would leave stale pixels.
    EXPECT_EQ(DrawList::boundsOf(broken, 2, {0, 0, 100, 100}), (PixelRect{0, 0, 100, 100}));
}

TEST(DamageRegionTest, MergesNeighboursAndKeepsDistantPartsApart) {
    DamageRegion region;
    region.add({10, 10, 20, 20});
    region.add({25, 15, 20, 20});  // overlapping: one rectangle
    region.add({200, 200, 10, 10});
    region.add({0, 0, 0, 5});  // empty: nothing
    // The first two reach from 10 to 45 across and 10 to 35 down, so their union is 35 x 25.
    EXPECT_EQ(region.rects(), (std::vector<PixelRect>{{10, 10, 35, 25}, {200, 200, 10, 10}}));
    region.add({0, 0, 400, 300});  // swallows everything
    EXPECT_EQ(region.rects(), (std::vector<PixelRect>{{0, 0, 400, 300}}));
}

TEST(DamageRegionTest, ManyScatteredPartsStayFewAndCoverEveryOne) {
    DamageRegion region;
    std::vector<PixelRect> added;
    for (int i = 0; i < 100; ++i) {
        // The remainders scatter the parts the same way on each run; i = 12 gives (64, 132).
        added.push_back({(i * 97) % 1100, (i * 61) % 600, 6, 6});
        region.add(added.back());
    }
    EXPECT_LE(region.rects().size(), DamageRegion::kMaxRects);
    for (const PixelRect& part : added) {
        bool covered = false;
        // A part must lie whole inside one rectangle; being covered by two halves would not count.
        for (const PixelRect& r : region.rects()) covered = covered || r.contains(part);
        EXPECT_TRUE(covered) << part.x << ", " << part.y;
    }
}

}  // namespace
