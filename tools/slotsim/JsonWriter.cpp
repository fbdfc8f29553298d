/*
 * Streams JSON directly, remembering just one flag per open level and whether a key was just
 * written. Values and opening brackets go through `separate`, which decides on the comma. Nesting
 * is not checked, so callers must pair each begin with its end.
 */
#include "tools/slotsim/JsonWriter.h"

#include <cmath>
#include <cstdio>

// In {"a":1,"b":2} the 1 follows a key and gets no comma; "b" finds the level no longer empty and
// gets one.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ << ',';
        first_.back() = false;
    }
}

void JsonWriter::open(char bracket) {
    // Must run before the push, since the comma belongs to the enclosing level.
    separate();
    out_ << bracket;
    first_.push_back(true);
}

void JsonWriter::close(char bracket) {
    out_ << bracket;
    if (!first_.empty()) first_.pop_back();
}

void JsonWriter::key(const std::string& name) {
    value(name);
    out_ << ':';
    afterKey_ = true;
}

void JsonWriter::value(double number) {
    separate();
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(number)) {
        out_ << "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", number);
    out_ << text;
}

void JsonWriter::value(const std::string& text) {
    separate();
    out_ << '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
    // characters.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out_ << "\\\""; break;
            case '\\': out_ << "\\\\"; break;
            case '\n': out_ << "\\n"; break;
            case '\t': out_ << "\\t"; break;
            case '\r': out_ << "\\r"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out_ << escaped;
                } else {
                    out_ << c;
                }
        }
    }
    out_ << '"';
}
