#pragma once
// A strict reader of the Prometheus text exposition format (version 0.0.4), as a scraper
// would read it: comment lines, sample lines with label sets, and the rules a histogram
// must keep. Anything out of place is an error naming the line.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

using Labels = std::map<std::string, std::string>;

struct Sample {
    std::string name;
    Labels labels;
    double value = 0;
};

struct Exposition {
    std::map<std::string, std::string> types;  // family name -> counter, gauge, histogram...
    std::vector<Sample> samples;

    // The value of the series with exactly these labels, if present.
    std::optional<double> value(const std::string& name, const Labels& labels = {}) const;
    // The value, or 0 when the series is absent (a counter not yet moved).
    double count(const std::string& name, const Labels& labels = {}) const { return value(name, labels).value_or(0); }
};

// Nothing, with `error` set, when the text breaks the format: a malformed line, a sample
// without a TYPE before it, a family typed twice, a repeated series, a counter below 0, or a
// histogram whose buckets are not cumulative and ascending, lack +Inf, or disagree with
// its _count.
std::optional<Exposition> parsePrometheus(const std::string& text, std::string& error);

}  // namespace servertest
