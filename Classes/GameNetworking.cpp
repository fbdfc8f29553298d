/*
 * Reads the content server's address and CA file from the settings store and fetches text files
 * over HTTP into local files. The object holds no state of its own; the settings store and the
 * process-wide transfer policy carry it.
 */
#include "Classes/GameNetworking.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TransferPolicy.h"

GameNetworking* GameNetworking::sharedNetworking() {
    static GameNetworking* instance = new GameNetworking();
    return instance;
}

std::string GameNetworking::contentBaseUrl() const {
    auto& store = engine::SettingsStore::shared();
    std::string url = store.getStringForKey(kContentUrlKey);
    if (url.empty()) {
        url = kDefaultContentUrl;
        store.setStringForKey(kContentUrlKey, url);
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void GameNetworking::applyTrustSettings() const {
    engine::TransferPolicy policy = engine::TransferPolicy::current();
    // Starts from the current policy, so its other fields survive the change of CA file.
    policy.caFile = engine::SettingsStore::shared().getStringForKey(kCaFileKey);
    engine::TransferPolicy::setCurrent(policy);
}

void GameNetworking::downloadTextFile(tagDownloadInput input) {
    engine::HttpClient::shared().get(input.url, [input](const engine::HttpResponse& response) {
        engine::log("GameNetworking response code %ld", response.statusCode);
        // A 200 that comes with an error text also counts as a failure, and the old file stays.
        if (response.statusCode != 200 || !response.error.empty()) {
            if (input.onFailure) input.onFailure();
            return;
        }
        // The file is replaced whole, so a kill mid-write never leaves half a list.
        if (!engine::replaceFileAtomically(input.path, response.body)) {
            engine::log("GameNetworking::downloadTextFile can not write %s", input.path.c_str());
        }
        // The text comes from memory, so it is delivered even when the write above failed.
        if (input.onSuccess) input.onSuccess(response.body);
    });
}
