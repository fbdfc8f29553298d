#pragma once
// The registry of the machines the game knows, kept in "GameData.plist" in the
// writable directory: per machine ("Slotlist", machine n at position n - 1) whether
// its art and icon packages are present and installed and their checksums, plus the
// lobby's base order ("SlotBaseOrder") and the machines open at any level
// ("SlotLimitedUnlockOrder"). Every value in the file is text; flags are "1"/"0".
//
// The packaged "GameData.plist" is copied out on first start. Every save also writes a
// last-good copy ("GameData.plist.last-good"), each atomically. A writable registry
// that cannot be read, or that reads but lacks what the game needs (a "Slotlist" of
// machines 1..n in order), is damaged: it is moved aside as
// "GameData.plist.damaged-<time>" and the last-good copy is loaded. When both are
// damaged the registry is rebuilt from the packaged one plus the machine folders that
// are really installed (their install records verified), so an installed machine is
// never forgotten. Opening also finishes or undoes machine installs that a kill
// interrupted (MachineFolder) and records the versions that made it into place.
//
// Positions are checked: a position outside "Slotlist" fails a guarded check
// ("Assert error") and the getter answers false, -1 or nothing.
#include <optional>
#include <string>

#include "Classes/core/MachineFolder.h"
#include "engine/core/LastGoodFile.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class GameDataManager : public engine::Ref {
public:
    static GameDataManager* sharedGameDataManager();

    // The writable directory with a trailing "/"; asked of the platform once and
    // kept, unless the platform had no answer yet (then asked again next time).
    static std::string getWriteableResourcePath();

    virtual engine::Dictionary* getgameData() const { return gameData_.get(); }
    virtual void setgameData(engine::Dictionary* data) { gameData_ = data; }
    virtual std::string getgameDataPath() const { return gameDataPath_; }
    virtual void setgameDataPath(const std::string& path) { gameDataPath_ = path; }

    // ---- By position in "Slotlist" (from 0) -----------------------------------------
    int getSlotlistCount() const;
    // -1 when the entry has no "SlotID".
    int getSlotID(int i) const;
    bool getisSlotDownload(int i) const;
    bool getisIconDownload(int i) const;
    bool getisSlotPerloaded(int i) const;
    bool getisIconPerloaded(int i) const;
    bool getisInstalled(int i) const;
    // The checksum text object itself, or nullptr when the key is missing.
    engine::String* getMD5(int i) const;
    engine::String* getIconMD5(int i) const;
    void setisSlotDownload(int i, bool flag);
    void setisIconDownload(int i, bool flag);
    void setisInstalled(int i, bool flag);
    void setMD5(int i, const std::string& md5);
    void setIconMD5(int i, const std::string& md5);

    // ---- By machine number (from 1); the number must be in "Slotlist" ----------------
    // Position of the first entry whose "SlotID" is n, or -1.
    int getSlotIndexByID(int n) const;
    bool getisSlotDownloadWithID(int n) const;
    bool getisIconDownloadWithID(int n) const;
    bool getisInstalledWithID(int n) const;
    bool getisSlotPerloadedWithID(int n) const;
    bool getisIconPerloadedWithID(int n) const;
    engine::String* getMD5WithID(int n) const;
    engine::String* getIconMD5WithID(int n) const;
    void setisSlotDownloadWithID(int n, bool flag);
    void setisIconDownloadWithID(int n, bool flag);
    void setisInstalledWithID(int n, bool flag);
    void setMD5WithID(int n, const std::string& md5);
    void setIconMD5WithID(int n, const std::string& md5);

    // Marks what a machine folder's record says is installed: the art package as
    // installed and downloaded with its MD5, the icon package as downloaded with its MD5
    // (a preloaded package is not marked downloaded).
    void setInstalledFromRecord(int n, const InstallRecord& record);

    // Appends machine n to "Slotlist" and has the game context give the profile a
    // default entry for it, so the profile's per-machine arrays keep the same length.
    void addItem2GameData(int n, bool isSlotDownload, bool isSlotPerloaded, bool isIconDownload, bool isIconPerloaded,
                          bool isInstalled, const std::string& iconMD5, const std::string& md5);

    // ---- Lobby order ----------------------------------------------------------------
    engine::Array* getSlotBaseOrder() const;
    engine::Array* getSlotLimitedUnlockOrder() const;
    // Replace the list; nullptr leaves it unchanged.
    void addSlotBaseOrder(engine::Array* order);
    void addSlotLimitedUnlockOrder(engine::Array* order);
    // Position of machine n in "SlotBaseOrder", or -1.
    int getIndexWithSlotIDInBaseOrder(int n) const;
    bool isInLimitedUnlockList(int n) const;
    // Empties `out` and fills it with the lobby order: the limited list first, then the
    // base order without the machines already listed. Entries are the lists' own
    // dictionaries.
    void genSlotOrder(engine::Array* out) const;

    // ---- Storage --------------------------------------------------------------------
    // Writes the registry as an XML property list (every scalar a "string" element,
    // keys in the dictionary's order), then its last-good copy; false when the write
    // failed or the registry lacks what the game needs (the previous file stays).
    bool save();
    // Writes, then reloads the file so memory holds exactly what was written.
    bool flush();

private:
    GameDataManager() = default;
    void open();
    // The writable registry: the file, its last-good copy, the packaged copy on a first
    // start, or a rebuilt one; nullptr when none can be had.
    engine::Dictionary* loadWritableCopy();
    engine::Dictionary* copyGameData2Cache();
    engine::Dictionary* rebuildFromInstalledMachines();
    // Records the versions that interrupted installs left in place.
    void recordRecoveredInstalls(const std::vector<int>& slotIDs);
    engine::Array* slotlist() const;
    engine::Dictionary* entryAt(int i) const;
    bool flagAt(int i, const char* key) const;
    engine::String* textAt(int i, const char* key) const;
    void setTextAt(int i, const char* key, const std::string& text);

    engine::RefPtr<engine::Dictionary> gameData_;
    std::string gameDataPath_;
    std::optional<engine::LastGoodFile> file_;
};
