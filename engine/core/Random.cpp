/*
 * Draws come from an installed source function when there is one, otherwise from one process-wide
 * Mersenne Twister that starts from the random device.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {

std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
std::function<uint32_t()>& source() {
    static std::function<uint32_t()> s;
    return s;
}

}  // namespace

uint32_t Random::next32() {
    if (source()) return source()();
    return static_cast<uint32_t>(generator()());
}

uint32_t Random::below(uint32_t n) { return n == 0 ? 0 : next32() % n; }

// Has no visible effect on draws while a replacement source is installed.
void Random::seed(uint32_t s) { generator().seed(s); }

void Random::setSource(std::function<uint32_t()> s) { source() = std::move(s); }

}  // namespace engine
