// Every property list parses with the engine's reader and with Python's plistlib; the
// machines' presentation switches are in range and vary across machines.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tests/assets/GeneratedTree.h"

namespace fs = std::filesystem;
using assettests::GeneratedTree;

// POSIX leaves this declaration to the program. It is handed to the child so that python3 runs
// with the same environment as the tests.
extern char** environ;

namespace {

std::vector<fs::path> everyPlist() {
    const auto& tree = GeneratedTree::shared();
    auto files = GeneratedTree::filesWith(tree.appDir(), {".plist"});
    for (const auto& machine : tree.machines()) {
        auto more = GeneratedTree::filesWith(machine.unpacked, {".plist"});
        files.insert(files.end(), more.begin(), more.end());
    }
    // The content folder is not scanned, so its one list is added by name.
    files.push_back(tree.contentDir() / "service.plist");
    return files;
}

// Exit status of python3 parsing every file, or -1 when python3 cannot be started.
int pythonParses(const std::vector<fs::path>& files) {
    // With -c, sys.argv[0] is "-c" itself and the files start at index 1. An exception from
    // plistlib ends the script with a nonzero status, so the first bad file stops the run and
    // shows in the traceback.
    std::vector<std::string> args = {"python3", "-c",
                                     "import plistlib,sys\n"
                                     "for f in sys.argv[1:]:\n"
                                     "    plistlib.load(open(f,'rb'))\n"};
    for (const auto& f : files) args.push_back(f.string());
    std::vector<char*> argv;
    // argv holds pointers into the strings of args. All the files must therefore be added before
    // this loop, since growing args could move the strings, and args must outlive the spawn call.
    for (auto& a : args) argv.push_back(a.data());
    // The argument array has to end with a null pointer; that is how its length is known.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so it counts as 1 and cannot be mistaken for
    // success or for the -1 of a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

TEST(Plists, EveryPlistParsesWithTheEngineReader) {
    auto files = everyPlist();
    // Guards against a pass over a nearly empty list when the tree was not generated or unpacked.
    EXPECT_GT(files.size(), 40u);
    for (const auto& path : files) {
        EXPECT_NE(engine::plist::readDictionaryFromFile(path.string()), nullptr) << path;
    }
    engine::AutoreleasePool::current().drain();
}

TEST(Plists, EveryPlistParsesWithPythonPlistlib) {
    int status = pythonParses(everyPlist());
    if (status == -1) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(status, 0) << "plistlib rejected a file (see its traceback above)";
}

TEST(Plists, MachineSwitchesAreInRangeAndVary) {
    // Collects the values met across the machines: the checks in the loop keep each one in range,
    // the sets afterwards show whether they vary.
    std::set<int> selects, bombs, rotates;
    for (const auto& machine : GeneratedTree::shared().machines()) {
        engine::Dictionary* info =
            engine::plist::readDictionaryFromFile((machine.unpacked / "slotinfo.plist").string());
        ASSERT_NE(info, nullptr) << "machine " << machine.number;
        int select = info->valueForKey("SymbolSelect")->intValue();
        int bomb = info->valueForKey("SymbolBomb")->intValue();
        EXPECT_TRUE(select >= 1 && select <= 4) << "machine " << machine.number;
        EXPECT_TRUE(bomb == 1 || bomb == 2) << "machine " << machine.number;
        selects.insert(select);
        bombs.insert(bomb);
        rotates.insert(info->valueForKey("isSpinBtnRotate")->boolValue());
    }
    // Equality asks for each of the four values on at least one machine, so dropping the last
    // machine that uses one of them fails here even though the rest stay in range.
    EXPECT_EQ(selects, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(bombs, (std::set<int>{1, 2}));
    // The flag is stored as 0 or 1, so two members mean that some machines rotate the button and
    // some do not.
    EXPECT_EQ(rotates.size(), 2u);
    engine::AutoreleasePool::current().drain();
}

TEST(Plists, ParticlePicturesShipBesideTheirPlists) {
    for (const auto& machine : GeneratedTree::shared().machines()) {
        for (const char* name : {"Smoke.plist", "Star.plist", "ReadyBomb.plist", "ReadyStar.plist", "Torch.plist"}) {
            engine::Dictionary* emitter = engine::plist::readDictionaryFromFile((machine.unpacked / name).string());
            ASSERT_NE(emitter, nullptr) << name;
            EXPECT_GT(emitter->valueForKey("totalParticles")->intValue(), 0) << name;
            std::string texture = emitter->valueForKey("textureFileName")->getString();
            // The texture name is resolved in the folder of the plist itself; a picture present
            // only in the application folder does not count.
            EXPECT_TRUE(fs::exists(machine.unpacked / texture)) << name << " names " << texture;
        }
    }
    engine::AutoreleasePool::current().drain();
}
