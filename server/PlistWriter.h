#pragma once
// Writes the XML property lists the tournament answers with, element by element.
// Every text is escaped, so a player's name can never change the document.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillserver {

class PlistWriter {
public:
    // A whole document: the XML declaration, the DOCTYPE and <plist>.
    PlistWriter();
    // A piece to splice into a document at `depth` (see raw()); no header.
    static PlistWriter fragment(int depth);

    PlistWriter& beginDict();
    PlistWriter& endDict();
    PlistWriter& beginArray();
    PlistWriter& endArray();
    PlistWriter& key(std::string_view name);
    PlistWriter& integer(int64_t value);
    PlistWriter& string(std::string_view text);
    // Lines written by a fragment of the same depth.
    PlistWriter& raw(std::string_view lines);
    // Room for a document of about `bytes`.
    PlistWriter& reserve(size_t bytes);

    // The finished document; the writer is spent.
    std::string finish();
    // A fragment's lines; the writer is spent.
    std::string finishFragment() { return std::move(out_); }

    // `text` with &, <, >, " and ' written as entities.
    static std::string escape(std::string_view text);

private:
    struct NoHeader {};
    explicit PlistWriter(NoHeader) {}
    void line(std::string_view content);
    void element(std::string_view open, std::string_view text, std::string_view close);

    std::string out_;
    int depth_ = 0;
};

}  // namespace quillserver
