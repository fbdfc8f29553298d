/*
 * Builds the app folder, the icons and the content folder from the asset lists. load must succeed
 * first: it fills the lists, the machines and maker_, which the jobs then read. generate clears
 * the old output and runs pictures, sounds and data files as jobs on several threads; picture jobs
 * also collect frames in sheets_, which writeSheets packs afterwards, and writePackages zips each
 * machine's stage folder last and lists the archives in service.plist. While jobs run, mutex_
 * guards sheets_ and the file count, and engineValuesMutex is held wherever engine values are
 * built or read.
 */
#include "tools/assetgen/Pipeline.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Value.h"
#include "tools/assetgen/EngineValues.h"
#include "tools/assetgen/FileDigest.h"
#include "tools/assetgen/MusicSynth.h"
#include "tools/assetgen/ProgramRunner.h"
#include "tools/assetgen/SoundMaker.h"
#include "tools/assetgen/ZipWriter.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Where Debian installs fonts and the licence of each package.
const fs::path kSystemFonts = "/usr/share/fonts";
const fs::path kPackageDocs = "/usr/share/doc";

// The slot list carries this in front of every package address; the content server
// replaces it with its own base address when it answers.
const std::string kBaseUrlToken = "@BASE_URL@";

// Only the exact text "1" switches a flag on; "true" or "yes" leaves it off.
bool flag(const Params& params, const std::string& key) {
    return paramText(params, key, "0") == "1";
}

// Searches the font tree by file name alone and takes the first match. An error while walking ends
// the search as if the font were not there.
std::optional<fs::path> findFont(const std::string& file) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kSystemFonts, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == file) return it->path();
    }
    return std::nullopt;
}

// Reads the payline shapes under LEVEL / LinesData. The result holds plain numbers, so it stays
// valid after the pool is drained; a file without that data gives an empty list, which load
// refuses.
std::vector<PaylineShape> readPaylines(const fs::path& slotData) {
    std::vector<PaylineShape> lines;
    std::lock_guard lock(engineValuesMutex());
    engine::Dictionary* root = engine::plist::readDictionaryFromFile(slotData.string());
    engine::Dictionary* level = root ? root->dictionaryForKey("LEVEL") : nullptr;
    engine::Dictionary* data = level ? level->dictionaryForKey("LinesData") : nullptr;
    if (data) {
        int count = level->valueForKey("line")->intValue();
        for (int i = 1; i <= count; ++i) {
            engine::Array* rows = data->arrayForKey("Line" + std::to_string(i));
            engine::Dictionary* colour = data->dictionaryForKey("Line" + std::to_string(i) + "Color");
            // Stops instead of skipping: a skipped line would shift the later ones, and
            // PictureMaker takes payline n from index n - 1.
            if (!rows || rows->count() != 5) break;
            PaylineShape shape;
            // A row outside 0 to 2 is pulled back onto the grid, and a missing one becomes the
            // middle row.
            for (size_t r = 0; r < 5; ++r)
                shape.rows[r] = std::clamp(rows->stringAt(r) ? rows->stringAt(r)->intValue() : 1, 0, 2);
            // A line without a colour entry keeps the white of PaylineShape.
            if (colour) {
                shape.red = colour->valueForKey("Red")->intValue();
                shape.green = colour->valueForKey("Green")->intValue();
                shape.blue = colour->valueForKey("Blue")->intValue();
            }
            lines.push_back(shape);
        }
    }
    engine::AutoreleasePool::current().drain();
    return lines;
}

// An icon's folder names its size ("48x48/apps/..."), which must be the picture's own;
// the scalable one is an SVG.
bool checkIcon(const PictureEntry& icon) {
    const fs::path name(icon.name);
    const std::string folder = name.begin() == name.end() ? "" : name.begin()->string();
    if (folder == "scalable") {
        if (name.extension() == ".svg") return true;
        engine::log("Pipeline::load icon %s: the scalable icon is an .svg", icon.name.c_str());
        return false;
    }
    // The sizes are compared as text, so W=48 H=48 matches the folder "48x48", while W=48.0 would
    // not.
    const std::string size = paramText(icon.params, "W") + "x" + paramText(icon.params, "H");
    if (folder == size && paramText(icon.params, "W") == paramText(icon.params, "H") && name.extension() == ".png")
        return true;
    engine::log("Pipeline::load icon %s: a square .png under the folder of its size (W=%s H=%s)", icon.name.c_str(),
                paramText(icon.params, "W").c_str(), paramText(icon.params, "H").c_str());
    return false;
}

// Writes every value as a string. Jobs on several threads call this, so the lock covers the
// building, the writing and the drain, and the drain comes last, when nothing here uses the values
// any more.
bool writeDictionary(const std::map<std::string, std::string>& values, const fs::path& path) {
    std::lock_guard lock(engineValuesMutex());
    auto* root = engine::Dictionary::create();
    for (const auto& [key, value] : values) root->setString(value, key);
    bool ok = engine::plist::writeToFile(root, path.string());
    engine::AutoreleasePool::current().drain();
    return ok;
}

}  // namespace

// Fills the {{NAME}} references in values from the same set, so TOP={{TILE1}} takes the text of
// TILE1. A reference that cannot be filled fails the whole set, but text that still holds "{{"
// after the second round is returned as it stands.
std::optional<Params> resolveParams(const Params& params, const std::string& context) {
    Params out = params;
    // Two rounds let a value name another that is itself a reference (TOP={{TILE1}}).
    for (int round = 0; round < 2; ++round) {
        for (auto& [key, value] : out) {
            if (value.find("{{") == std::string::npos) continue;
            auto filled = TemplateLibrary::fill(value, out, context + " " + key);
            if (!filled) return std::nullopt;
            value = *filled;
        }
    }
    return out;
}

// The stage lies beside the content folder: content "build/content" gives "build/assetgen-stage".
fs::path Pipeline::stageRoot() const {
    // Spelt without "..": the content folder is removed before the stage is, and a path
    // through a folder that is gone leads nowhere, which left last run's files staged.
    return (options_.content / "..").lexically_normal() / "assetgen-stage";
}

fs::path Pipeline::stageDir(int machine) const {
    return stageRoot() / ("Slot" + std::to_string(machine));
}

// Takes mutex_ itself, which is why a picture job closes its own locked block before it calls
// this.
void Pipeline::counted(int files) {
    std::lock_guard lock(mutex_);
    filesWritten_ += files;
}

// Reads and checks all the lists before anything is written, stopping at the first bad one.
// Machines are appended to machines_ without clearing it, so load is meant to run once per
// Pipeline.
bool Pipeline::load() {
    const fs::path assets = options_.source / "assets";
    if (!library_.load(assets)) return false;
    auto pictures = Manifest::read(assets / "app" / "pictures.txt");
    auto sounds = Manifest::read(assets / "sounds" / "app.txt");
    auto fonts = Manifest::read(assets / "fonts" / "fonts.txt");
    auto icons = Manifest::read(assets / "app" / "icons.txt");
    if (!pictures || !sounds || !fonts || !icons) return false;
    if (!std::all_of(icons->begin(), icons->end(), checkIcon)) return false;
    appPictures_ = std::move(*pictures);
    appIcons_ = std::move(*icons);
    appSounds_ = std::move(*sounds);
    fonts_ = std::move(*fonts);

    std::vector<fs::path> themeFiles;
    for (const auto& entry : fs::directory_iterator(assets / "machines")) {
        if (entry.path().extension() == ".theme") themeFiles.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting makes the first error reported the same on
    // each run.
    std::sort(themeFiles.begin(), themeFiles.end());
    for (const auto& file : themeFiles) {
        auto theme = Manifest::readParams(file);
        if (!theme) return false;
        MachineTheme machine;
        machine.number = static_cast<int>(paramNumber(*theme, "NUMBER", 0));
        if (machine.number <= 0) {
            engine::log("Pipeline::load %s has no NUMBER", file.c_str());
            return false;
        }
        // The theme is kept with its references unfilled, because sounds and particles first lay
        // their own keys over it and resolve the merged set. Pictures are resolved right here, as
        // their lines were read with the theme underneath.
        machine.params = *theme;
        auto list = Manifest::read(assets / "machines" / "pictures.txt", *theme);
        if (!list) return false;
        for (auto& entry : *list) {
            auto resolved = resolveParams(entry.params, entry.name);
            if (!resolved) return false;
            entry.params = std::move(*resolved);
        }
        machine.pictures = std::move(*list);
        machines_.push_back(std::move(machine));
    }
    std::sort(machines_.begin(), machines_.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    // In sorted order number i + 1 must stand at index i, which catches gaps and duplicates alike:
    // 1, 2, 2 fails at the third place, where 3 is expected.
    for (size_t i = 0; i < machines_.size(); ++i) {
        if (machines_[i].number != static_cast<int>(i) + 1) {
            engine::log("Pipeline::load machines must be numbered 1..n without gaps; found %d at %zu",
                        machines_[i].number, i + 1);
            return false;
        }
    }
    auto soundsOfMachines = Manifest::read(assets / "sounds" / "machine.txt");
    if (!soundsOfMachines) return false;
    machineSounds_ = std::move(*soundsOfMachines);

    // The pay table shapes of every picture come from this one file, whichever machine the picture
    // belongs to.
    auto paylines = readPaylines(options_.source / "iPhone" / "Slot1Data.plist");
    if (paylines.empty()) {
        engine::log("Pipeline::load iPhone/Slot1Data.plist has no readable paylines");
        return false;
    }
    // The maker keeps a reference to library_, so the library must stay in place as long as maker_
    // is used.
    maker_ = std::make_unique<PictureMaker>(library_, std::move(paylines));
    return true;
}

std::unique_ptr<Raster> Pipeline::render(const PictureEntry& entry) const {
    return maker_->make(entry);
}

// Adds one job per picture. A job refers to its entry and does not copy it, so `pictures` must
// neither change nor go away until the jobs have run; `dir` is copied into the job.
void Pipeline::addPictureJobs(const std::vector<PictureEntry>& pictures, const fs::path& dir, std::vector<Job>& jobs) {
    for (const auto& entry : pictures) {
        jobs.push_back({entry.name, [this, &entry, dir] {
                            std::shared_ptr<Raster> picture = render(entry);
                            if (!picture) return false;
                            std::string sheet = paramText(entry.params, "SHEET");
                            if (!sheet.empty()) {
                                std::lock_guard lock(mutex_);
                                // The key holds the folder as well, so sheets of the same name in
                                // two machines stay apart. The shared pointer keeps the pixels
                                // alive until writeSheets packs them.
                                sheets_[dir / sheet].push_back({entry.name, picture});
                            }
                            // FILE=0 marks a picture that gets no file of its own; it has already
                            // joined its sheet, if it names one.
                            if (paramText(entry.params, "FILE", "1") == "0") return true;
                            if (!picture->write(dir / entry.name)) return false;
                            counted();
                            return true;
                        }});
    }
}

void Pipeline::addIconJobs(std::vector<Job>& jobs) {
    for (const auto& entry : appIcons_) {
        const fs::path out = options_.icons / entry.name;
        // Icon names carry subfolders, and opening a file does not create them, so they are made
        // before any job runs.
        fs::create_directories(out.parent_path());
        jobs.push_back({entry.name, [this, &entry, out] {
                            bool ok = false;
                            if (out.extension() == ".svg") {
                                const std::string svg = maker_->svgFor(entry);
                                std::ofstream file(out, std::ios::binary);
                                // The flush brings out a failed write now, while it can still fail
                                // the job.
                                ok = !svg.empty() && (file << svg) && file.flush();
                                if (!ok) engine::log("Pipeline::addIconJobs cannot write %s", out.c_str());
                            } else {
                                std::unique_ptr<Raster> picture = render(entry);
                                ok = picture && picture->write(out);
                            }
                            if (ok) counted();
                            return ok;
                        }});
    }
}

void Pipeline::addSoundJobs(const std::vector<PictureEntry>& sounds, const fs::path& dir, std::vector<Job>& jobs) {
    const fs::path scratch = stageRoot() / "scratch";
    for (const auto& entry : sounds) {
        jobs.push_back({entry.name, [this, &entry, dir, scratch] {
                            const fs::path out = dir / entry.name;
                            bool ok = false;
                            // Each job has its own SoundMaker, but all of them share the scratch
                            // folder, so temporary names in it must differ between jobs.
                            SoundMaker maker(scratch);
                            if (entry.templateName == "effect")
                                ok = maker.makeEffect(paramText(entry.params, "RECIPE"), out);
                            else if (entry.templateName == "voice")
                                ok = maker.makeVoice(entry.params, out);
                            else if (entry.templateName == "music")
                                ok = MusicSynth::makeLoop(entry.params, out, scratch);
                            else
                                engine::log("Pipeline::addSoundJobs %s: unknown kind %s", entry.name.c_str(),
                                            entry.templateName.c_str());
                            if (ok) counted();
                            return ok;
                        }});
    }
}

bool Pipeline::writeFonts() const {
    std::map<std::string, std::string> map;
    std::set<std::string> copied;
    for (const auto& font : fonts_) {
        std::string file = paramText(font.params, "FILE");
        auto path = findFont(file);
        std::string package = paramText(font.params, "PACKAGE");
        if (!path) {
            engine::log("Pipeline::writeFonts %s (Debian package %s) is not installed", file.c_str(), package.c_str());
            return false;
        }
        map[font.name] = file;
        // Several font names may point to one file: each name gets its line in the map, but the
        // file and its licence are copied once.
        if (!copied.insert(file).second) continue;
        std::error_code error;
        fs::copy_file(*path, appDir() / file, fs::copy_options::overwrite_existing, error);
        // The licence goes beside the font under the font's own stem, so Big.ttf comes with
        // Big-LICENSE.txt.
        const fs::path licence = kPackageDocs / package / "copyright";
        fs::copy_file(licence, appDir() / (fs::path(file).stem().string() + "-LICENSE.txt"),
                      fs::copy_options::overwrite_existing, error);
        if (error) {
            engine::log("Pipeline::writeFonts cannot ship %s with its licence: %s", file.c_str(),
                        error.message().c_str());
            return false;
        }
    }
    // The engine's font map reads "fonts.plist" by default; "FontMap.plist" is the
    // name the rest of the tree documents. Both hold the same map.
    return writeDictionary(map, appDir() / "FontMap.plist") && writeDictionary(map, appDir() / "fonts.plist");
}

// Copies the .plist files that lie directly in iPhone. It runs in the same pool as writeFonts, so
// no file there may be named like the two font maps.
bool Pipeline::copyConfiguration() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(options_.source / "iPhone", error)) {
        if (entry.path().extension() != ".plist") continue;
        fs::copy_file(entry.path(), appDir() / entry.path().filename(), fs::copy_options::overwrite_existing, error);
        if (error) break;
    }
    if (error) engine::log("Pipeline::copyConfiguration: %s", error.message().c_str());
    return !error;
}

// Writes one .plist per particle file, coloured by the machine's theme. The theme lies under the
// file's own keys so that they can refer to it: with TOP=#ffd75e in the theme and START={{TOP}} in
// the file, START becomes #ffd75e.
bool Pipeline::writeParticles(const MachineTheme& machine) const {
    const fs::path dir = options_.source / "assets" / "particles";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        auto keys = Manifest::readParams(entry.path());
        if (!keys) return false;
        Params merged = machine.params;
        for (const auto& [k, v] : *keys) merged[k] = v;
        auto resolved = resolveParams(merged, entry.path().filename().string());
        if (!resolved) return false;
        std::map<std::string, std::string> values;
        // Only the keys named in the particle file are written; the rest of the theme was there
        // for the references.
        for (const auto& [k, v] : *keys) values[k] = (*resolved)[k];
        if (!writeDictionary(values, stageDir(machine.number) / (entry.path().stem().string() + ".plist")))
            return false;
    }
    return true;
}

// SPIN_ROTATE is reduced to "1" or "0", while the two symbol values pass through as text and
// default to "1".
bool Pipeline::writeSlotInfo(const MachineTheme& machine) const {
    return writeDictionary({{"isSpinBtnRotate", flag(machine.params, "SPIN_ROTATE") ? "1" : "0"},
                            {"SymbolSelect", paramText(machine.params, "SYMBOL_SELECT", "1")},
                            {"SymbolBomb", paramText(machine.params, "SYMBOL_BOMB", "1")}},
                           stageDir(machine.number) / "slotinfo.plist");
}

bool Pipeline::copyMachineMaths(const MachineTheme& machine) const {
    const fs::path maths =
        options_.source / "assets" / "machines" / ("Slot" + std::to_string(machine.number) + "Data.plist");
    // A machine without a file of its own is no error. Otherwise Slot3Data.plist is staged as
    // SlotData.plist, so the name inside the package is the same for every machine.
    if (!fs::exists(maths)) return true;
    std::error_code error;
    fs::copy_file(maths, stageDir(machine.number) / "SlotData.plist", fs::copy_options::overwrite_existing, error);
    if (error) engine::log("Pipeline::copyMachineMaths %s: %s", maths.c_str(), error.message().c_str());
    return !error;
}

// Packs the frames gathered by the picture jobs, so it may start only when they have all ended;
// its own jobs refer to the lists inside sheets_, which must not change meanwhile.
bool Pipeline::writeSheets() {
    std::vector<Job> jobs;
    for (auto& [path, frames] : sheets_) {
        // Frames arrived in the order the threads finished, so they are sorted to give the packer
        // the same order on each run.
        std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        jobs.push_back({path.string(), [this, path = path, &frames = frames] {
                            bool ok = SheetPacker::write(frames, path.parent_path(), path.filename().string());
                            if (ok) counted(2);
                            return ok;
                        }});
    }
    return JobPool(options_.threads).runAll(jobs);
}

// Zips each stage folder into icon.zip and slot.zip and then writes the list of packages. It needs
// the finished stage, since it packs whatever files it finds there.
bool Pipeline::writePackages() {
    std::set<std::string> iconOnly, both;
    std::map<int, std::pair<std::string, std::string>> digests;  // machine -> (icon, slot)
    for (const auto& machine : machines_) {
        for (const auto& entry : machine.pictures) {
            // PACK=icon puts a picture into icon.zip only and PACK=both into both archives.
            // Everything else, including sounds, sheets and data files, goes into slot.zip alone.
            std::string pack = paramText(entry.params, "PACK", "slot");
            if (pack == "icon") iconOnly.insert(entry.name);
            if (pack == "both") both.insert(entry.name);
        }
        std::vector<fs::path> iconFiles, slotFiles;
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(stageDir(machine.number))) files.push_back(file.path());
        // The order of the files decides the bytes of the archive and so its MD5, and a directory
        // listing promises no order.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string name = file.filename().string();
            if (iconOnly.count(name) || both.count(name)) iconFiles.push_back(file);
            if (!iconOnly.count(name)) slotFiles.push_back(file);
        }
        const fs::path dir = options_.content / ("Slot" + std::to_string(machine.number));
        fs::create_directories(dir);
        if (!ZipWriter::write(dir / "icon.zip", iconFiles) || !ZipWriter::write(dir / "slot.zip", slotFiles))
            return false;
        digests[machine.number] = {fileMd5(dir / "icon.zip"), fileMd5(dir / "slot.zip")};
        counted(2);
        // A preloaded machine also ships inside the app: machine 2 becomes Slot2.zip and
        // Slot2Icon.zip. These copies take no error code, so a failure throws.
        if (flag(machine.params, "PRELOADED")) {
            const std::string n = std::to_string(machine.number);
            fs::copy_file(dir / "slot.zip", appDir() / ("Slot" + n + ".zip"), fs::copy_options::overwrite_existing);
            fs::copy_file(dir / "icon.zip", appDir() / ("Slot" + n + "Icon.zip"), fs::copy_options::overwrite_existing);
            counted(2);
        }
    }

    std::lock_guard lock(engineValuesMutex());
    auto* root = engine::Dictionary::create();
    auto* list = engine::Dictionary::create();
    auto* baseOrder = engine::Array::create();
    auto* featured = engine::Array::create();
    for (const auto& machine : machines_) {
        const std::string n = std::to_string(machine.number);
        auto* device = engine::Dictionary::create();
        device->setString(kBaseUrlToken + "/Slot" + n + "/icon.zip", "IconURL");
        device->setString(digests[machine.number].first, "IconMD5");
        device->setString(kBaseUrlToken + "/Slot" + n + "/slot.zip", "URL");
        device->setString(digests[machine.number].second, "MD5");
        auto* entry = engine::Dictionary::create();
        entry->setObject(device, "iPhone");
        // The iPad entry gets a deep copy, so the two devices do not share one dictionary.
        entry->setObject(device->deepCopy(), "iPad");
        list->setObject(entry, "Slot" + n);
        auto* order = engine::Dictionary::create();
        order->setString(n, "slotID");
        // machines_ is sorted by number, so the base order is 1, 2, 3 and so on.
        baseOrder->addObject(order);
        if (flag(machine.params, "FEATURED")) featured->addObject(order->deepCopy());
    }
    root->setObject(list, "Slotlist");
    root->setObject(baseOrder, "SlotBaseOrder");
    root->setObject(featured, "SlotLimitedUnlockOrder");
    bool ok = engine::plist::writeToFile(root, (options_.content / "service.plist").string());
    engine::AutoreleasePool::current().drain();
    // The jobs are over by now, so the count is raised without mutex_.
    if (ok) ++filesWritten_;
    return ok;
}

bool Pipeline::generate() {
    // The programs are checked before anything is deleted, so a missing one leaves the previous
    // output in place.
    for (const char* program : {"sox", "espeak-ng", "lame"}) {
        if (!ProgramRunner::available(program)) {
            engine::log("Pipeline::generate needs %s (Debian package of the same name)", program);
            return false;
        }
    }
    std::error_code ignored;
    fs::remove_all(appDir(), ignored);
    fs::remove_all(options_.content, ignored);
    fs::remove_all(stageRoot(), ignored);
    fs::create_directories(appDir());
    fs::create_directories(stageRoot() / "scratch");
    // The stage folders must exist before the jobs start, as picture and data jobs write straight
    // into them.
    for (const auto& machine : machines_) fs::create_directories(stageDir(machine.number));

    std::vector<Job> jobs;
    // Without an icons folder in the options no icons are made and nothing is cleared for them.
    if (!options_.icons.empty()) {
        fs::remove_all(options_.icons, ignored);
        addIconJobs(jobs);
    }
    addPictureJobs(appPictures_, appDir(), jobs);
    addSoundJobs(appSounds_, appDir(), jobs);
    // Sound jobs keep references into these lists. The outer list therefore has its full size from
    // the start, each inner list is complete before addSoundJobs sees it, and both live until
    // runAll has returned.
    std::vector<std::vector<PictureEntry>> resolvedSounds(machines_.size());
    for (size_t i = 0; i < machines_.size(); ++i) {
        const auto& machine = machines_[i];
        addPictureJobs(machine.pictures, stageDir(machine.number), jobs);
        for (const auto& sound : machineSounds_) {
            Params merged = machine.params;
            // The sound's own keys win over the theme, and references are filled only after the
            // merge, so a sound line can use theme values.
            for (const auto& [k, v] : sound.params) merged[k] = v;
            auto resolved = resolveParams(merged, sound.name);
            if (!resolved) return false;
            resolvedSounds[i].push_back({sound.name, sound.templateName, *resolved});
        }
        addSoundJobs(resolvedSounds[i], stageDir(machine.number), jobs);
        jobs.push_back({"particles of Slot" + std::to_string(machine.number),
                        [this, &machine] { return writeParticles(machine); }});
        jobs.push_back(
            {"slotinfo of Slot" + std::to_string(machine.number), [this, &machine] { return writeSlotInfo(machine); }});
        jobs.push_back(
            {"maths of Slot" + std::to_string(machine.number), [this, &machine] { return copyMachineMaths(machine); }});
    }
    jobs.push_back({"fonts", [this] { return writeFonts(); }});
    jobs.push_back({"configuration", [this] { return copyConfiguration(); }});
    // Long jobs (music, big backgrounds) first, so the threads end together.
    std::stable_partition(jobs.begin(), jobs.end(),
                          [](const Job& job) { return job.name.ends_with(".mp3") || job.name.ends_with(".jpg"); });
    bool ok = JobPool(options_.threads).runAll(jobs);
    // writeSheets is called even when a job has failed, so its errors are reported in the same
    // run; with the operands swapped it would be skipped. Packages are made only when everything
    // before them succeeded.
    ok = writeSheets() && ok;
    ok = ok && writePackages();
    // Only the scratch folder goes; the staged machine folders stay until the next run clears
    // them.
    fs::remove_all(stageRoot() / "scratch", ignored);
    return ok;
}

}  // namespace assetgen
