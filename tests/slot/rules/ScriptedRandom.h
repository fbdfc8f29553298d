#pragma once
// A random source that plays back a list of numbers, then repeats its last one:
// lets a test choose every draw of a rule.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Classes/slot/rules/RandomSource.h"

class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom(std::initializer_list<uint32_t> values) : values_(values) {}
    explicit ScriptedRandom(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next32() override {
        ++draws_;
        if (values_.empty()) return 0;
        if (next_ < values_.size()) return values_[next_++];
        return values_.back();
    }
    size_t draws() const { return draws_; }

private:
    std::vector<uint32_t> values_;
    size_t next_ = 0;
    size_t draws_ = 0;
};
