/*
 * Plain colour values, held as bytes up to 255 or as floats where 1 is full, with conversion
 * between the two four-channel forms.
 */
#pragma once
#include <cstdint>

namespace engine {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
    static constexpr Color4F from(Color4B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
    constexpr Color4B to4B() const {
        // Clamping comes first because casting an out-of-range float to a byte is undefined.
        // Adding 0.5 rounds to nearest: 0.5 gives 127.5, then 128.
        auto q = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f); };
        return {q(r), q(g), q(b), q(a)};
    }
};

}  // namespace engine
