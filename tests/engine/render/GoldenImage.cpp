/*
 * Compares a drawn picture with its stored PNG and reports the result as a gtest assertion, or
 * stores the drawing as the new reference when the environment asks for it. Update mode returns
 * before anything is compared. Otherwise the reference is decoded, the sizes are checked, and the
 * pixels that differ too much are counted against an allowance. Each failed comparison tries to
 * save the drawing beside the reference, and a match removes the one left by an earlier failure.
 */
#include "tests/engine/render/GoldenImage.h"

#include <cstdlib>
#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "engine/render/SdlTextureFactory.h"

#ifndef QUILL_GOLDEN_DIR
#error "QUILL_GOLDEN_DIR names the folder of the reference pictures"
#endif

namespace rendertest {

::testing::AssertionResult matchesGolden(const std::string& name, const Picture& picture, GoldenTolerance tolerance) {
    const std::string reference = std::string(QUILL_GOLDEN_DIR) + "/" + name + ".png";
    const std::string actual = std::string(QUILL_GOLDEN_DIR) + "/" + name + ".actual.png";
    const char* update = std::getenv("QUILL_UPDATE_GOLDEN");
    // Only the exact value "1" updates; any other value, such as "0" or "true", compares as usual.
    if (update && std::string(update) == "1") {
        if (!engine::writeRgbaPng(reference, picture.width, picture.height, picture.rgba.data()))
            return ::testing::AssertionFailure() << "cannot write the reference " << reference;
        std::filesystem::remove(actual);
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }

    Picture expected;
    bool readable = engine::SdlTextureFactory::decodeImage(reference, expected.width, expected.height, expected.rgba);
    // Called only on the failure paths. A failed write changes the end of the message but doesn't
    // hide the mismatch itself.
    auto keepActual = [&] {
        bool written = engine::writeRgbaPng(actual, picture.width, picture.height, picture.rgba.data());
        return written ? "; the drawn picture is " + actual : "; the drawn picture could not be written to " + actual;
    };
    if (!readable)
        return ::testing::AssertionFailure() << "no reference picture " << reference
                                             << " (run with QUILL_UPDATE_GOLDEN=1 to make it)" << keepActual();
    // The loop below reads both pictures at the same coordinates, so unequal sizes must end here.
    if (expected.width != picture.width || expected.height != picture.height)
        return ::testing::AssertionFailure()
               << name << ": the reference is " << expected.width << " x " << expected.height << ", the drawing "
               << picture.width << " x " << picture.height << keepActual();

    size_t different = 0;
    int worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* a = picture.at(x, y);
            const uint8_t* e = expected.at(x, y);
            int diff = 0;
            // A pixel is judged by its worst channel, alpha included, and counts once however many
            // channels are off. With a tolerance of 40, a difference of 40 passes and 41 counts.
            for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int(a[c]) - int(e[c])));
            worst = std::max(worst, diff);
            if (diff > tolerance.channelTolerance) {
                if (different++ == 0) firstX = x, firstY = y;
            }
        }
    // The share is rounded down: 0.004 of 32 x 32 is 4.096, so 4 pixels may differ, while a 10 x
    // 10 picture allows none.
    size_t allowed = static_cast<size_t>(tolerance.maxDifferentShare * picture.width * picture.height);
    if (different > allowed)
        return ::testing::AssertionFailure()
               << name << ": " << different << " pixels differ by more than " << tolerance.channelTolerance
               << " (at most " << allowed << " may), the first at (" << firstX << ", " << firstY << "), the worst by "
               << worst << keepActual();
    std::filesystem::remove(actual);
    return ::testing::AssertionSuccess();
}

}  // namespace rendertest
