#pragma once
// A file that survives damage: every save writes the main file and then a second
// copy beside it ("<name>.last-good"), each replaced atomically, and only content
// that passes the owner's check is written at all. So the last-good copy always
// holds a good version (the newest, or the one before when a save was cut short).
//
// Loading takes the main file when it passes the check; a damaged main file is moved
// aside ("<name>.damaged-<time>") and the last-good copy is loaded instead, with a
// log line; a damaged last-good copy is moved aside too. Nothing is ever deleted or
// written over while it might still be recovered: a main file that exists but cannot
// be read at all (no permission, an I/O error) is left where it is, and saves refuse
// to replace it.
//
// Not thread-safe; one owner uses it.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class LastGoodFile {
public:
    // Whether a text is usable: it parses and holds what the owner needs.
    using Check = std::function<bool(std::string_view text)>;

    enum class Source {
        Nothing,   // neither file exists or passes the check
        Main,      // the main file
        LastGood,  // the main file is missing or damaged; the last-good copy served
    };
    struct Loaded {
        Source source = Source::Nothing;
        std::string text;
        // A file was found damaged and moved aside during this load.
        bool setAside = false;
    };

    LastGoodFile(std::string path, Check isGood);

    const std::string& path() const { return path_; }
    std::string lastGoodPath() const { return path_ + kLastGoodSuffix; }

    // Sweeps temporaries of killed writers, then reads as described above.
    Loaded load();
    // Writes `content` to the main file and then to the last-good copy. False, with a
    // log line, when the content fails the check, the main file may not be replaced,
    // or the main file could not be written; a failed last-good write only logs.
    bool save(std::string_view content);
    // Whether saves refuse to replace the main file (it exists but could not be read).
    bool isWriteBlocked() const { return writeBlocked_; }

    static constexpr const char* kLastGoodSuffix = ".last-good";

private:
    enum class Read { Missing, Unreadable, Damaged, Good };
    Read readChecked(const std::string& file, std::string& text) const;
    // Moves a damaged file to "<file>.damaged-<time>"; false when it could not be moved.
    bool setAside(const std::string& file) const;

    std::string path_;
    Check isGood_;
    bool writeBlocked_ = false;
};

}  // namespace engine
