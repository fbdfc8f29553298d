#pragma once
// Reads the SQLite file on a connection of its own, opened for each reading and never
// creating the file: a database that was deleted or moved away does not answer, even
// while the server's own connections still hold the old file open.
#include <string>

#include "server/StoreProbe.h"

namespace quillserver {

class SqliteStoreProbe : public StoreProbe {
public:
    explicit SqliteStoreProbe(std::string path) : path_(std::move(path)) {}
    StoreReading read(int64_t day) override;

private:
    std::string path_;
};

}  // namespace quillserver
