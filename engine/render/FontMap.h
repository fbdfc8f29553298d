#pragma once
// The game's font names ("AardvarkBold", "Helvetica-Bold", ...) to TrueType files.
//
// The map is a property list in the resources, "fonts.plist":
//   <dict><key>AardvarkBold</key><string>fonts/AardvarkBold.ttf</string> ...</dict>
// each file resolved through FileUtils. A name the map lacks, or whose file is missing,
// falls back to the system's DejaVu family (bold names to DejaVu Sans Bold), so text
// still shows before the asset pipeline ships its fonts. A name ending in ".ttf" is a
// file name itself.
#include <string>
#include <unordered_map>

namespace engine {

class FontMap {
public:
    static constexpr const char* kDefaultMapFile = "fonts.plist";

    // Reads the map; false (with a log line) when the file is missing or unreadable,
    // which leaves only the fallbacks.
    bool load(const std::string& plistName = kDefaultMapFile);
    void setFile(const std::string& fontName, const std::string& file) { files_[fontName] = file; }
    void clear() { files_.clear(); }

    // The full path of the font file for a name; empty (with a log line) when not even
    // a fallback font exists.
    std::string pathFor(const std::string& fontName) const;
    // The fallback font for a name: DejaVu Sans, bold for names that say so.
    static std::string fallbackPathFor(const std::string& fontName);

private:
    std::unordered_map<std::string, std::string> files_;
};

}  // namespace engine
