/*
 * Adapts the static engine::Random to the RandomSource interface through one shared, stateless
 * instance built on first use.
 */
#include "Classes/slot/rules/RandomSource.h"

#include "engine/core/Random.h"

namespace {

class EngineRandomSource final : public RandomSource {
public:
    uint32_t next32() override { return engine::Random::next32(); }
};

}  // namespace

RandomSource& RandomSource::engine() {
    static EngineRandomSource source;
    return source;
}
