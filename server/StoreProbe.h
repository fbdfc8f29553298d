#pragma once
// A look at the store from outside the request path, for the operator: whether it
// answers at all, how many players are on today's board, and (SQLite) how large the
// write-ahead log has grown. Each reading asks the store afresh.
#include <cstdint>
#include <optional>

namespace quillserver {

struct StoreReading {
    bool answers = false;
    std::optional<int64_t> boardPlayers;  // players with a score on the day asked about
    std::optional<int64_t> walBytes;      // SQLite only
};

class StoreProbe {
public:
    virtual ~StoreProbe() = default;
    // Safe to call from several request threads at once.
    virtual StoreReading read(int64_t day) = 0;
};

}  // namespace quillserver
