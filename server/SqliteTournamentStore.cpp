/*
 * Keeps the tournament in one SQLite file, with the day boards mirrored in memory. Changes go to
 * the writer as a job of up to three parts: SQL on the writer's connection, the matching change to
 * boards_, and an answer that learns whether the job was committed. Single-row lookups borrow a
 * read connection and answer on the calling thread, while a board is answered from memory once its
 * day is loaded. open() takes the owner lock before it touches the database, and a separate thread
 * copies the log into the database until the destructor stops it.
 */
#include "server/SqliteTournamentStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "server/LeaderboardRules.h"
#include "server/RequestSignature.h"
#include "server/RunTickets.h"
#include "server/SecureRandom.h"

namespace quillserver {
namespace {

// Run on every open, so each statement has to tolerate what already exists. IF NOT EXISTS leaves
// an existing table as it is: a column added here would not reach older files. scores_by_rank
// matches the order used to find the prized scores, and runs_by_day serves the deletion of old
// runs.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  uid TEXT PRIMARY KEY, name TEXT NOT NULL, last_day INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(
  day INTEGER NOT NULL, uid TEXT NOT NULL, best INTEGER NOT NULL, PRIMARY KEY(day, uid)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(day, best DESC, uid DESC);
CREATE TABLE IF NOT EXISTS days(
  day INTEGER PRIMARY KEY, total_bet INTEGER NOT NULL DEFAULT 0, settled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS prizes(
  day INTEGER NOT NULL, uid TEXT NOT NULL, amount INTEGER NOT NULL, paid INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(day, uid)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS devices(
  uid TEXT PRIMARY KEY, secret TEXT NOT NULL, registered_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS runs(
  id TEXT PRIMARY KEY, uid TEXT NOT NULL, issued_at INTEGER NOT NULL, day INTEGER NOT NULL,
  reported INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS runs_by_day ON runs(day);
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
)sql";

// A row that would stay the same is not written again: most runs neither rename their
// player nor beat the day's best, and a rewrite costs the writer pages (and the score
// its index entry) in every batch.
constexpr const char* kUpsertPlayer =
    "INSERT INTO players(uid, name, last_day) VALUES(?, ?, ?) "
    "ON CONFLICT(uid) DO UPDATE SET name = excluded.name, last_day = MAX(last_day, excluded.last_day) "
    "WHERE name IS NOT excluded.name OR last_day < excluded.last_day";
// With a best of 500, a win of 300 changes nothing and a win of 700 replaces it.
constexpr const char* kUpsertScore =
    "INSERT INTO scores(day, uid, best) VALUES(?, ?, ?) "
    "ON CONFLICT(day, uid) DO UPDATE SET best = excluded.best WHERE excluded.best > best";
// The last parameter caps the sum: with a cap of 1000, a total of 900 and a bet of 200 are stored
// as 1000.
constexpr const char* kAddBet =
    "INSERT INTO days(day, total_bet) VALUES(?, ?) "
    "ON CONFLICT(day) DO UPDATE SET total_bet = MIN(total_bet + excluded.total_bet, ?)";
constexpr const char* kTotalBet = "SELECT total_bet FROM days WHERE day = ?";
// The left join keeps a score whose player has no row, with an empty name. Rows come in no set
// order.
constexpr const char* kDayScores =
    "SELECT s.uid, COALESCE(p.name, ''), s.best FROM scores s LEFT JOIN players p ON p.uid = s.uid WHERE s.day = ?";
constexpr const char* kScoreOf = "SELECT best FROM scores WHERE day = ? AND uid = ?";
constexpr const char* kIsSettled = "SELECT settled FROM days WHERE day = ?";
constexpr const char* kTenthScore =
    "SELECT best FROM scores WHERE day = ? ORDER BY best DESC LIMIT 1 OFFSET ?";
// Ties with the threshold are included, so more players than prized places can come back. With two
// places and scores 90, 80, 80, 70 the threshold is 80 and three players are contenders.
constexpr const char* kContenders =
    "SELECT uid, best FROM scores WHERE day = ? AND best >= ? ORDER BY best DESC, uid DESC";
// A prize that already exists keeps its amount and its paid mark.
constexpr const char* kInsertPrize = "INSERT OR IGNORE INTO prizes(day, uid, amount) VALUES(?, ?, ?)";
constexpr const char* kMarkSettled =
    "INSERT INTO days(day, settled) VALUES(?, 1) ON CONFLICT(day) DO UPDATE SET settled = 1";
// SUM over no rows is NULL, hence the COALESCE. The condition must stay the same as in kMarkPaid,
// or prizes would be marked paid without being counted, or counted again later.
constexpr const char* kUnpaid =
    "SELECT COALESCE(SUM(amount), 0) FROM prizes WHERE uid = ? AND day BETWEEN ? AND ? AND paid = 0";
constexpr const char* kMarkPaid = "UPDATE prizes SET paid = 1 WHERE uid = ? AND day BETWEEN ? AND ? AND paid = 0";
constexpr const char* kDropScores = "DELETE FROM scores WHERE day < ?";
constexpr const char* kDropDays = "DELETE FROM days WHERE day < ?";
constexpr const char* kDropPrizes = "DELETE FROM prizes WHERE day < ?";
constexpr const char* kDropPlayers = "DELETE FROM players WHERE last_day < ?";
constexpr const char* kDropRuns = "DELETE FROM runs WHERE day < ?";
// The first secret stored for a uid stays; a second registration changes no row, which is how
// registerDevice recognises it.
constexpr const char* kRegister =
    "INSERT INTO devices(uid, secret, registered_at) VALUES(?, ?, ?) ON CONFLICT(uid) DO NOTHING";
constexpr const char* kSecretOf = "SELECT secret FROM devices WHERE uid = ?";
constexpr const char* kFindRun = "SELECT uid, issued_at, day, reported FROM runs WHERE id = ?";
// A ticket checked by its MAC has no row until it is reported; an older server's
// ticket has one, not reported. Either way one row ends up reported, and no change
// means it was reported already.
constexpr const char* kClaimRun =
    "INSERT INTO runs(id, uid, issued_at, day, reported) VALUES(?, ?, ?, ?, 1) "
    "ON CONFLICT(id) DO UPDATE SET reported = 1 WHERE reported = 0 AND uid = excluded.uid";
constexpr const char* kRunTicketKeyName = "run_ticket_key";
constexpr const char* kAddMeta = "INSERT INTO meta(name, value) VALUES(?, ?) ON CONFLICT(name) DO NOTHING";
constexpr const char* kMetaValue = "SELECT value FROM meta WHERE name = ?";

// Steps a statement to its end, dropping any rows, and tells whether it got there without an
// error. A statement built in the argument, such as runToEnd(db.statement(...).bind(...)), lives
// until this returns and is then reset.
bool runToEnd(SqliteConnection::Statement& statement) {
    while (statement.next()) {
    }
    return statement.ok();
}

// An exclusive lock on "<database>.owner", held for the store's life; -1 with a log
// line when another server holds it (the lock goes with the process, also on a crash).
int lockForOwner(const std::string& path) {
    const std::string lockPath = path + ".owner";
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, which
    // would hold the lock after the server has gone.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::log("SqliteTournamentStore::open cannot create %s: %s", lockPath.c_str(), std::strerror(errno));
        return -1;
    }
    // LOCK_NB fails at once instead of waiting for the other server to end.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        engine::log(
            "SqliteTournamentStore::open %s is in use by another server (%s is locked); one server owns a "
            "SQLite store, several servers share a Redis store",
            path.c_str(), lockPath.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

// The run ticket key kept in the file, made on its first open; nothing, with a log
// line (never the key), when it cannot be made, written or read back whole.
std::optional<std::string> runTicketKeyOf(SqliteConnection& db, const std::string& path) {
    // A new key is drawn on every open, but kAddMeta leaves an existing row alone, so from the
    // second open on it is discarded.
    std::optional<std::string> fresh = SecureRandom::hex(RunTickets::kKeyBytes);
    if (!fresh || !runToEnd(db.statement(kAddMeta).bind(std::string(kRunTicketKeyName)).bind(*fresh))) {
        engine::log("SqliteTournamentStore::open cannot keep a run ticket key in %s", path.c_str());
        return std::nullopt;
    }
    // Read back rather than taken from `fresh`, because the stored key is the one that earlier
    // tickets were made with.
    auto stored = db.statement(kMetaValue);
    stored.bind(std::string(kRunTicketKeyName));
    std::optional<std::string> key;
    if (stored.next()) key = hex::decode(stored.text(0));
    if (!stored.ok() || !key || key->size() != RunTickets::kKeyBytes) {
        engine::log(
            "SqliteTournamentStore::open the run ticket key in %s is damaged; the server cannot check "
            "its tickets",
            path.c_str());
        return std::nullopt;
    }
    return key;
}

}  // namespace

std::unique_ptr<SqliteTournamentStore> SqliteTournamentStore::open(const std::string& path, int connections,
                                                                   Durability durability, int64_t walLimitBytes) {
    std::unique_ptr<SqliteTournamentStore> store(new SqliteTournamentStore());
    // The store holds the lock from here on, so each early return below releases it through
    // OwnerLock's destructor.
    store->ownerLock_.fd = lockForOwner(path);
    if (store->ownerLock_.fd < 0) return nullptr;
    // The log restarts at a quarter of its bound and is cut back to that size when it
    // does, so it stays below the bound even while a restart waits for a reader.
    const std::string sizeLimit = "PRAGMA journal_size_limit=" + std::to_string(walLimitBytes / 4);
    // The first connection is the writer's, the others serve reads.
    for (int i = 0; i < std::max(connections, 2); ++i) {
        // At least two are opened, so that there is a reader beside the writer: 1 gives one writer
        // and one reader, 4 gives one writer and three readers. The checkpoint connection comes on
        // top.
        std::unique_ptr<SqliteConnection> db = SqliteConnection::open(path);
        if (!db) return nullptr;
        // WAL: readers never wait for the writer.
        const char* sync = durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
        // Checkpoints run on a thread of their own (below) and in the writer between
        // batches, never inside a commit (each connection's commit hook replaces
        // SQLite's automatic checkpoint); the log file shrinks back when it restarts
        // instead of keeping its peak size.
        // The pages the boards and tickets touch stay in memory (64 MB a connection at
        // most) and are read through a map of the file rather than a call a page.
        if (!db->execute("PRAGMA journal_mode=WAL") || !db->execute(sync) || !db->execute(sizeLimit.c_str()) ||
            !db->execute("PRAGMA cache_size=-65536") || !db->execute("PRAGMA mmap_size=1073741824")) {
            return nullptr;
        }
        // The tables must exist before the key is read from meta and before a statement on them is
        // prepared.
        if (i == 0 && !db->execute(kSchema)) {
            engine::log("SqliteTournamentStore::open cannot set up the tables in %s", path.c_str());
            return nullptr;
        }
        if (i == 0) {
            // Has to come before the connection is moved into the writer, which owns it from then
            // on.
            std::optional<std::string> key = runTicketKeyOf(*db, path);
            if (!key) return nullptr;
            store->runTicketKey_ = std::move(*key);
            // The writer gets the same quarter that journal_size_limit uses: a bound of 64 MB
            // makes both 16 MB.
            store->writer_ = std::make_unique<SqliteWriter>(std::move(db), walLimitBytes / 4);
        } else {
            store->connections_.add(std::move(db));
        }
    }
    store->checkpointer_ = SqliteConnection::open(path);
    if (!store->checkpointer_) return nullptr;
    // The thread keeps the object's address, which stays the same when the unique_ptr is returned
    // and moved. The destructor joins the thread before that address becomes invalid.
    SqliteTournamentStore* self = store.get();
    store->checkpointThread_ = std::thread([self] {
        std::unique_lock lock(self->checkpointMutex_);
        while (!self->stopping_) {
            // Gives up the mutex while it waits and holds it during the checkpoint. There is no
            // predicate, so an early wake-up merely brings the next pass forward, and a stop
            // request is followed by one last pass before the loop ends.
            self->checkpointWake_.wait_for(lock, std::chrono::milliseconds(200));
            if (!self->checkpointer_->execute("PRAGMA wal_checkpoint(PASSIVE)")) {
                engine::log("SqliteTournamentStore: checkpoint failed; retrying shortly");
            }
        }
    });
    return store;
}

SqliteTournamentStore::~SqliteTournamentStore() {
    {
        // Setting the flag under the mutex means that the thread either sees it before it waits or
        // is already waiting when the notification comes, so the wake-up is not lost.
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    // Not joinable when open() gave up before starting the thread.
    if (checkpointThread_.joinable()) checkpointThread_.join();
}

// Closing the descriptor releases the lock. The lock file itself stays on disk, and a later open
// takes it again.
SqliteTournamentStore::OwnerLock::~OwnerLock() {
    if (fd >= 0) close(fd);
}

void SqliteTournamentStore::recordRun(int64_t day, const std::string& uid, const std::string& name, int64_t bet,
                                      int64_t win, StoreAnswer<bool> done) {
    // The values are captured by copy because the writer may run the job after this call has
    // returned and the caller's strings are gone.
    writer_->submit([=](SqliteConnection& db) { return recordOnBoard(db, day, uid, name, bet, win); },
                    [=, this] { boards_.recordRun(day, uid, name, bet, win); }, std::move(done));
}

bool SqliteTournamentStore::recordOnBoard(SqliteConnection& db, int64_t day, const std::string& uid,
                                          const std::string& name, int64_t bet, int64_t win) {
    // Stops at the first failure and returns false, which fails the whole job, so player, score
    // and bet belong together. The bet counts even when the win does not beat the day's best.
    return runToEnd(db.statement(kUpsertPlayer).bind(uid).bind(name).bind(day)) &&
           runToEnd(db.statement(kUpsertScore).bind(day).bind(uid).bind(win)) &&
           runToEnd(db.statement(kAddBet).bind(day).bind(bet).bind(LeaderboardRules::kMaxTotalBet));
}

// Writes no score, so a name alone does not put a player on the board. It does raise last_day,
// which keeps the player's row from being dropped for longer.
void SqliteTournamentStore::recordName(int64_t day, const std::string& uid, const std::string& name,
                                       StoreAnswer<bool> done) {
    writer_->submit(
        [=](SqliteConnection& db) { return runToEnd(db.statement(kUpsertPlayer).bind(uid).bind(name).bind(day)); },
        [=, this] { boards_.recordName(uid, name); }, std::move(done));
}

void SqliteTournamentStore::board(int64_t day, const std::string& uid, int listed, std::optional<uint64_t> knownVersion,
                                  StoreAnswer<std::optional<DayBoard>> done) {
    // A loaded day is answered right here, before board() returns; otherwise `done` runs later, as
    // part of the writer's job.
    if (boards_.isLoaded(day)) return done(boards_.board(day, uid, listed, knownVersion));
    // The writer loads the day between two batches, so every commit of that day is
    // either in what it reads or applied after it, never both.
    writer_->submitRead(
        [this, day](SqliteConnection& db) {
            // Several requests for the same day can queue up before it is loaded. The first one
            // loads it and the others stop here.
            if (boards_.isLoaded(day)) return true;
            std::vector<LeaderboardRow> rows;
            auto all = db.statement(kDayScores);
            all.bind(day);
            while (all.next()) rows.push_back({all.text(0), all.text(1), all.integer(2)});
            // An error in the middle of the rows also ends the loop, so this check keeps half a
            // board from being loaded as a whole one.
            if (!all.ok()) return false;
            auto total = db.statement(kTotalBet);
            total.bind(day);
            // A day without a row has no bets yet and counts as 0; a failed query also gives 0 and
            // is caught by the next line.
            const int64_t totalBet = db.singleInteger(total).value_or(0);
            if (!total.ok()) return false;
            boards_.load(day, std::move(rows), totalBet);
            return true;
        },
        [this, day, uid, listed, knownVersion, done = std::move(done)](bool loaded) {
            done(loaded ? boards_.board(day, uid, listed, knownVersion) : std::nullopt);
        });
}

// Closes the days in the range on which this player has a score, then pays out their open prizes.
// lastDay should be a day that is over: once settled, a day is skipped here, and scores that come
// later do not change its prizes.
void SqliteTournamentStore::collectPrizes(int64_t firstDay, int64_t lastDay, const std::string& uid,
                                          StoreAnswer<std::optional<int64_t>> done) {
    // Shared by the job, which fills it in, and the answer, which reads it afterwards.
    auto amount = std::make_shared<int64_t>(0);
    writer_->submit(
        [=](SqliteConnection& db) {
            // The first close in a while also drops the boards that are no longer kept.
            bool settledAny = false;
            // For days 10 to 12, a player with scores on 10 and 12, where 12 is already settled,
            // causes only day 10 to be closed.
            for (int64_t day = firstDay; day <= lastDay; ++day) {
                auto own = db.statement(kScoreOf);
                own.bind(day).bind(uid);
                bool onBoard = own.next();
                if (!own.ok()) return false;
                if (!onBoard) continue;
                auto settled = db.statement(kIsSettled);
                settled.bind(day);
                bool isSettled = db.singleInteger(settled).value_or(0) != 0;
                if (!settled.ok()) return false;
                if (isSettled) continue;
                if (!settle(db, day)) return false;
                settledAny = true;
            }
            // Old rows are deleted only in a job that closed a day, so a plain collection is
            // spared the five deletes.
            if (settledAny && !dropDaysBefore(db, firstDay)) return false;
            // Comes after the loop, so prizes from days closed just now are included. Adding up
            // and marking paid happen in the same job; a repeated call finds the prizes paid and
            // gets 0.
            auto unpaid = db.statement(kUnpaid);
            unpaid.bind(uid).bind(firstDay).bind(lastDay);
            *amount = db.singleInteger(unpaid).value_or(0);
            if (!unpaid.ok()) return false;
            return *amount == 0 || runToEnd(db.statement(kMarkPaid).bind(uid).bind(firstDay).bind(lastDay));
        },
        [this, firstDay] { boards_.dropDaysBefore(firstDay); },
        [amount, done = std::move(done)](bool committed) {
            // Nothing means the job failed; an amount of 0 means there was nothing to collect.
            done(committed ? std::optional<int64_t>(*amount) : std::nullopt);
        });
}

// Turns a day's bets into prize rows and marks the day settled. It runs inside the caller's job,
// so a false return must fail that job, or some prizes could remain without the mark. The inner
// blocks end each query, and so reset its statement, before the next step.
bool SqliteTournamentStore::settle(SqliteConnection& db, int64_t day) {
    int64_t totalBet = 0;
    {
        auto total = db.statement(kTotalBet);
        total.bind(day);
        totalBet = db.singleInteger(total).value_or(0);
        if (!total.ok()) return false;
    }
    // Everyone at or above the tenth best score; fewer than ten players means all.
    int64_t threshold = 0;
    {
        auto tenth = db.statement(kTenthScore);
        // The offset counts from 0, so the last prized place is kPrizedPlaces - 1. With fewer
        // players there is no row, and the threshold of 0 lets in every score that is not
        // negative.
        tenth.bind(day).bind(LeaderboardRules::kPrizedPlaces - 1);
        threshold = db.singleInteger(tenth).value_or(0);
        if (!tenth.ok()) return false;
    }
    std::vector<ScoredPlayer> contenders;
    {
        auto rows = db.statement(kContenders);
        rows.bind(day).bind(threshold);
        while (rows.next()) contenders.push_back({rows.text(0), rows.integer(1)});
        if (!rows.ok()) return false;
    }
    for (const Prize& prize : LeaderboardRules::closingPrizes(LeaderboardRules::prizePool(totalBet), contenders)) {
        if (!runToEnd(db.statement(kInsertPrize).bind(day).bind(prize.uid).bind(prize.amount))) return false;
    }
    // Also reached when there were no prizes to insert, so that an empty day is not worked out
    // again.
    return runToEnd(db.statement(kMarkSettled).bind(day));
}

// The given day itself is kept, as the comparisons are strict. A player goes by the last day they
// were seen, not by their scores; devices and meta are left untouched.
bool SqliteTournamentStore::dropDaysBefore(SqliteConnection& db, int64_t day) {
    return runToEnd(db.statement(kDropScores).bind(day)) && runToEnd(db.statement(kDropDays).bind(day)) &&
           runToEnd(db.statement(kDropPrizes).bind(day)) && runToEnd(db.statement(kDropPlayers).bind(day)) &&
           runToEnd(db.statement(kDropRuns).bind(day));
}

// ---- Devices and runs ---------------------------------------------------------------

void SqliteTournamentStore::registerDevice(const std::string& uid, const std::string& secretHex, int64_t now,
                                           StoreAnswer<std::optional<Registration>> done) {
    auto added = std::make_shared<bool>(false);
    writer_->submit(
        [=](SqliteConnection& db) {
            // changes() speaks of the connection's latest write, so it has to be read directly
            // after this insert.
            if (!runToEnd(db.statement(kRegister).bind(uid).bind(secretHex).bind(now))) return false;
            *added = db.changes() == 1;
            return true;
        },
        [added, done = std::move(done)](bool committed) {
            if (!committed) return done(std::nullopt);
            done(*added ? Registration::Registered : Registration::Taken);
        });
}

// Answers with nothing when the query failed and with an empty string when the uid is not
// registered; callers have to tell the two apart.
void SqliteTournamentStore::deviceSecret(const std::string& uid, StoreAnswer<std::optional<std::string>> done) {
    std::optional<std::string> secret;
    {
        // The block ends the query and then the loan of the connection before `done` runs, so the
        // callback does not keep a reader occupied.
        auto db = connections_.borrow();
        auto query = db->statement(kSecretOf);
        query.bind(uid);
        std::string found = query.next() ? query.text(0) : std::string();
        if (query.ok()) secret = std::move(found);
    }
    done(std::move(secret));
}

// Answered from memory on the calling thread; no table holds nonces.
void SqliteTournamentStore::useNonce(const std::string& uid, const std::string& nonce, int64_t now,
                                     StoreAnswer<std::optional<bool>> done) {
    done(nonces_.useOnce(uid, nonce, static_cast<time_t>(now)));
}

void SqliteTournamentStore::findRun(const std::string& id, StoreAnswer<RunLookup> done) {
    RunLookup lookup;
    {
        auto db = connections_.borrow();
        auto query = db->statement(kFindRun);
        query.bind(id);
        // The column numbers follow the order in kFindRun. An unknown id leaves the ticket unset
        // while ok stays true, so it differs from a failed query.
        if (query.next()) {
            lookup.ticket = RunTicket{id, query.text(0), query.integer(1), query.integer(2), query.integer(3) != 0};
        }
        lookup.ok = query.ok();
    }
    done(std::move(lookup));
}

// Claims the ticket and records its run in one job, so a ticket does not end up claimed without
// its score. The run counts for the day in the ticket, not the day on which it is reported.
void SqliteTournamentStore::recordTicketedRun(const RunTicket& ticket, const std::string& name, int64_t bet,
                                              int64_t win, StoreAnswer<std::optional<RunClaim>> done) {
    auto claimed = std::make_shared<bool>(false);
    writer_->submit(
        [=](SqliteConnection& db) {
            // Must run before recordOnBoard, whose own writes would replace the count that
            // changes() reads.
            if (!runToEnd(
                    db.statement(kClaimRun).bind(ticket.id).bind(ticket.uid).bind(ticket.issuedAt).bind(ticket.day))) {
                return false;
            }
            *claimed = db.changes() == 1;
            // A ticket that was not claimed still ends the job with true: that is an answer, not a
            // failure, and board and bets stay as they were.
            return !*claimed || recordOnBoard(db, ticket.day, ticket.uid, name, bet, win);
        },
        [this, claimed, ticket, name, bet, win] {
            // Memory follows the same condition as the tables, or a repeated report would add its
            // bet to the board in memory alone.
            if (*claimed) boards_.recordRun(ticket.day, ticket.uid, name, bet, win);
        },
        [claimed, done = std::move(done)](bool committed) {
            if (!committed) return done(std::nullopt);
            done(*claimed ? RunClaim::Recorded : RunClaim::AlreadyReported);
        });
}

}  // namespace quillserver
