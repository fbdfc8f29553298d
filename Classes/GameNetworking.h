#pragma once
// The game's use of the network services. This part is the content service: the
// server addresses and trust settings, and the text-file fetch the slot list comes
// through. The tournament requests join this class later.
#include <functional>
#include <string>

#include "engine/core/Ref.h"

// What a text-file fetch needs: where from, where to, and what to call after.
struct tagDownloadInput {
    std::string url;
    std::string path;
    std::function<void(const std::string& text)> onSuccess;
    std::function<void()> onFailure;
};

class GameNetworking : public engine::Ref {
public:
    // Settings-store keys (the desktop host's --content-url and --ca-file set them).
    static constexpr const char* kContentUrlKey = "ContentServerURL";
    static constexpr const char* kCaFileKey = "ServerCAFile";
    static constexpr const char* kDefaultContentUrl = "https://127.0.0.1:8443";

    static GameNetworking* sharedNetworking();

    // The content server's base address, without a trailing '/'. A store without one
    // gets the default written under kContentUrlKey.
    std::string contentBaseUrl() const;
    // Hands the stored CA file to every transfer of the process (the HTTP client
    // and the package downloads); empty trusts the system's store only.
    void applyTrustSettings() const;

    // GETs `input.url`. On status 200 the body replaces the file at `input.path`
    // and `onSuccess` gets it; any other status, or no answer, calls `onFailure`.
    // Both run on the main thread.
    void downloadTextFile(tagDownloadInput input);
};
