#pragma once
// The key-value settings store: typed text/int/double/bool values under text keys,
// with defaults and flush. Values are kept as text in one property-list file in the
// writable directory ("Settings.plist"); `flush` replaces it atomically.
//
// Every flush also writes a last-good copy beside the file ("<name>.last-good", see
// LastGoodFile). A file that cannot be read back (damaged) is moved aside to
// "<name>.damaged-<time>" with a log line and the last-good copy is loaded; only when
// both are damaged does the store start empty. Nothing is silently overwritten while
// it could still be recovered: a file that exists but cannot be read at all is left
// alone and `flush` refuses to replace it.
//
// Main thread only, like the rest of the game's state.
#include <optional>
#include <string>

#include "engine/core/LastGoodFile.h"
#include "engine/core/Value.h"

namespace engine {

class SettingsStore {
public:
    static SettingsStore& shared();

    // Points the store at a file and loads it (tests use their own directory).
    // Otherwise the first use of a value opens <writable path>/Settings.plist.
    void open(const std::string& filePath);
    // The file in use (opening the default one when none is open yet).
    const std::string& filePath() const;

    // A missing key gives the default. Stored text is read with the engine's
    // text-to-number rules ("12.7" is 12 as an integer, clamped to the int range);
    // a bool is true for "true" or any non-zero number, so 5 reads as true.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    bool hasKey(const std::string& key) const;

    // Doubles are written as the shortest text that reads back exactly; bools as
    // "true"/"false".
    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setDoubleForKey(const std::string& key, double value);
    void setBoolForKey(const std::string& key, bool value);
    void removeKey(const std::string& key);

    // Writes every value to the file; false when the write failed (the old file stays).
    bool flush();

private:
    // The getters open the default file lazily, so the loaded state is mutable.
    void openDefaultIfNeeded() const;
    void load(const std::string& filePath) const;
    const String* stringFor(const std::string& key) const;
    void store(const std::string& key, std::string text);

    mutable std::string path_;
    mutable std::optional<LastGoodFile> file_;
    mutable RefPtr<Dictionary> values_;
    mutable bool opened_ = false;
    mutable bool dirty_ = false;
};

}  // namespace engine
