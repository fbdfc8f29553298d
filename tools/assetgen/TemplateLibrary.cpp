/*
 * Keeps the text of SVG files in two maps and hands out copies with their `{{...}}` placeholders
 * replaced. `load` has to succeed first, because `expand` and `motif` look only in those maps and
 * read nothing from disk. Both pass the stored text to `fill`, which asks `evaluate` for each
 * placeholder, and `evaluate` asks `operand` for each term. A term that cannot be resolved travels
 * back up as nullopt, so the caller gets a complete text or none.
 */
#include "tools/assetgen/TemplateLibrary.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace assetgen {
namespace {

// Binary mode keeps line endings as they are on disk. An empty file gives an empty string; nullopt
// means the open failed.
std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool readFolder(const std::filesystem::path& dir, std::unordered_map<std::string, std::string>& into) {
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
        engine::log("TemplateLibrary::load no folder %s", dir.string().c_str());
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svg") continue;
        auto text = readText(entry.path());
        if (!text) {
            engine::log("TemplateLibrary::load cannot read %s", entry.path().string().c_str());
            return false;
        }
        // The file name without its extension becomes the lookup key, so "frame.svg" is found as
        // "frame".
        into[entry.path().stem().string()] = *text;
    }
    return true;
}

// Two decimals with the tail trimmed: 12.50 becomes "12.5" and 8.00 becomes "8". Zeros go before
// the point does, so 100.00 stops at "100." and keeps its own zeros.
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and trims to "-0".
    return out == "-0" ? "0" : out;
}

// One operand: a number literal or a number parameter.
std::optional<double> operand(std::string_view token, const Params& params) {
    if (token.empty()) return std::nullopt;
    std::string text(token);
    char* end = nullptr;
    double literal = std::strtod(text.c_str(), &end);
    // The whole token must be consumed to count as a literal; "8px" is not, and is looked up as a
    // parameter name instead.
    if (end && *end == '\0') return literal;
    auto it = params.find(text);
    if (it == params.end()) return std::nullopt;
    end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    if (!end || *end != '\0') return std::nullopt;
    return value;
}

// Sums of products: "W-H*0.16" is W - (H * 0.16). No brackets; a leading minus
// belongs to its number.
std::optional<std::string> evaluate(std::string_view expr, const Params& params) {
    // Trying the whole expression as a name first lets text values such as colours through
    // unformatted, and lets a name that contains an operator character resolve.
    auto plain = params.find(std::string(expr));
    if (plain != params.end()) return plain->second;
    // With W=100 and H=50, "W-H*0.16" puts 100 into `product`, moves it to `sum` at the minus,
    // builds 50*0.16=8 in `product`, and ends with 100-8=92.
    double sum = 0, product = 0;
    char sumOp = '+', productOp = '*';
    bool firstFactor = true;
    size_t start = 0;
    // Runs one step past the end so that the last operand is flushed, as if a '+' followed it.
    for (size_t i = 0; i <= expr.size(); ++i) {
        // An operator character at the start of an operand is taken as its sign, so "W*-2"
        // multiplies by -2.
        bool isOperator =
            i < expr.size() && i > start && std::string_view("+-*/").find(expr[i]) != std::string_view::npos;
        if (i < expr.size() && !isOperator) continue;
        auto value = operand(expr.substr(start, i - start), params);
        if (!value) return std::nullopt;
        // Dividing by zero gives 0, which keeps "inf" and "nan" from that division out of the SVG.
        if (firstFactor)
            product = *value;
        else if (productOp == '*')
            product *= *value;
        else
            product = *value == 0 ? 0 : product / *value;
        char op = i < expr.size() ? expr[i] : '+';
        if (op == '*' || op == '/') {
            productOp = op;
            firstFactor = false;
        } else {
            // `sumOp` is the operator that stood before this product, so it must be applied before
            // the new one replaces it.
            sum = sumOp == '+' ? sum + product : sum - product;
            sumOp = op;
            firstFactor = true;
        }
        start = i + 1;
    }
    return formatNumber(sum);
}

}  // namespace

// The motifs are not read when the templates fail.
bool TemplateLibrary::load(const std::filesystem::path& assetsDir) {
    return readFolder(assetsDir / "templates", templates_) && readFolder(assetsDir / "motifs", motifs_);
}

std::optional<std::string> TemplateLibrary::fill(std::string_view text, const Params& params,
                                                 const std::string& context) {
    std::string out;
    out.reserve(text.size() + 256);
    size_t pos = 0;
    while (true) {
        size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) break;
        size_t close = text.find("}}", open + 2);
        // An opening "{{" without a closing "}}" is no error: it and the rest of the text are
        // copied as they stand.
        if (close == std::string_view::npos) break;
        out.append(text.substr(pos, open - pos));
        std::string_view expr = text.substr(open + 2, close - open - 2);
        auto value = evaluate(expr, params);
        if (!value) {
            engine::log("TemplateLibrary::fill %s: cannot resolve {{%.*s}}", context.c_str(),
                        static_cast<int>(expr.size()), expr.data());
            return std::nullopt;
        }
        out += *value;
        // Scanning resumes in the source text after the placeholder, so a "{{" inside a
        // substituted value is not expanded.
        pos = close + 2;
    }
    out.append(text.substr(pos));
    return out;
}

std::optional<std::string> TemplateLibrary::expand(const std::string& templateName, const Params& params) const {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        engine::log("TemplateLibrary::expand unknown template %s", templateName.c_str());
        return std::nullopt;
    }
    return fill(it->second, params, templateName);
}

std::optional<std::string> TemplateLibrary::motif(const std::string& motifName, const Params& params) const {
    auto it = motifs_.find(motifName);
    if (it == motifs_.end()) {
        engine::log("TemplateLibrary::motif unknown motif %s", motifName.c_str());
        return std::nullopt;
    }
    return fill(it->second, params, "motif " + motifName);
}

// Apply it once per text, as a second pass turns "&amp;" into "&amp;amp;". Apostrophes pass
// unchanged, so an attribute value needs double quotes around it.
std::string xmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace assetgen
