/*
 * Reads the Prometheus text format strictly, so that a test fails on output a scraper might
 * misread. parsePrometheus goes through the text line by line, records the type of each family,
 * and turns every other line into a Sample after checking its name, labels, value, type and
 * uniqueness. Once all lines are read, checkHistograms compares samples that belong together. The
 * first fault ends the parse with an empty optional and a message in error. Tests then look up
 * single samples with Exposition::value.
 */
#include "tests/server/PrometheusText.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

namespace servertest {
namespace {

// A metric name may contain colons, a label name may not.
const std::regex kMetricName("[a-zA-Z_:][a-zA-Z0-9_:]*");
const std::regex kLabelName("[a-zA-Z_][a-zA-Z0-9_]*");

// The infinities and NaN are matched by their spelling first; anything else must be consumed by
// strtod to its last character, so "12x" is refused. Empty text needs its own test, because there
// the end pointer equals the end of the text although nothing was read.
bool parseValue(const std::string& text, double& out) {
    if (text == "+Inf" || text == "Inf") return out = INFINITY, true;
    if (text == "-Inf") return out = -INFINITY, true;
    if (text == "NaN") return out = NAN, true;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// `{a="1",b="x\"y"}` from position i; false when malformed.
bool parseLabels(const std::string& line, size_t& i, Labels& labels) {
    // The caller has checked that position i holds the opening brace. On success i is left just
    // behind the closing one, where the caller expects a space.
    ++i;  // '{'
    while (i < line.size() && line[i] != '}') {
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) return false;
        std::string name = line.substr(i, eq - i);
        if (!std::regex_match(name, kLabelName) || eq + 1 >= line.size() || line[eq + 1] != '"') return false;
        std::string value;
        size_t j = eq + 2;
        for (; j < line.size() && line[j] != '"'; ++j) {
            if (line[j] == '\\') {
                if (++j >= line.size()) return false;
                char escaped = line[j];
                if (escaped == 'n')
                    value.push_back('\n');
                else if (escaped == '\\' || escaped == '"')
                    value.push_back(escaped);
                else
                    return false;
            } else {
                value.push_back(line[j]);
            }
        }
        // The line ended inside the quotes, or the same label name came twice.
        if (j >= line.size() || !labels.emplace(name, value).second) return false;
        i = j + 1;
        // The comma is skipped when present, so one before the closing brace is accepted.
        if (i < line.size() && line[i] == ',') ++i;
    }
    if (i >= line.size()) return false;
    ++i;  // '}'
    return true;
}

// The family a sample belongs to: a histogram's _bucket, _sum and _count samples are its own.
std::string familyOf(const std::string& name, const std::map<std::string, std::string>& types) {
    // With "wait" declared a histogram, wait_count belongs to wait. If it is not declared, or has
    // another type, wait_count is a family of its own and needs its own TYPE.
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            std::string base = name.substr(0, name.size() - s.size());
            auto found = types.find(base);
            if (found != types.end() && found->second == "histogram") return base;
        }
    }
    return name;
}

// Joins name and labels into one text: x with a="1" becomes "x|a=1".
std::string seriesKey(const std::string& name, const Labels& labels) {
    std::string key = name;
    for (const auto& [k, v] : labels) key += "|" + k + "=" + v;
    return key;
}

bool checkHistograms(const Exposition& exposition, std::string& error) {
    for (const auto& [family, type] : exposition.types) {
        if (type != "histogram") continue;
        // Per label set without "le": the buckets in order, and the count.
        std::map<std::string, std::vector<std::pair<double, double>>> buckets;
        std::map<std::string, double> counts;
        for (const Sample& sample : exposition.samples) {
            Labels rest = sample.labels;
            // Without le, all buckets of one series share a key with that series' _count, which
            // carries no le.
            rest.erase("le");
            const std::string key = seriesKey("", rest);
            if (sample.name == family + "_bucket") {
                double bound = 0;
                auto le = sample.labels.find("le");
                // The bound is read from the sample's own labels, as rest has already lost it.
                if (le == sample.labels.end() || !parseValue(le->second, bound)) {
                    error = family + "_bucket without a numeric le";
                    return false;
                }
                buckets[key].push_back({bound, sample.value});
            } else if (sample.name == family + "_count") {
                counts[key] = sample.value;
            }
        }
        for (const auto& [key, list] : buckets) {
            for (size_t i = 1; i < list.size(); ++i) {
                // Bounds must rise strictly, while counts may stay level: 2, 2, 5 passes and 2, 1
                // does not. The negated comparison also refuses a NaN bound.
                if (!(list[i].first > list[i - 1].first) || list[i].second < list[i - 1].second) {
                    error = family + key + ": buckets not ascending and cumulative";
                    return false;
                }
            }
            if (list.empty() || !std::isinf(list.back().first)) {
                error = family + key + ": no +Inf bucket";
                return false;
            }
            // The key is looked for first, because counts[key] would insert a zero for a missing
            // _count. The +Inf bucket holds every observation, so both numbers must agree.
            if (!counts.count(key) || counts[key] != list.back().second) {
                error = family + key + ": _count differs from the +Inf bucket";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The label set must match in full: a lookup without labels does not find a labelled sample. An
// empty result means absent, which differs from a sample of 0.
std::optional<double> Exposition::value(const std::string& name, const Labels& labels) const {
    for (const Sample& sample : samples)
        if (sample.name == name && sample.labels == labels) return sample.value;
    return std::nullopt;
}

std::optional<Exposition> parsePrometheus(const std::string& text, std::string& error) {
    Exposition exposition;
    // A missing final line break is a sign of output that was cut off. Empty text passes and gives
    // an empty Exposition.
    if (!text.empty() && text.back() != '\n') {
        error = "the last line has no line break";
        return std::nullopt;
    }
    std::set<std::string> series;
    std::set<std::string> sampled;  // families whose samples have begun
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = "line " + std::to_string(number) + " \"" + line + "\": ";
        if (line.empty()) continue;
        if (line[0] == '#') {
            std::istringstream words(line.substr(1));
            std::string keyword, name, rest;
            words >> keyword >> name;
            // Takes the remainder of the line after the name: the type for TYPE, free text for
            // HELP.
            std::getline(words >> std::ws, rest);
            if (keyword != "HELP" && keyword != "TYPE") continue;
            if (!std::regex_match(name, kMetricName)) {
                error = where + "bad metric name";
                return std::nullopt;
            }
            if (keyword == "TYPE") {
                static const std::set<std::string> kTypes{"counter", "gauge", "histogram", "summary", "untyped"};
                if (!kTypes.count(rest) || exposition.types.count(name) || sampled.count(name)) {
                    error = where + "bad, repeated or late TYPE";
                    return std::nullopt;
                }
                exposition.types[name] = rest;
            }
            continue;
        }
        Sample sample;
        size_t i = 0;
        while (i < line.size() && line[i] != '{' && line[i] != ' ') ++i;
        sample.name = line.substr(0, i);
        // The order matters: parseLabels moves i past the labels, and the tests after it look at
        // the new position. A line that ends there has no value and is malformed.
        if (!std::regex_match(sample.name, kMetricName) ||
            (i < line.size() && line[i] == '{' && !parseLabels(line, i, sample.labels)) || i >= line.size() ||
            line[i] != ' ') {
            error = where + "malformed sample";
            return std::nullopt;
        }
        std::istringstream rest(line.substr(i + 1));
        std::string value, timestamp, extra;
        // A timestamp may follow the value, and a third word is an error. A missing value leaves
        // the string empty, which parseValue refuses.
        rest >> value >> timestamp >> extra;
        if (!parseValue(value, sample.value) || !extra.empty()) {
            error = where + "malformed value";
            return std::nullopt;
        }
        const std::string family = familyOf(sample.name, exposition.types);
        auto type = exposition.types.find(family);
        // Since types are known only from lines already read, TYPE has to come before the first
        // sample of its family.
        if (type == exposition.types.end()) {
            error = where + "sample without a TYPE";
            return std::nullopt;
        }
        // Written as a negation so that NaN is refused as well.
        if (type->second == "counter" && !(sample.value >= 0)) {
            error = where + "a counter below zero";
            return std::nullopt;
        }
        // insert reports whether the key was new, so the same name with the same labels may appear
        // only once.
        if (!series.insert(seriesKey(sample.name, sample.labels)).second) {
            error = where + "repeated series";
            return std::nullopt;
        }
        sampled.insert(family);
        exposition.samples.push_back(std::move(sample));
    }
    // Buckets and counts stand on separate lines, so they can be compared only when the whole text
    // has been read.
    if (!checkHistograms(exposition, error)) return std::nullopt;
    return exposition;
}

}  // namespace servertest
