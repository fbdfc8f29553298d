/*
 * Builds the document by appending lines to one string, with depth_ as the number of tabs before
 * each. Containers go through line(), keys and values through element(), which escapes their text.
 * Begin and end calls have to be paired by the caller, as nothing here checks the nesting. A
 * document ends with finish(), a fragment with finishFragment(), since a fragment has no <plist>
 * to close.
 */
#include "server/PlistWriter.h"

#include <cstdio>

namespace quillserver {

PlistWriter::PlistWriter() {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

// The starting depth only sets the indentation, so that the lines match the place where raw()
// inserts them.
PlistWriter PlistWriter::fragment(int depth) {
    PlistWriter writer{NoHeader{}};
    writer.depth_ = depth;
    return writer;
}

// Appended without escaping or indentation: the text has to be complete plist lines already.
PlistWriter& PlistWriter::raw(std::string_view lines) {
    out_.append(lines);
    return *this;
}

PlistWriter& PlistWriter::reserve(size_t bytes) {
    out_.reserve(bytes);
    return *this;
}

// Only `text` is escaped; `open` and `close` are written as they are, so they must be fixed tags
// and not outside text.
void PlistWriter::element(std::string_view open, std::string_view text, std::string_view close) {
    out_.append(static_cast<size_t>(depth_), '\t');
    out_.append(open);
    // Escaped in place: no text of its own for every element.
    for (char c : text) {
        switch (c) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            case '"':
                out_ += "&quot;";
                break;
            case '\'':
                out_ += "&apos;";
                break;
            default:
                out_.push_back(c);
        }
    }
    out_.append(close);
    out_.push_back('\n');
}

void PlistWriter::line(std::string_view content) {
    out_.append(static_cast<size_t>(depth_), '\t');
    out_.append(content);
    out_.push_back('\n');
}

PlistWriter& PlistWriter::beginDict() {
    line("<dict>");
    ++depth_;
    return *this;
}

PlistWriter& PlistWriter::endDict() {
    // Lowered before the tag is written, so it lines up with its opening tag. An end without a
    // begin would make the depth negative, and the cast to size_t in line() would turn that into a
    // huge tab count.
    --depth_;
    line("</dict>");
    return *this;
}

PlistWriter& PlistWriter::beginArray() {
    line("<array>");
    ++depth_;
    return *this;
}

PlistWriter& PlistWriter::endArray() {
    --depth_;
    line("</array>");
    return *this;
}

PlistWriter& PlistWriter::key(std::string_view name) {
    element("<key>", name, "</key>");
    return *this;
}

PlistWriter& PlistWriter::integer(int64_t value) {
    // The longest value, the lowest int64_t, takes 20 characters with its sign, so it fits with
    // the terminator.
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    element("<integer>", std::string_view(digits, static_cast<size_t>(length)), "</integer>");
    return *this;
}

PlistWriter& PlistWriter::string(std::string_view text) {
    element("<string>", text, "</string>");
    return *this;
}

std::string PlistWriter::finish() {
    out_ += "</plist>\n";
    // The explicit move is needed because a member is not moved implicitly on return; without it
    // the whole document would be copied.
    return std::move(out_);
}

std::string PlistWriter::escape(std::string_view text) {
    std::string out;
    // A lower bound only: each "&" grows to five characters, and the string reallocates if needed.
    // The replacements match those in element(), so a change to one belongs in both.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace quillserver
