#pragma once
// The whole generation: application pictures and sheets, fonts and the font map,
// sounds and music, the machines (pictures, sheets, particles, sounds,
// "slotinfo.plist", their own maths "SlotData.plist") and their packages, the preloaded packages and the
// content-server tree with its "service.plist".
//
// Sources (repository-relative): assets/templates, assets/motifs (SVG), assets/app
// (the application's picture list), assets/machines (the per-machine picture list,
// one theme file per machine and a machine's maths Slot<n>Data.plist), assets/particles,
// assets/sounds, assets/fonts, the hand-written plists of iPhone/, and the desktop icon
// list (assets/app/icons.txt).
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetgen/JobPool.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/PictureMaker.h"
#include "tools/assetgen/SheetPacker.h"
#include "tools/assetgen/TemplateLibrary.h"

namespace assetgen {

struct PipelineOptions {
    std::filesystem::path source;     // the repository
    std::filesystem::path resources;  // the application resource dir; output goes to its iPhone/
    std::filesystem::path content;    // the content-server tree
    unsigned threads = 2;
    std::filesystem::path icons;  // the desktop icons, in the hicolor layout; empty: none
};

struct MachineTheme {
    int number = 0;
    Params params;
    std::vector<PictureEntry> pictures;
};

class Pipeline {
public:
    explicit Pipeline(PipelineOptions options) : options_(std::move(options)) {}

    // Reads every source; false with log lines naming what is wrong.
    bool load();
    // Generates everything from clean; false when any part failed.
    bool generate();
    // One picture of every machine's symbols and of the application's buttons and words.
    bool contactSheet(const std::filesystem::path& out) const;

    int filesWritten() const { return filesWritten_; }
    const std::vector<MachineTheme>& machines() const { return machines_; }

private:
    std::filesystem::path appDir() const { return options_.resources / "iPhone"; }
    std::filesystem::path stageRoot() const;
    std::filesystem::path stageDir(int machine) const;
    void addPictureJobs(const std::vector<PictureEntry>& pictures, const std::filesystem::path& dir,
                        std::vector<Job>& jobs);
    void addIconJobs(std::vector<Job>& jobs);
    void addSoundJobs(const std::vector<PictureEntry>& sounds, const std::filesystem::path& dir,
                      std::vector<Job>& jobs);
    bool writeParticles(const MachineTheme& machine) const;
    bool writeSlotInfo(const MachineTheme& machine) const;
    // The machine's own maths, assets/machines/Slot<n>Data.plist, as "SlotData.plist"
    // at the top of its package; a machine without one plays the shared maths.
    bool copyMachineMaths(const MachineTheme& machine) const;
    bool writeFonts() const;
    bool copyConfiguration() const;
    bool writeSheets();
    bool writePackages();
    std::unique_ptr<Raster> render(const PictureEntry& entry) const;
    void counted(int files = 1);

    PipelineOptions options_;
    TemplateLibrary library_;
    std::unique_ptr<PictureMaker> maker_;
    std::vector<PictureEntry> appPictures_;
    std::vector<PictureEntry> appIcons_;
    std::vector<PictureEntry> appSounds_;
    std::vector<PictureEntry> machineSounds_;
    std::vector<PictureEntry> fonts_;
    std::vector<MachineTheme> machines_;

    std::mutex mutex_;
    std::map<std::filesystem::path, std::vector<SheetFrame>> sheets_;  // <dir>/<sheet name> -> frames
    int filesWritten_ = 0;
};

// Every `{{...}}` inside a parameter's value resolved against the others.
std::optional<Params> resolveParams(const Params& params, const std::string& context);

}  // namespace assetgen
