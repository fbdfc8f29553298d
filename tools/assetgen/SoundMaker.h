#pragma once
// Sound effects from sox recipes and spoken phrases from espeak-ng, every one
// resampled to 44.1 kHz mono 16-bit and peak-normalised to -1 dBFS (no clipping).
// Sox runs in its repeatable mode (fixed noise seeds), so a recipe always gives the
// same bytes and a machine package keeps its MD5 from one build to the next.
//
// An effect recipe is a list of sections played one after another, separated by
// " ;; "; a section mixes layers separated by " && "; each layer is a sox effect
// chain that starts from silence ("synth 0.2 sine 880 fade 0 0.2 0.1"). After " => "
// come effects applied to the whole sound (reverb, echo, gain).
#include <filesystem>
#include <string>

#include "tools/assetgen/Params.h"

namespace assetgen {

class SoundMaker {
public:
    explicit SoundMaker(std::filesystem::path scratchDir) : scratch_(std::move(scratchDir)) {}

    // Writes `out` from a recipe; false with a log line.
    bool makeEffect(const std::string& recipe, const std::filesystem::path& out) const;
    // Speaks TEXT with VOICE, SPEED and PITCH, then applies POST (sox effects).
    bool makeVoice(const Params& params, const std::filesystem::path& out) const;

private:
    std::filesystem::path scratchFor(const std::filesystem::path& out, const std::string& part) const;
    std::filesystem::path scratch_;
};

}  // namespace assetgen
