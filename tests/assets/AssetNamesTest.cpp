// Every file name the game loads exists where it loads it: in the application folder
// (as a file, or as a frame of the application's sheets), or in every machine's
// packages (as a file, or as a frame of the machine's sheets).
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tests/assets/GeneratedTree.h"

namespace fs = std::filesystem;
using assettests::GeneratedTree;

namespace {

// The numbers each "%d" pattern stands for.
const std::map<std::string, std::vector<int>>& patternRanges() {
    // Built on the first call and kept. The key must equal the listed name in full, so a new "%d"
    // name in the list needs its own entry here; without one `expanded` returns nothing for it.
    static const std::map<std::string, std::vector<int>> ranges = {
        {"%d.png", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 200, 300, 400, 500, 600}},
        {"Debris%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"ThemeDebris%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Lightning%d.png", {1, 2, 3}},
        {"PromotionDetail%d.png", {1, 2}},
        {"PuzzlePatch%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"SlotItem%d.png", {1, 2, 3, 4, 5}},
        {"SlotItem%dBg.png", {1, 2, 3, 4, 5}},
        {"linethumbnail%d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    return ranges;
}

// What lives in each machine's folder rather than the application's.
bool isMachineName(const std::string& name) {
    // Matched whole and case-sensitively. A machine file that is neither named here nor caught by
    // the two tests below counts as an application file and is looked for in the wrong folder.
    static const std::set<std::string> names = {"SlotCard.png",
                                                "SlotLoadingIcon.png",
                                                "SlotTitle.png",
                                                "SlotiPhoneCommon.plist",
                                                "SlotiPhone5.plist",
                                                "SlotSceneBottomView_1136.jpg",
                                                "TreasureMapBg_1136.jpg",
                                                "Smoke.plist",
                                                "Star.plist",
                                                "ReadyBomb.plist",
                                                "ReadyStar.plist",
                                                "Torch.plist",
                                                "slotinfo.plist",
                                                "slot_bgm.mp3",
                                                "reel_down.wav",
                                                "spin.wav",
                                                "bonus.wav",
                                                "scatter.wav",
                                                "icon_bomb.wav",
                                                "icon_bomb_disappear.wav",
                                                "icon_select.wav",
                                                "icon_select_blink.wav",
                                                "icon_lightning.wav",
                                                "fire.wav",
                                                "SlotSceneBottomView.png",
                                                "SlotSceneRightView.png",
                                                "TreasureMapBg.png"};
    if (names.count(name)) return true;
    // `rfind(prefix, 0)` can match only at position 0, so "SlotItem3Bg.png" is a machine name
    // while "ThemeSlotItem.png" would not be.
    for (const char* prefix : {"SlotItem", "linethumbnail", "ThemeDebris"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    // Symbol frames: "0.png" ... "600.png".
    std::string stem = fs::path(name).stem().string();
    // "400.png" has the stem "400" and belongs to the machines; "Debris4.png" fails on its "D" and
    // stays with the application.
    return fs::path(name).extension() == ".png" && !stem.empty() &&
           stem.find_first_not_of("0123456789") == std::string::npos;
}

// A plain name comes back as itself, a pattern as one name per number of its range. An empty
// result means a pattern without a range.
std::vector<std::string> expanded(const std::string& name) {
    auto range = patternRanges().find(name);
    if (name.find("%d") == std::string::npos) return {name};
    if (range == patternRanges().end()) return {};
    std::vector<std::string> names;
    for (int n : range->second) {
        std::string one = name;
        // Each number starts from a fresh copy of the pattern, and the 2 is the length of "%d":
        // "SlotItem%dBg.png" with 3 gives "SlotItem3Bg.png". Only the first "%d" is replaced.
        one.replace(one.find("%d"), 2, std::to_string(n));
        names.push_back(one);
    }
    return names;
}

// One name or pattern per line, with blank lines and lines starting with '#' left out. Nothing is
// trimmed, so a trailing space would become part of the name.
std::vector<std::string> listedNames() {
    std::ifstream in(ASSET_NAMES_FILE);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

}  // namespace

// The existence test below loops over the expanded names and so checks nothing for a pattern that
// expands to none; this test is what makes such a pattern fail.
TEST(AssetNames, EveryPatternHasARange) {
    for (const auto& name : listedNames()) {
        EXPECT_FALSE(expanded(name).empty()) << name << " has a %d without a known range";
    }
}

TEST(AssetNames, EveryNameExistsWhereTheGameLoadsIt) {
    const auto& tree = GeneratedTree::shared();
    // Fatal, because the per-machine loops below prove little with few machines. The tree stops
    // counting at the first missing number: without Slot3 it holds two machines and the test ends
    // here.
    ASSERT_GE(tree.machines().size(), 6u) << "the content tree in " << tree.contentDir() << " has too few machines";
    const auto appFrames = GeneratedTree::framesIn(tree.appDir());
    std::vector<std::set<std::string>> machineFrames;
    // Filled in the order of `tree.machines()`, so one index serves both lists below. The sheets
    // are read once here rather than again for each name.
    for (const auto& machine : tree.machines()) machineFrames.push_back(GeneratedTree::framesIn(machine.unpacked));

    for (const auto& pattern : listedNames()) {
        for (const auto& name : expanded(pattern)) {
            // The archives themselves are looked up in the content tree, since the unpacked folder
            // holds only what was inside them.
            if (name == "icon.zip" || name == "slot.zip") {
                for (const auto& machine : tree.machines()) {
                    EXPECT_TRUE(fs::exists(tree.contentDir() / ("Slot" + std::to_string(machine.number)) / name))
                        << name << " of machine " << machine.number;
                }
            } else if (name == "service.plist") {
                EXPECT_TRUE(fs::exists(tree.contentDir() / name));
            } else if (isMachineName(name)) {
                // Every machine must have the name, but any of three places will do: the icon
                // archive, the slot archive, or a frame in one of the machine's unpacked sheets.
                for (size_t i = 0; i < tree.machines().size(); ++i) {
                    const auto& machine = tree.machines()[i];
                    bool present =
                        machine.iconFiles.count(name) || machine.slotFiles.count(name) || machineFrames[i].count(name);
                    EXPECT_TRUE(present) << name << " is missing from machine " << machine.number << "'s packages";
                }
            } else {
                // An image packed into a sheet has no file of its own, so a frame of that name
                // counts as much as a file.
                EXPECT_TRUE(fs::exists(tree.appDir() / name) || appFrames.count(name))
                    << name << " is missing from the application folder and its sheets";
            }
        }
    }
}

// Stricter than the test above: the symbols must be frames of a sheet, a loose file of the same
// name does not count, and they are required whether or not the list of names mentions them.
TEST(AssetNames, SymbolFramesAreInEveryMachineSheet) {
    for (const auto& machine : GeneratedTree::shared().machines()) {
        auto frames = GeneratedTree::framesIn(machine.unpacked);
        for (const auto& name : expanded("%d.png"))
            EXPECT_TRUE(frames.count(name)) << name << " in machine " << machine.number;
        EXPECT_TRUE(frames.count("ThemeDebris1.png")) << "machine " << machine.number;
    }
}

// Both map files must lead each of the five fonts to a file in the application folder. The licence
// is found by the font file's stem: a font "Some.ttf" needs "Some-LICENSE.txt" beside it.
TEST(AssetNames, FontMapNamesEveryFontAndShipsItsFileAndLicence) {
    const auto& tree = GeneratedTree::shared();
    for (const char* mapFile : {"FontMap.plist", "fonts.plist"}) {
        engine::Dictionary* map = engine::plist::readDictionaryFromFile((tree.appDir() / mapFile).string());
        ASSERT_NE(map, nullptr) << mapFile;
        for (const char* font : {"AardvarkBold", "Helvetica-Bold", "Arial", "Arial-BoldMT", "Verdana-Bold"}) {
            std::string file = map->valueForKey(font)->getString();
            // Has to stop the test: an empty name joined to the application folder gives the
            // folder itself, which exists, so the file check below would pass for a font without a
            // file.
            ASSERT_FALSE(file.empty()) << font;
            EXPECT_TRUE(fs::exists(tree.appDir() / file)) << file;
            EXPECT_TRUE(fs::exists(tree.appDir() / (fs::path(file).stem().string() + "-LICENSE.txt"))) << file;
        }
    }
    // Drained after the loop, since `map` is a raw pointer in use until the last font is checked.
    engine::AutoreleasePool::current().drain();
}
