#pragma once
// The music loops: a small synthesiser (pad, arpeggio, bass, drums and a seeded lead
// melody) renders a whole number of bars, folding every note's tail back to the start
// so the loop joins without a click; lame encodes it to MP3.
//
// Parameters: KEY (MIDI note of the tonic), TEMPO (beats a minute), BARS, PROG (scale
// degrees from 0, one chord a bar, repeated), SCALE (major, minor, hijaz, dorian),
// MELODY (scale or penta), SEED (the tune), BRIGHT (0..1, the tone's harmonics),
// DRUMS (0..1, their level), SWING (0..0.3).
#include <filesystem>
#include <vector>

#include "tools/assetgen/Params.h"

namespace assetgen {

class MusicSynth {
public:
    // The loop's samples (44.1 kHz mono, peak at -1 dBFS).
    static std::vector<float> render(const Params& params);
    // Renders, writes a WAV beside `mp3` and encodes it; false with a log line.
    static bool makeLoop(const Params& params, const std::filesystem::path& mp3,
                         const std::filesystem::path& scratchDir);
    // A 16-bit mono WAV file of the samples (clamped to [-1, 1]).
    static bool writeWav(const std::vector<float>& samples, const std::filesystem::path& path);
};

}  // namespace assetgen
