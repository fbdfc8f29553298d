// The machine registry: the first copy, later starts, the lobby order, guarded
// positions, the file format after flush, and a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/User.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "tests/core/CoreFixture.h"

namespace {

using coretest::GameDirs;
using coretest::runInFreshProcess;

// Builds an order list in the form the registry stores: one dictionary per machine, with the ID as
// text. The key is "slotID" with a small s, unlike "SlotID" in the list of machines, and a mix-up
// would make the entries unreadable.
engine::Array* orderOf(const std::vector<int>& ids) {
    engine::Array* order = engine::Array::create();
    for (int id : ids) {
        engine::Dictionary* entry = engine::Dictionary::create();
        entry->setString(std::to_string(id), "slotID");
        order->addObject(entry);
    }
    return order;
}

// The reverse of orderOf. The cast is unchecked, so the list may hold nothing but dictionaries
// that have a "slotID".
std::vector<int> idsOf(engine::Array* order) {
    std::vector<int> ids;
    for (const auto& entry : *order)
        ids.push_back(static_cast<engine::Dictionary*>(entry.get())->valueForKey("slotID")->intValue());
    return ids;
}

TEST(Registry, FirstStartCopiesThePackagedFileAndLaterStartsKeepTheirOwn) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        // The capture must start before the first use of the registry, since the copy is made and
        // logged while the shared object is being created.
        coretest::LogCapture log;
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_TRUE(log.contains("GameData.plist not exist ,Copy GameData.plist to " + dirs.registryFile()));
        EXPECT_EQ(registry->getgameDataPath(), dirs.registryFile());
        EXPECT_EQ(registry->getSlotlistCount(), 3);
        registry->setisInstalledWithID(2, true);
        EXPECT_TRUE(registry->save());
    }));
    EXPECT_NE(coretest::readFile(dirs.registryFile()).find("isInstalled"), std::string::npos);

    // A changed packaged copy must not matter now that the writable one exists.
    coretest::writeFile(dirs.packaged() + "GameData.plist", "not a plist");
    // The second start must find its own file and leave the packaged one unread. Machine 2 comes
    // back as installed, which the first start had saved, and machine 1 does not.
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        coretest::LogCapture log;
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_TRUE(log.contains("GameData.plist exist:" + dirs.registryFile()));
        EXPECT_EQ(registry->getSlotlistCount(), 3);
        EXPECT_TRUE(registry->getisInstalledWithID(2));
        EXPECT_FALSE(registry->getisInstalledWithID(1));
    }));
}

TEST(Registry, AMissingBaseOrderIsTakenFromThePackagedFile) {
    GameDirs dirs;
    // The writable file lists one machine and has no order at all. Only the missing order is
    // filled in from the packaged file: it names 1, 2 and 3, while the list of machines keeps its
    // single entry.
    coretest::writeFile(dirs.registryFile(),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Slotlist</key>"
                        "<array><dict><key>SlotID</key><string>1</string></dict></array></dict></plist>");
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_EQ(registry->getSlotlistCount(), 1);
        ASSERT_NE(registry->getSlotBaseOrder(), nullptr);
        EXPECT_EQ(idsOf(registry->getSlotBaseOrder()), (std::vector<int>{1, 2, 3}));
    }));
}

TEST(Registry, LobbyOrderPutsTheLimitedMachinesFirst) {
    struct Case {
        std::vector<int> base;
        std::vector<int> limited;  // {-1}: no limited list at all
        std::vector<int> expected;
    };
    // The limited machines come first in their own order, then the base machines that are not
    // among them. Base 1, 2, 3, 4 with limited 7, 3 gives 7, 3, 1, 2, 4: machine 3 is not
    // repeated, and 7 appears although the base does not know it.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, {-1}, {1, 2, 3, 4}}, {{1, 2, 3, 4}, {7, 3}, {7, 3, 1, 2, 4}}, {{1, 2}, {5}, {5, 1, 2}},
        {{1, 2, 3}, {}, {1, 2, 3}},         {{1, 2, 3}, {3, 2, 1}, {3, 2, 1}},
    };
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        for (const Case& c : cases) {
            // The list from the previous round is removed first, so that a case without a limited
            // list really has none. An empty list is a case of its own and must give the same
            // order as no list.
            registry->getgameData()->removeObjectForKey("SlotLimitedUnlockOrder");
            registry->addSlotBaseOrder(orderOf(c.base));
            if (c.limited != std::vector<int>{-1}) registry->addSlotLimitedUnlockOrder(orderOf(c.limited));
            engine::Array* out = engine::Array::create();
            // The array is handed over with something in it to show that genSlotOrder empties it
            // first. An entry left behind would be a string, which idsOf cannot read.
            out->addObject(engine::String::create("left over"));
            registry->genSlotOrder(out);
            EXPECT_EQ(idsOf(out), c.expected);
            for (int id : c.expected)
                EXPECT_EQ(registry->isInLimitedUnlockList(id),
                          std::find(c.limited.begin(), c.limited.end(), id) != c.limited.end());
        }
        registry->addSlotBaseOrder(nullptr);  // nothing given: the list stays
        EXPECT_EQ(idsOf(registry->getSlotBaseOrder()), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(registry->getIndexWithSlotIDInBaseOrder(2), 1);
        EXPECT_EQ(registry->getIndexWithSlotIDInBaseOrder(9), -1);
        // These two look in the list of machines, not in the base order. Both count positions from
        // 0 and answer -1 for an unknown ID.
        EXPECT_EQ(registry->getSlotIndexByID(3), 2);
        EXPECT_EQ(registry->getSlotIndexByID(9), -1);
    }));
}

TEST(Registry, PositionsOutsideTheListFailTheGuardedCheck) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        std::vector<std::string> messages;
        // The handler replaces the normal reaction to a failed check and collects the messages. It
        // refers to a local vector, so it is taken out again before the block ends.
        engine::setAssertHandler([&](const std::string& title, const std::string& message) {
            EXPECT_EQ(title, "Assert error");
            messages.push_back(message);
        });
        // With three machines the valid positions are 0 to 2, so 3 is the first one past the end.
        for (int position : {-1, 3, 100}) {
            messages.clear();
            EXPECT_EQ(registry->getSlotID(position), -1);
            EXPECT_FALSE(registry->getisSlotDownload(position));
            EXPECT_FALSE(registry->getisInstalled(position));
            EXPECT_EQ(registry->getMD5(position), nullptr);
            registry->setisInstalled(position, true);
            // Five calls were made, four reads and one write, and each must report exactly once.
            // The reads also have to return their neutral answers and not touch the list.
            ASSERT_EQ(messages.size(), 5u) << position;
            EXPECT_NE(messages[0].find("GameDataManager"), std::string::npos);
            EXPECT_NE(messages[0].find(" function:"), std::string::npos);
            EXPECT_NE(messages[0].find(" line:"), std::string::npos);
        }
        // Entries without a key read as missing.
        EXPECT_EQ(registry->getMD5(2), nullptr);
        EXPECT_FALSE(registry->getisIconDownload(2));
        engine::setAssertHandler(nullptr);
    }));
}

TEST(Registry, AfterFlushEveryValueInTheFileIsAStringElement) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        registry->setMD5WithID(1, "0123456789abcdef0123456789abcdef");
        EXPECT_TRUE(registry->flush());
        // The values in memory have to stay usable after the flush turned them into text, so the
        // flag is read again through the same object.
        EXPECT_TRUE(registry->getisSlotPerloadedWithID(1));  // <true/> read as the text "true"
        EXPECT_EQ(registry->getMD5WithID(1)->getString(), "0123456789abcdef0123456789abcdef");
    }));
    std::string xml = coretest::readFile(dirs.registryFile());
    // The names are searched without their closing bracket, so an element matches whether it is
    // written as <true/> or as <true>.
    for (const char* element : {"<integer", "<true", "<false", "<real"})
        EXPECT_EQ(xml.find(element), std::string::npos);
    EXPECT_NE(xml.find("-//Apple//DTD PLIST 1.0//EN"), std::string::npos);

    int status = 0;
    // A second, independent parser reads the file, so a mistake shared by the game's own reader
    // and writer would still show. The script walks through all nested values and counts those
    // that are not text. It needs python3 on the machine that runs the tests.
    std::string out = coretest::runCommand(
        "python3 -c \"import plistlib,sys\n"
        "def leaves(v):\n"
        "  if isinstance(v, dict):\n"
        "    for x in v.values(): yield from leaves(x)\n"
        "  elif isinstance(v, list):\n"
        "    for x in v: yield from leaves(x)\n"
        "  else: yield v\n"
        "root=plistlib.load(open(sys.argv[1],'rb'))\n"
        "bad=[v for v in leaves(root) if not isinstance(v, str)]\n"
        "print(len(list(leaves(root))), len(bad), list(root.keys()), root['Slotlist'][0]['SlotID'], "
        "root['Slotlist'][0]['MD5'])\" " +
            dirs.registryFile(),
        &status);
    ASSERT_EQ(status, 0) << out;
    // Expected are 26 values, none of them anything but text, and the top keys in this order. The
    // last field is the checksum set above, so the flush wrote the new value too.
    EXPECT_EQ(out, "26 0 ['Slotlist', 'SlotBaseOrder', 'Version'] 1 0123456789abcdef0123456789abcdef\n");
}

TEST(Registry, ADamagedFileWithoutALastGoodCopyIsSetAsideAndRebuiltFromThePackagedOne) {
    // Only the first text is broken XML. The other two parse well but have no list of machines or
    // an empty one, and a registry without machines counts as damaged as well.
    const std::string damaged[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>Slotlist</key><array><dict>",
        "<plist version=\"1.0\"><dict/></plist>",
        "<plist version=\"1.0\"><dict><key>Slotlist</key><array/></dict></plist>",
    };
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        GameDirs dirs;
        coretest::writeFile(dirs.registryFile(), content);
        ASSERT_FRESH_START(([&] {
            dirs.apply();
            coretest::LogCapture log;
            GameDataManager* registry = GameDataManager::sharedGameDataManager();
            EXPECT_EQ(registry->getSlotlistCount(), 3);
            EXPECT_TRUE(log.contains("is damaged; moved to"));
            EXPECT_TRUE(log.contains("rebuilt from the packaged registry and 0 installed machines"));
        }));
        std::vector<std::string> aside = dirs.writableFilesStartingWith("GameData.plist.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        // The file set aside must hold the damaged text unchanged, so nothing in it is lost by the
        // rebuild.
        EXPECT_EQ(coretest::readFile(dirs.writable() + aside[0]), content);
        // Both files are parsed and written out again before they are compared, so differences in
        // layout or spacing do not matter, only the content.
        EXPECT_EQ(
            engine::plist::writeToText(engine::plist::readDictionaryFromFile(dirs.registryFile())),
            engine::plist::writeToText(engine::plist::readDictionaryFromFile(dirs.packaged() + "GameData.plist")));
    }
}

TEST(Registry, ADamagedFileIsSetAsideAndItsLastGoodCopyLoaded) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        registry->setisInstalledWithID(2, true);
        registry->setMD5WithID(2, "0123456789abcdef0123456789abcdef");
        EXPECT_TRUE(registry->flush());
    }));
    // Cut short inside its closing tag.
    const std::string whole = coretest::readFile(dirs.registryFile());
    // The cut leaves "</pl" at the end. All the data is still there, but the file is incomplete
    // and must not be accepted.
    coretest::writeFile(dirs.registryFile(), whole.substr(0, whole.rfind("</plist>") + 4));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        coretest::LogCapture log;
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_TRUE(log.contains("the last good copy is loaded"));
        EXPECT_TRUE(registry->getisInstalledWithID(2));
        EXPECT_EQ(registry->getMD5WithID(2)->getString(), "0123456789abcdef0123456789abcdef");
        EXPECT_TRUE(registry->save());
    }));
    EXPECT_EQ(dirs.writableFilesStartingWith("GameData.plist.damaged-").size(), 1u);
    // The comparison is byte for byte, so the loaded copy must have held everything from the
    // flush, and writing the same data again must give the same text.
    EXPECT_EQ(coretest::readFile(dirs.registryFile()), whole) << "the next save writes the file whole again";
}

TEST(Registry, WithoutAWritableDirectoryThePackagedRegistryServesAndNothingIsWritten) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        // The path is emptied after apply() and before the first use of the registry, which looks
        // for its file while it is being created.
        engine::FileUtils::shared().setWritablePath("");
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_EQ(registry->getSlotlistCount(), 3);
        // The flush has to report failure and not pretend to have saved, while the machines stay
        // available in memory.
        EXPECT_FALSE(registry->flush());
        EXPECT_EQ(registry->getSlotlistCount(), 3);
    }));
    EXPECT_TRUE(dirs.writableFilesStartingWith("GameData").empty());
}

TEST(Registry, AFileThatCannotBeReadIsNeverReplacedAndThePackagedRegistryServes) {
    GameDirs dirs;
    // A folder where the file should be: it exists and cannot be read as a file.
    std::filesystem::create_directories(dirs.registryFile() + "/kept");
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        coretest::LogCapture log;
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        EXPECT_TRUE(log.contains("cannot be read; it is left as it is"));
        EXPECT_EQ(registry->getSlotlistCount(), 3);
        registry->setisInstalledWithID(2, true);
        EXPECT_FALSE(registry->flush());
    }));
    EXPECT_TRUE(std::filesystem::is_directory(dirs.registryFile() + "/kept"));
    // The exact list rules out a temporary file, a last good copy or a file set aside: apart from
    // the folder itself, nothing with this prefix was created.
    EXPECT_EQ(dirs.writableFilesStartingWith("GameData"), std::vector<std::string>{"GameData.plist"});
}

TEST(Registry, AddingAMachineGivesTheProfileAnEntryToo) {
    GameDirs dirs;
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        GameDataManager* registry = GameDataManager::sharedGameDataManager();
        // The profile is loaded before the machine is added. Loaded later, it would take four
        // entries from the registry by itself, and the step under test would not be seen.
        User* user = Game::sharedGame()->getUser();
        ASSERT_EQ(user->getslotUpgradeArray()->count(), 3u);
        // The checksum of the icon comes before that of the machine. Both are plain text, so
        // exchanged arguments would compile, and only the checks on the two getters would notice.
        registry->addItem2GameData(4, true, false, true, false, true, "icon-md5", "slot-md5");
        EXPECT_EQ(registry->getSlotlistCount(), 4);
        EXPECT_EQ(registry->getSlotIndexByID(4), 3);
        EXPECT_TRUE(registry->getisSlotDownloadWithID(4));
        EXPECT_FALSE(registry->getisSlotPerloadedWithID(4));
        EXPECT_TRUE(registry->getisIconDownloadWithID(4));
        EXPECT_TRUE(registry->getisInstalledWithID(4));
        EXPECT_EQ(registry->getIconMD5WithID(4)->getString(), "icon-md5");
        EXPECT_EQ(user->getslotUpgradeArray()->count(), 4u);
        EXPECT_EQ(user->getSlotCollectionLevel(4), 1);
        // Only the registry is written here, not the profile. The next start must still come up
        // with four entries, because the profile takes their number from the registry.
        EXPECT_TRUE(registry->flush());
    }));
    ASSERT_FRESH_START(([&] {
        dirs.apply();
        EXPECT_EQ(GameDataManager::sharedGameDataManager()->getSlotlistCount(), 4);
        EXPECT_EQ(GameDataManager::sharedGameDataManager()->getMD5WithID(4)->getString(), "slot-md5");
        EXPECT_EQ(Game::sharedGame()->getUser()->getslotUpgradeArray()->count(), 4u);
    }));
}

}  // namespace
