/*
 * Turns a set of parameters into a finished music loop. render reads the parameters, draws the
 * tune from a seeded generator, adds the voices bar by bar into one Track, whose writes wrap round
 * at its end, and then scales the sum to a fixed peak. makeLoop chains render, writeWav and the
 * lame encoder through a temporary file. Nothing is kept between calls, so the same parameters
 * give the same samples, and the order of the random draws is part of a loop's sound.
 */
#include "tools/assetgen/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "tools/assetgen/ProgramRunner.h"

namespace assetgen {
namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

double noteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Semitones above the tonic for the seven degrees; an unknown name gets the major scale. Seven
// steps matter to render, which adds 7 to a degree to go up one octave.
std::vector<int> scaleSteps(const std::string& name) {
    if (name == "minor") return {0, 2, 3, 5, 7, 8, 10};
    if (name == "hijaz") return {0, 1, 4, 5, 7, 8, 10};
    if (name == "dorian") return {0, 2, 3, 5, 7, 9, 10};
    return {0, 2, 4, 5, 7, 9, 11};
}

// The MIDI note of a scale degree (any integer, octaves wrap).
int degreeNote(const std::vector<int>& steps, int key, int degree) {
    int n = static_cast<int>(steps.size());
    // Division rounds toward zero, so negative degrees are rounded down by hand. With key 57 in
    // major, degree -1 gives octave -1 and step 11, so 57 - 12 + 11 = 56, just under the tonic.
    int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return key + 12 * octave + steps[((degree % n) + n) % n];
}

struct Rng {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return (next() & 0xFFFF) / 65536.0; }
};

class Track {
public:
    explicit Track(size_t length) : samples_(length, 0.0f) {}
    // Adds a tone; samples past the end wrap to the start, so the loop is seamless.
    void tone(double start, double duration, double hz, double level, double bright, double attack, double decay,
              bool odd = false, double vibrato = 0) {
        size_t first = static_cast<size_t>(start * kRate);
        // The extra quarter second is room for the release, which falls to about 1% of its
        // starting level in that time.
        size_t count = static_cast<size_t>((duration + 0.25) * kRate);
        int harmonics = 1 + static_cast<int>(bright * 7);
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / kRate;
            double env = std::min(1.0, t / attack);
            // The release starts from the level the decay has reached at `duration`, so the two
            // parts meet without a jump.
            env *= t < duration ? std::exp(-decay * t) : std::exp(-decay * duration) * std::exp(-18 * (t - duration));
            // The envelope starts at zero, so the attack must be over before a quiet sample may
            // end the note.
            if (env < 1e-4 && t > attack) break;
            double phase = kTwoPi * hz * t + vibrato * std::sin(kTwoPi * 5.5 * t);
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) {
                if (odd && h % 2 == 0) continue;
                v += std::sin(phase * h) * std::pow(0.55 + bright * 0.3, h - 1) / h;
            }
            samples_[(first + i) % samples_.size()] += static_cast<float>(v * env * level);
        }
    }
    void kick(double start, double level) {
        size_t first = static_cast<size_t>(start * kRate);
        double phase = 0;
        for (size_t i = 0; i < kRate * 0.35; ++i) {
            double t = double(i) / kRate;
            // The pitch falls from 158 Hz towards 48 Hz. The phase is summed step by step, because
            // a changing frequency multiplied by t would give a different pitch.
            phase += kTwoPi * (48 + 110 * std::exp(-t * 28)) / kRate;
            samples_[(first + i) % samples_.size()] += static_cast<float>(std::sin(phase) * std::exp(-t * 9) * level);
        }
    }
    void noise(double start, double duration, double level, double decay, Rng& rng, double toneHz = 0) {
        size_t first = static_cast<size_t>(start * kRate);
        double last = 0;
        for (size_t i = 0; i < kRate * duration; ++i) {
            double t = double(i) / kRate;
            double white = rng.unit() * 2 - 1;
            double bright = white - last;  // a first difference keeps the hiss high
            last = white;
            double v = bright * 0.6 + (toneHz > 0 ? std::sin(kTwoPi * toneHz * t) * 0.5 : 0);
            samples_[(first + i) % samples_.size()] += static_cast<float>(v * std::exp(-t * decay) * level);
        }
    }
    std::vector<float>& samples() { return samples_; }

private:
    std::vector<float> samples_;
};

}  // namespace

std::vector<float> MusicSynth::render(const Params& params) {
    const int key = static_cast<int>(paramNumber(params, "KEY", 57));
    const double tempo = paramNumber(params, "TEMPO", 110);
    const int bars = std::max(1, static_cast<int>(paramNumber(params, "BARS", 8)));
    const double bright = std::clamp(paramNumber(params, "BRIGHT", 0.5), 0.0, 1.0);
    const double drums = std::clamp(paramNumber(params, "DRUMS", 0.8), 0.0, 1.0);
    const double swing = std::clamp(paramNumber(params, "SWING", 0.0), 0.0, 0.3);
    const auto steps = scaleSteps(paramText(params, "SCALE", "major"));
    const bool penta = paramText(params, "MELODY", "scale") == "penta";
    std::vector<int> prog;
    std::stringstream list(paramText(params, "PROG", "0,5,3,4"));
    for (std::string d; std::getline(list, d, ',');) prog.push_back(std::atoi(d.c_str()));
    if (prog.empty()) prog = {0};
    // The phrases and the drum noise draw from this one generator, so an extra draw ahead of the
    // phrases changes the melody.
    Rng rng{static_cast<uint32_t>(paramNumber(params, "SEED", 1)) * 2654435761u + 7};

    const double beat = 60.0 / tempo;
    const double bar = beat * 4;
    // At tempo 120, 8 bars last 16 s, or 705600 samples. BARS is held at 1 or more because the
    // wrap by modulo needs a length above zero.
    Track track(static_cast<size_t>(bar * bars * kRate));
    // Two two-bar phrases: A for the first four bars of every eight, B answering it in
    // the next four, each ending on a lift the second time round.
    std::vector<std::pair<int, int>> phrases[2];  // (eighth slot, degree offset) over two bars
    for (auto& phrase : phrases) {
        for (int slot = 0; slot < 16; ++slot) {
            if (rng.unit() < (slot % 2 == 0 ? 0.72 : 0.35))
                phrase.push_back({slot, static_cast<int>(rng.next() % 5) - 1});
        }
    }
    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        const int root = prog[b % prog.size()];
        const int chord[3] = {root, root + 2, root + 4};
        for (int c : chord)
            track.tone(t0, bar - 0.05, noteHz(degreeNote(steps, key, c)), 0.05, bright * 0.6, 0.25, 0.4);
        for (int e = 0; e < 8; ++e) {
            // Every second eighth comes late by the swing: at tempo 120 a beat is 0.5 s, so
            // SWING=0.3 delays it by 0.15 s.
            double at = t0 + e * beat / 2 + (e % 2 ? swing * beat : 0);
            int tone = chord[(e % 4 == 3) ? 1 : e % 3] + 7;
            track.tone(at, beat / 2, noteHz(degreeNote(steps, key, tone)), 0.05, bright, 0.004, 7);
        }
        for (int q = 0; q < 4; ++q) {
            int bassDegree = (q == 3 && b % 2) ? root + 4 : root;
            track.tone(t0 + q * beat, beat * 0.9, noteHz(degreeNote(steps, key, bassDegree) - 24), 0.22, 0.15, 0.006,
                       3);
            if (q % 2 == 0)
                track.kick(t0 + q * beat, 0.55 * drums);
            else
                track.noise(t0 + q * beat, 0.18, 0.22 * drums, 22, rng, 190);
            for (int h = 0; h < 2; ++h)
                track.noise(t0 + q * beat + h * beat / 2 + (h ? swing * beat : 0), 0.05, 0.07 * drums, 80, rng);
        }
        const bool secondHalf = (b % 4) >= 2;
        for (const auto& [slot, offset] : phrases[(b / 4) % 2]) {
            if ((slot < 8) != (b % 2 == 0)) continue;
            double at = t0 + (slot % 8) * beat / 2 + (slot % 2 ? swing * beat : 0);
            // The lift: slot 14, if the phrase has it, sounds two degrees higher in the fourth bar
            // of each group of four.
            int degree = chord[(slot / 2) % 3] + offset + 7 + (secondHalf && slot == 14 ? 2 : 0);
            int midi = degreeNote(steps, key, degree);
            // Snaps the note to the nearest major pentatonic step within its octave. 5 semitones
            // above the tonic become 4; on a tie the lower step stays, so 8 becomes 7; and 11 goes
            // down to 9, not up to the next tonic.
            if (penta) {
                static const int pentaSteps[] = {0, 2, 4, 7, 9};
                int rel = ((midi - key) % 12 + 12) % 12;
                int best = 0;
                for (int s : pentaSteps)
                    if (std::abs(s - rel) < std::abs(best - rel)) best = s;
                midi += best - rel;
            }
            track.tone(at, beat * 0.45, noteHz(midi + 12), 0.09, 0.45, 0.01, 2.5, true, 0.004 * tempo);
        }
    }
    auto& samples = track.samples();
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    const float target = 0.891f;  // -1 dBFS
    if (peak > 0)
        for (float& s : samples) s *= target / peak;
    // `samples` is a reference to the track's member, so without the move the whole loop would be
    // copied.
    return std::move(samples);
}

bool MusicSynth::writeWav(const std::vector<float>& samples, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        engine::log("MusicSynth::writeWav cannot write %s", path.c_str());
        return false;
    }
    // The bytes go out in the machine's own order, and WAV wants the low byte first, so this
    // relies on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    return static_cast<bool>(out);
}

bool MusicSynth::makeLoop(const Params& params, const std::filesystem::path& mp3,
                          const std::filesystem::path& scratchDir) {
    // Loops of different machines may share a file name and be made at the same time in one
    // scratch folder, so the hash of the full path keeps their WAV files apart.
    auto wav =
        scratchDir / (mp3.stem().string() + "." + std::to_string(std::hash<std::string>{}(mp3.string())) + ".wav");
    if (!writeWav(render(params), wav)) return false;
    bool ok = ProgramRunner::run({"lame", "--quiet", "-b", "128", wav.string(), mp3.string()});
    std::error_code ignored;
    std::filesystem::remove(wav, ignored);
    if (!ok) engine::log("MusicSynth::makeLoop cannot encode %s", mp3.filename().c_str());
    return ok;
}

}  // namespace assetgen
