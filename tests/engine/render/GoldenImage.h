#pragma once
// Comparing a drawn picture with a reference PNG under tests/engine/golden/.
//
// Software rasterisers and font versions differ a little between machines, so two
// pictures match when at most `maxDifferentPixels` (a share of all pixels) differ by more
// than `channelTolerance` in some channel. On a mismatch the drawn picture is written
// next to the reference as <name>.actual.png and the message names it.
// QUILL_UPDATE_GOLDEN=1 in the environment writes the references instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rendertest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // RGBA of one pixel, (0, 0) the top left.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct GoldenTolerance {
    int channelTolerance = 40;
    double maxDifferentShare = 0.004;
};

::testing::AssertionResult matchesGolden(const std::string& name, const Picture& picture,
                                         GoldenTolerance tolerance = {});

}  // namespace rendertest
