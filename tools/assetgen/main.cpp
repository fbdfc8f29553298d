// assetgen: generates the game's resource directory and content-server tree.
//
//   assetgen --source REPO --resources DIR --content DIR [--icons DIR] [--threads N] [--stamp FILE]
//   assetgen --source REPO --contact-sheet FILE.png
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "tools/assetgen/Pipeline.h"

namespace {

// Returns 2 so that `main` can pass it on as the exit code, distinct from the 1 of a run that
// failed.
int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --source REPO --resources DIR --content DIR [--icons DIR] [--threads N]\n"
                 "                [--stamp FILE]\n"
                 "       assetgen --source REPO --contact-sheet FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    assetgen::PipelineOptions options;
    // `hardware_concurrency` may return 0 when the count is unknown; the floor of 2 covers that.
    options.threads = std::max(2u, std::thread::hardware_concurrency());
    std::string contactSheet, stamp;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that comes last without its value fails every `hasValue` test and ends in
        // `usage()`. For --threads, `atoi` gives 0 for text that is not a number, which `max`
        // raises to 1.
        bool hasValue = i + 1 < argc;
        if (arg == "--source" && hasValue)
            options.source = argv[++i];
        else if (arg == "--resources" && hasValue)
            options.resources = argv[++i];
        else if (arg == "--content" && hasValue)
            options.content = argv[++i];
        else if (arg == "--icons" && hasValue)
            options.icons = argv[++i];
        else if (arg == "--contact-sheet" && hasValue)
            contactSheet = argv[++i];
        else if (arg == "--stamp" && hasValue)
            stamp = argv[++i];
        else if (arg == "--threads" && hasValue)
            options.threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else
            return usage();
    }
    if (options.source.empty()) options.source = ".";
    // The measured time includes loading the sources. A steady clock is not moved by changes to
    // the system time.
    const auto started = std::chrono::steady_clock::now();
    assetgen::Pipeline pipeline(options);
    if (!pipeline.load()) {
        std::fprintf(stderr, "assetgen: the sources in %s are incomplete (see the lines above)\n",
                     options.source.c_str());
        return 1;
    }
    // A contact sheet takes precedence: with it, --resources and --content are accepted but
    // nothing is generated into them.
    if (!contactSheet.empty()) {
        bool ok = pipeline.contactSheet(contactSheet);
        std::printf("assetgen: contact sheet %s %s\n", contactSheet.c_str(), ok ? "written" : "FAILED");
        return ok ? 0 : 1;
    }
    // Checked only now because the contact sheet needs neither folder. Incomplete sources are thus
    // reported, with exit code 1, before missing folders are.
    if (options.resources.empty() || options.content.empty()) return usage();
    bool ok = pipeline.generate();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The summary is printed after a failed run too, with its counts so far.
    std::printf("assetgen: %d files for %zu machines in %.1f s on %u threads%s\n", pipeline.filesWritten(),
                pipeline.machines().size(), seconds, options.threads, ok ? "" : " - FAILED");
    // A failed run leaves an existing stamp file as it was.
    if (ok && !stamp.empty()) std::ofstream(stamp) << "generated in " << seconds << " s\n";
    return ok ? 0 : 1;
}
