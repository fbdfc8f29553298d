/*
 * Checks whether the database file can be opened and queried, counting one day's scores on a
 * short-lived connection and adding the size of the write-ahead log beside it.
 */
#include "server/SqliteStoreProbe.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace quillserver {

StoreReading SqliteStoreProbe::read(int64_t day) {
    StoreReading reading;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) return reading;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file fails the open instead of starting an
    // empty database.
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // Bounds how long a locked database can hold up a reading: two seconds.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scores WHERE day = ?", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_bind_int64(count, 1, day) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW) {
            reading.answers = true;
            reading.boardPlayers = sqlite3_column_int64(count, 0);
        }
        // Finalized before the close, which would otherwise be refused; a null statement is fine.
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    // A log file that is missing counts as 0 bytes.
    const uintmax_t wal = std::filesystem::file_size(path_ + "-wal", error);
    reading.walBytes = error ? 0 : static_cast<int64_t>(wal);
    return reading;
}

}  // namespace quillserver
