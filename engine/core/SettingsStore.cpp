/*
 * Holds settings as text in an in-memory dictionary and moves it to and from disk through a
 * LastGoodFile. Getters, setters and flush first go through openDefaultIfNeeded, which loads the
 * default file as soon as a writable directory is known and otherwise supplies a memory-only
 * dictionary. Setters meet in store, which marks the state dirty only on a real change, and flush
 * saves only dirty state.
 */
#include "engine/core/SettingsStore.h"

#include <charconv>
#include <climits>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace engine {
namespace {

constexpr const char* kFileName = "Settings.plist";

RefPtr<Dictionary> emptyValues() { return RefPtr<Dictionary>::adopt(new Dictionary()); }

}  // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore instance;
    return instance;
}

const std::string& SettingsStore::filePath() const {
    openDefaultIfNeeded();
    return path_;
}

void SettingsStore::open(const std::string& filePath) { load(filePath); }

// Resets the whole state before looking at the disk, so the early return leaves an opened, empty
// store with nothing to save. Unflushed values of a previously open file are dropped.
void SettingsStore::load(const std::string& filePath) const {
    path_ = filePath;
    opened_ = true;
    dirty_ = false;
    values_ = emptyValues();
    file_.emplace(filePath, [](std::string_view text) { return plist::readDictionaryFromText(text) != nullptr; });
    LastGoodFile::Loaded loaded = file_->load();
    if (loaded.source == LastGoodFile::Source::Nothing) {
        if (loaded.setAside)
            log("SettingsStore::open %s and its last good copy are damaged; starting empty", filePath.c_str());
        return;
    }
    // The reader returns an autoreleased dictionary; assigning it to the RefPtr retains it past
    // the next drain.
    values_ = plist::readDictionaryFromText(loaded.text);
    // Loaded from the copy: the main file is written again at the next flush.
    if (loaded.source == LastGoodFile::Source::LastGood) dirty_ = true;
}

// The shared store may be used before the host has named the writable directory;
// values set until then are kept and laid over the file once it opens.
void SettingsStore::openDefaultIfNeeded() const {
    // opened_ stays false while there is no directory, so each later use tries again.
    if (opened_) return;
    const std::string& dir = FileUtils::shared().getWritablePath();
    if (dir.empty()) {
        if (!values_) {
            log("SettingsStore: no writable directory yet; values stay in memory until there is one");
            values_ = emptyValues();
        }
        return;
    }
    // load replaces values_, so this reference keeps the early values alive for the merge.
    RefPtr<Dictionary> early = values_;
    load(dir + kFileName);
    // Early values win over the file: early a=1 over a file with a=2, b=3 gives a=1, b=3, and the
    // result is dirty so that the next flush saves it.
    if (early && early->count() > 0 && !file_->isWriteBlocked()) {
        for (const auto& [key, value] : early->entries()) values_->setObject(value.get(), key);
        dirty_ = true;
    }
}

const String* SettingsStore::stringFor(const std::string& key) const {
    openDefaultIfNeeded();
    return values_->get<String>(key);
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const String* text = stringFor(key);
    return text ? text->getString() : defaultValue;
}

// Reads through long long so that large texts can be clamped: "3000000000" gives 2147483647.
int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    const String* text = stringFor(key);
    if (!text) return defaultValue;
    long long value = text->longValue();
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) const {
    const String* text = stringFor(key);
    return text ? text->doubleValue() : defaultValue;
}

// Stricter than textToFlag: "yes" has no number prefix and reads as false here, while textToFlag
// takes it as true.
bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    const String* text = stringFor(key);
    if (!text) return defaultValue;
    return text->getString() == "true" || text->longValue() != 0;
}

bool SettingsStore::hasKey(const std::string& key) const {
    openDefaultIfNeeded();
    return values_->hasKey(key);
}

void SettingsStore::store(const std::string& key, std::string text) {
    openDefaultIfNeeded();
    // An equal text leaves the store clean. A value that is not a String gives nullptr here and is
    // replaced.
    if (const String* old = values_->get<String>(key); old && old->getString() == text) return;
    values_->setObject(RefPtr<String>::adopt(new String(std::move(text))).get(), key);
    dirty_ = true;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { store(key, value); }

void SettingsStore::setIntegerForKey(const std::string& key, int value) { store(key, std::to_string(value)); }

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    // The shortest text that reads back as exactly the same double.
    char buffer[64];
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    store(key, std::string(buffer, result.ptr));
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { store(key, value ? "true" : "false"); }

void SettingsStore::removeKey(const std::string& key) {
    openDefaultIfNeeded();
    if (!values_->hasKey(key)) return;
    values_->removeObjectForKey(key);
    dirty_ = true;
}

bool SettingsStore::flush() {
    openDefaultIfNeeded();
    // Must come before file_ is used: without a directory nothing has been loaded and the optional
    // is still empty.
    if (path_.empty()) {
        log("SettingsStore::flush: no writable directory; nothing saved");
        return false;
    }
    if (file_->isWriteBlocked()) {
        log("SettingsStore::flush %s: the file on disk could not be read; not overwriting it", path_.c_str());
        return false;
    }
    if (!dirty_) return true;
    // A failed save leaves dirty_ set, so the next flush tries again.
    if (!file_->save(plist::writeToText(values_.get()))) return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
