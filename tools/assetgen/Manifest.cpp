/*
 * Reads line-based text into picture entries or into one plain set of parameters. Both readers
 * trim each line, skip blank lines and those starting with #, cut the rest into words with split,
 * and store key=value words through addPair. The first bad line ends the reading with no result,
 * so a caller never gets half a list.
 */
#include "tools/assetgen/Manifest.h"

#include <fstream>
#include <map>

#include "engine/core/Log.h"

namespace assetgen {
namespace {

bool addPair(const std::string& word, Params& into) {
    // Cuts at the first equals sign, so A=b=c gives key A with value b=c. An empty value is
    // allowed but an empty key is not, and a repeated key takes the later value.
    auto eq = word.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    into[word.substr(0, eq)] = word.substr(eq + 1);
    return true;
}

std::string trimmed(const std::string& line) {
    // The carriage return is in the set so that files with Windows line ends read the same.
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = line.find_last_not_of(" \t\r");
    return line.substr(a, b - a + 1);
}

}  // namespace

// Quotes may open in the middle of a word and are dropped: TITLE="Big Win" becomes the one word
// TITLE=Big Win. A bare pair of quotes gives an empty word, which is why inWord is tracked apart
// from current. A quote left open gives no result.
std::optional<std::vector<std::string>> Manifest::split(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words.push_back(current);
    return words;
}

// An entry's values come in layers: base first, then the line's own words from left to right,
// where a later word wins over an earlier one, whether it is a pair or a use= set.
std::optional<std::vector<PictureEntry>> Manifest::read(const std::filesystem::path& path, const Params& base) {
    std::ifstream in(path);
    if (!in) {
        engine::log("Manifest::read cannot open %s", path.c_str());
        return std::nullopt;
    }
    // Filled as the lines are read, so a set has to be defined above the line that uses it.
    std::map<std::string, Params> defined;
    std::vector<PictureEntry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        auto words = split(line);
        if (!words || words->size() < 2) {
            engine::log("Manifest::read %s:%d is not 'name template key=value...'", path.c_str(), number);
            return std::nullopt;
        }
        Params params;
        for (size_t i = 2; i < words->size(); ++i) {
            const std::string& word = (*words)[i];
            if (word.rfind("use=", 0) == 0) {
                std::string names = word.substr(4);
                size_t start = 0;
                // The end position is included, so a trailing comma as in use=a, looks up an empty
                // name and is reported as undefined instead of passing unnoticed.
                while (start <= names.size()) {
                    size_t comma = names.find(',', start);
                    std::string name =
                        names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    auto set = defined.find(name);
                    if (set == defined.end()) {
                        engine::log("Manifest::read %s:%d uses undefined set %s", path.c_str(), number, name.c_str());
                        return std::nullopt;
                    }
                    // The values are copied in now. With use=a,b a key found in both takes its
                    // value from b, and defining a set again later does not change entries already
                    // read.
                    for (const auto& [k, v] : set->second) params[k] = v;
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
            } else if (!addPair(word, params)) {
                engine::log("Manifest::read %s:%d: '%s' is not key=value", path.c_str(), number, word.c_str());
                return std::nullopt;
            }
        }
        // The word define is thus reserved and cannot name a picture. The set is stored without
        // base, otherwise using it would put base values back over pairs given earlier on the
        // line.
        if ((*words)[0] == "define") {
            defined[(*words)[1]] = params;
            continue;
        }
        Params merged = base;
        for (const auto& [k, v] : params) merged[k] = v;
        entries.push_back({(*words)[0], (*words)[1], std::move(merged)});
    }
    return entries;
}

// Here every word must be a pair, and lines only group them. A file with nothing but comments
// gives an empty set, which differs from the missing result of a failure.
std::optional<Params> Manifest::readParams(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        engine::log("Manifest::readParams cannot open %s", path.c_str());
        return std::nullopt;
    }
    Params params;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        auto words = split(line);
        if (!words) return std::nullopt;
        for (const auto& word : *words) {
            if (!addPair(word, params)) {
                engine::log("Manifest::readParams %s:%d: '%s' is not key=value", path.c_str(), number, word.c_str());
                return std::nullopt;
            }
        }
    }
    return params;
}

}  // namespace assetgen
