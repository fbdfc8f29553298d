// The packages unpack, their digests match the slot list, the preloaded copies are the
// same bytes, the slot list and the first registry agree on the machines, and every
// machine carries its own maths.
#include <gtest/gtest.h>

#include <set>

#include "Classes/slot/rules/SlotDataManager.h"
#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tests/assets/GeneratedTree.h"
#include "tools/assetgen/FileDigest.h"

namespace fs = std::filesystem;
using assettests::GeneratedTree;

namespace {

// Gives null when the list cannot be read, so callers assert on the result first. They drain the
// autorelease pool only once they have finished with the dictionary and everything reached through
// it.
engine::Dictionary* serviceList() {
    return engine::plist::readDictionaryFromFile((GeneratedTree::shared().contentDir() / "service.plist").string());
}

}  // namespace

// A package that failed to unpack has an empty file set, so it is reported here under its machine
// number.
TEST(Packages, EveryPackageUnpacksWithItsFilesAtTheTop) {
    for (const auto& machine : GeneratedTree::shared().machines()) {
        EXPECT_TRUE(machine.iconFiles.count("SlotCard.png")) << "machine " << machine.number;
        EXPECT_TRUE(machine.slotFiles.count("slotinfo.plist")) << "machine " << machine.number;
        EXPECT_TRUE(machine.slotFiles.count("SlotiPhoneCommon.plist")) << "machine " << machine.number;
    }
}

TEST(Packages, SlotListDigestsMatchThePackages) {
    engine::Dictionary* root = serviceList();
    ASSERT_NE(root, nullptr);
    engine::Dictionary* list = root->dictionaryForKey("Slotlist");
    ASSERT_NE(list, nullptr);
    const auto& machines = GeneratedTree::shared().machines();
    // The loop below finds an entry for each machine; with equal counts that also rules out
    // entries for machines that do not exist.
    EXPECT_EQ(list->count(), machines.size());
    for (const auto& machine : machines) {
        const std::string n = std::to_string(machine.number);
        engine::Dictionary* entry = list->dictionaryForKey("Slot" + n);
        ASSERT_NE(entry, nullptr) << "Slot" << n;
        // Both devices are expected to point at the same two packages, so the digests are compared
        // with the same files each time.
        for (const char* device : {"iPhone", "iPad"}) {
            engine::Dictionary* d = entry->dictionaryForKey(device);
            ASSERT_NE(d, nullptr) << device;
            EXPECT_EQ(d->valueForKey("IconMD5")->getString(), assetgen::fileMd5(machine.iconZip));
            EXPECT_EQ(d->valueForKey("MD5")->getString(), assetgen::fileMd5(machine.slotZip));
            // The generated list keeps the literal @BASE_URL@ marker in front of the path, so the
            // comparison includes it unreplaced.
            EXPECT_EQ(d->valueForKey("IconURL")->getString(), "@BASE_URL@/Slot" + n + "/icon.zip");
            EXPECT_EQ(d->valueForKey("URL")->getString(), "@BASE_URL@/Slot" + n + "/slot.zip");
        }
    }
    // Drained last because root, list and the entries are still in use up to this point.
    engine::AutoreleasePool::current().drain();
}

TEST(Packages, OrderListsNameEveryMachineAscendingWithOneFeatured) {
    engine::Dictionary* root = serviceList();
    ASSERT_NE(root, nullptr);
    engine::Array* base = root->arrayForKey("SlotBaseOrder");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->count(), GeneratedTree::shared().machines().size());
    for (size_t i = 0; i < base->count(); ++i) {
        // Position i must hold id i + 1. Together with the equal count above this means ids 1 to
        // N, with no gap, repeat or wrong order.
        EXPECT_EQ(base->dictionaryAt(i)->valueForKey("slotID")->intValue(), static_cast<int>(i) + 1);
    }
    engine::Array* featured = root->arrayForKey("SlotLimitedUnlockOrder");
    ASSERT_NE(featured, nullptr);
    ASSERT_EQ(featured->count(), 1u);
    int id = featured->dictionaryAt(0)->valueForKey("slotID")->intValue();
    EXPECT_GT(id, 2) << "the featured machine should be one that is not preloaded";
    engine::AutoreleasePool::current().drain();
}

TEST(Packages, PreloadedMachinesShipTheSamePackagesAsTheServer) {
    const auto& tree = GeneratedTree::shared();
    engine::Dictionary* registry = engine::plist::readDictionaryFromFile((tree.appDir() / "GameData.plist").string());
    ASSERT_NE(registry, nullptr);
    engine::Array* slots = registry->arrayForKey("Slotlist");
    ASSERT_NE(slots, nullptr);
    ASSERT_NE(registry->arrayForKey("SlotBaseOrder"), nullptr);
    int preloaded = 0;
    for (size_t i = 0; i < slots->count(); ++i) {
        engine::Dictionary* entry = slots->dictionaryAt(i);
        int n = entry->valueForKey("SlotID")->intValue();
        // The registry is checked as a position-indexed list: the entry at index 0 must be machine
        // 1, at index 1 machine 2, and so on.
        EXPECT_EQ(n, static_cast<int>(i) + 1) << "machine n sits at position n - 1";
        // Only preloaded machines have packages in the application folder to compare; the others
        // just have their position checked.
        if (!entry->valueForKey("isSlotPerloaded")->boolValue()) continue;
        ++preloaded;
        // A machine shipped with the application must have its icon shipped as well.
        EXPECT_TRUE(entry->valueForKey("isIconPerloaded")->boolValue());
        const fs::path server = tree.contentDir() / ("Slot" + std::to_string(n));
        // The two places name the same package differently: for machine 2 the application has
        // Slot2.zip and Slot2Icon.zip, the server folder Slot2/slot.zip and Slot2/icon.zip.
        EXPECT_EQ(assetgen::fileMd5(tree.appDir() / ("Slot" + std::to_string(n) + ".zip")),
                  assetgen::fileMd5(server / "slot.zip"));
        EXPECT_EQ(assetgen::fileMd5(tree.appDir() / ("Slot" + std::to_string(n) + "Icon.zip")),
                  assetgen::fileMd5(server / "icon.zip"));
    }
    EXPECT_EQ(preloaded, 2);
    engine::AutoreleasePool::current().drain();
}

// A machine with a balance file in assets/machines carries it as "SlotData.plist" at
// the top of its package, the same bytes; the rules play it over the shipped shared
// file, and no two machines play the same strips. Machine 1 carries none: the shared
// file is its maths.
TEST(Packages, EveryMachineCarriesItsOwnMathsAtTheTop) {
    const auto& tree = GeneratedTree::shared();
    // These two are read once and used for each machine in the loop, so they are held by RefPtr
    // instead of depending on the autorelease pool.
    engine::RefPtr<engine::Dictionary> shared =
        engine::plist::readDictionaryFromFile((tree.appDir() / "Slot1Data.plist").string());
    engine::RefPtr<engine::Dictionary> special =
        engine::plist::readDictionaryFromFile((tree.appDir() / "SpecialWinData.plist").string());
    ASSERT_NE(shared.get(), nullptr);
    std::set<std::string> strips;
    std::string sharedStrip;
    for (const auto& machine : tree.machines()) {
        const std::string n = std::to_string(machine.number);
        const fs::path source = fs::path(QUILL_SOURCE_DIR) / "assets" / "machines" / ("Slot" + n + "Data.plist");
        EXPECT_FALSE(machine.iconFiles.count("SlotData.plist")) << "the maths rides in the machine package only";
        // Checked in both directions: a balance file in the sources must reach the package, and a
        // package may not carry one that has no source.
        ASSERT_EQ(machine.slotFiles.count("SlotData.plist") == 1, fs::exists(source)) << "machine " << n;
        if (machine.number == 1) {
            EXPECT_FALSE(fs::exists(source)) << "machine 1 plays the shared file";
            // Each id is followed by a blank so that different strips cannot join into the same
            // text: ids 1, 12 and ids 11, 2 would both read "112" without it.
            for (const auto& id : *shared->dictionaryForKey("LEVEL")->dictionaryForKey("REELS")->arrayForKey("reel1"))
                sharedStrip += static_cast<const engine::String*>(id.get())->getString() + " ";
            // The shared strip joins the set as well, so a machine whose own file leaves reel1 as
            // shipped is caught as a duplicate of machine 1.
            strips.insert(sharedStrip);
            continue;
        }
        // Compared by digest, so even a change of layout or line endings on the way into the
        // package fails.
        EXPECT_EQ(assetgen::fileMd5(machine.unpacked / "SlotData.plist"), assetgen::fileMd5(source)) << "machine " << n;
        engine::Dictionary* own = engine::plist::readDictionaryFromFile((machine.unpacked / "SlotData.plist").string());
        // The strip is taken from the merged dictionary, not from the machine's own file, because
        // the merged one is what the rules play. A null result means the machine's maths was not
        // accepted.
        engine::Dictionary* merged = SlotDataManager::withMachineMaths(shared.get(), own, special.get(), "Slot" + n);
        ASSERT_NE(merged, nullptr) << "machine " << n;
        std::string strip;
        for (const auto& id : *merged->dictionaryForKey("LEVEL")->dictionaryForKey("REELS")->arrayForKey("reel1"))
            strip += static_cast<const engine::String*>(id.get())->getString() + " ";
        strips.insert(strip);
    }
    // The set drops repeats, so it reaches the number of machines only if each reel1 strip is
    // different. The other reels are not compared.
    EXPECT_EQ(strips.size(), tree.machines().size());
    engine::AutoreleasePool::current().drain();
}
