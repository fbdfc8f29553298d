#pragma once
// The SVG templates (assets/templates/*.svg) and motifs (assets/motifs/*.svg) that
// every picture is drawn from.
//
// A template holds placeholders `{{...}}`: a parameter name (replaced by its text), or
// a small arithmetic expression over number parameters and constants, products
// before sums ("W-8", "H*0.5+2"). Motifs are fragments drawn in a 100 x 100 box; a
// template places one through the parameter BODY.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tools/assetgen/Params.h"

namespace assetgen {

class TemplateLibrary {
public:
    // Reads every template and motif; false (with a log line) when a folder is missing.
    bool load(const std::filesystem::path& assetsDir);

    // The template filled with params, or nothing (with a log line) when the template
    // is unknown or a placeholder names a missing parameter.
    std::optional<std::string> expand(const std::string& templateName, const Params& params) const;
    // The motif filled with params (its colours), or nothing when unknown.
    std::optional<std::string> motif(const std::string& motifName, const Params& params) const;
    bool hasMotif(const std::string& motifName) const { return motifs_.count(motifName) != 0; }

    // Fills `text`; `context` names the source in log lines.
    static std::optional<std::string> fill(std::string_view text, const Params& params, const std::string& context);

private:
    std::unordered_map<std::string, std::string> templates_;
    std::unordered_map<std::string, std::string> motifs_;
};

// Text made safe for an SVG text node or attribute.
std::string xmlEscape(std::string_view text);

}  // namespace assetgen
