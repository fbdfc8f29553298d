/*
 * Turns text recipes and spoken phrases into sound files by running sox and espeak-ng step by
 * step. Effects are built from the inside out: layers are synthesised, mixed into sections, and
 * the sections joined in order. A phrase is spoken into one file and then processed. Intermediate
 * results are WAV files in the scratch directory, and both paths end in the same closing effects,
 * so the finished sounds share a format and peak level.
 */
#include "tools/assetgen/SoundMaker.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "tools/assetgen/ProgramRunner.h"

namespace assetgen {
namespace {

// Sox applies format options to the file named next, so this list has to stand directly before an
// output path.
const std::vector<std::string> kFormat = {"-r", "44100", "-c", "1", "-b", "16"};
// The last effects of every sound. An explicit rate comes before the normalisation: an
// effect such as pitch makes sox resample at the very end otherwise, and that overshoots
// the normalised peak into clipping.
const std::vector<std::string> kFinish = {"rate", "44100", "norm", "-1"};

// Returns at least one part, even for empty text, so callers may read the first without a test.
// The separator must not be empty, or the search would never advance.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return parts;
}

// Splits on whitespace alone, without quoting, so a single sox argument cannot contain a space.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// "s<section>l<layer>", or "s<section>mix" for a section's mix.
std::string partName(size_t section, long layer) {
    char text[48];
    if (layer < 0)
        std::snprintf(text, sizeof text, "s%zumix", section);
    else
        std::snprintf(text, sizeof text, "s%zul%ld", section, layer);
    return text;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

// The hash of the full output path keeps apart the scratch files of outputs that share a stem but
// lie in different directories, as parallel jobs may produce.
std::filesystem::path SoundMaker::scratchFor(const std::filesystem::path& out, const std::string& part) const {
    return scratch_ /
           (out.stem().string() + "." + std::to_string(std::hash<std::string>{}(out.string())) + "." + part + ".wav");
}

// For "A && B ;; C => D", A and B become s0l0 and s0l1 and are mixed into s0mix, while C becomes
// s1l0. The last run plays s0mix and then s1l0, applies D to the whole and finishes with the rate
// and the normalisation.
bool SoundMaker::makeEffect(const std::string& recipe, const std::filesystem::path& out) const {
    auto arrow = splitOn(recipe, " => ");
    auto sections = splitOn(arrow[0], " ;; ");
    std::vector<std::filesystem::path> sectionFiles;
    std::vector<std::filesystem::path> scratchFiles;
    for (size_t s = 0; s < sections.size(); ++s) {
        auto layers = splitOn(sections[s], " && ");
        std::vector<std::filesystem::path> layerFiles;
        for (size_t l = 0; l < layers.size(); ++l) {
            auto layerFile = scratchFor(out, partName(s, static_cast<long>(l)));
            // The -n input is sox's null file, so a layer's sound comes from its own effects, such
            // as synth. -R keeps sox's random numbers repeatable, so noise comes out the same on
            // each run.
            std::vector<std::string> argv = {"sox", "-R", "-n"};
            append(argv, kFormat);
            argv.push_back(layerFile.string());
            append(argv, words(layers[l]));
            if (!ProgramRunner::run(argv)) return false;
            layerFiles.push_back(layerFile);
            scratchFiles.push_back(layerFile);
        }
        // Sox needs at least two inputs to mix, so a lone layer serves as the section directly.
        if (layerFiles.size() == 1) {
            sectionFiles.push_back(layerFiles[0]);
            continue;
        }
        auto mixed = scratchFor(out, partName(s, -1));
        std::vector<std::string> argv = {"sox", "-R", "-m"};
        for (const auto& f : layerFiles) argv.push_back(f.string());
        argv.push_back(mixed.string());
        if (!ProgramRunner::run(argv)) return false;
        sectionFiles.push_back(mixed);
        scratchFiles.push_back(mixed);
    }
    // Without -m, sox joins several inputs one after another, so the order of sectionFiles is the
    // order of playing.
    std::vector<std::string> argv = {"sox", "-R"};
    for (const auto& f : sectionFiles) argv.push_back(f.string());
    append(argv, kFormat);
    argv.push_back(out.string());
    if (arrow.size() > 1) append(argv, words(arrow[1]));
    append(argv, kFinish);
    bool ok = ProgramRunner::run(argv);
    std::error_code ignored;
    for (const auto& f : scratchFiles) std::filesystem::remove(f, ignored);
    if (!ok) engine::log("SoundMaker::makeEffect cannot make %s", out.filename().c_str());
    return ok;
}

// TEXT is required; voice, speed and pitch fall back to the defaults given here. The phrase is
// passed as one argument, so its spaces and punctuation reach espeak-ng unchanged.
bool SoundMaker::makeVoice(const Params& params, const std::filesystem::path& out) const {
    std::string text = paramText(params, "TEXT");
    if (text.empty()) {
        engine::log("SoundMaker::makeVoice %s has no TEXT", out.filename().c_str());
        return false;
    }
    auto spoken = scratchFor(out, "voice");
    // "--" ends the options, so a phrase can never be read as one.
    if (!ProgramRunner::run({"espeak-ng", "-v", paramText(params, "VOICE", "en-us"), "-s",
                             paramText(params, "SPEED", "150"), "-p", paramText(params, "PITCH", "50"), "-w",
                             spoken.string(), "--", text})) {
        return false;
    }
    std::vector<std::string> argv = {"sox", "-R", spoken.string()};
    append(argv, kFormat);
    argv.push_back(out.string());
    // POST effects run before the closing ones, so a change of loudness or pitch made here is
    // still normalised.
    append(argv, words(paramText(params, "POST", "")));
    append(argv, kFinish);
    bool ok = ProgramRunner::run(argv);
    std::error_code ignored;
    std::filesystem::remove(spoken, ignored);
    return ok;
}

}  // namespace assetgen
