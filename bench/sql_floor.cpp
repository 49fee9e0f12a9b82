/*
 * Records the SQL statements the program runs and replays them on a separate connection. install
 * registers on_open as an SQLite auto-extension, so each connection opened afterwards reports to
 * on_trace. Between start and stop, every traced statement is appended with its parameters
 * expanded to one mutex-guarded list shared by all connections. Connection::replay runs such a
 * list inside one transaction that it rolls back, stepping every row and counting statements, rows
 * and failures.
 */
#include "bench/sql_floor.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace sql_floor {
namespace {

// This flag is checked without the lock on every traced statement, so tracing costs little outside
// start and stop.
std::atomic<bool> recording{false};
std::mutex recorded_mutex;
std::vector<std::string> recorded;

int on_trace(unsigned type, void*, void* statement, void* text) {
    if (type != SQLITE_TRACE_STMT || !recording.load(std::memory_order_relaxed)) return 0;
    const char* sql = static_cast<const char*>(text);
    // Statements inside triggers arrive as "-- ..." comments; their parent is recorded already.
    if (sql && sql[0] == '-' && sql[1] == '-') return 0;
    // The expanded text carries the bound values, so the replay needs no parameters. The raw text
    // is kept when expansion fails.
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    {
        std::lock_guard<std::mutex> lock(recorded_mutex);
        recorded.emplace_back(expanded ? expanded : (sql ? sql : ""));
    }
    sqlite3_free(expanded);
    return 0;
}

int on_open(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_trace, nullptr);
    return SQLITE_OK;
}

void exec_or_throw(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("sqlite: ") + sql + ": " + message);
    }
}

}  // namespace

void install() {
    // A second call registers nothing.
    static bool done = false;
    if (done) return;
    done = true;
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(on_open));
}

void start() {
    std::lock_guard<std::mutex> lock(recorded_mutex);
    recorded.clear();
    recording = true;
}

std::vector<std::string> stop() {
    recording = false;
    std::lock_guard<std::mutex> lock(recorded_mutex);
    std::vector<std::string> out;
    // Swapping empties the shared list and hands its strings over without copying them.
    out.swap(recorded);
    return out;
}

bool is_transaction_control(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string word;
    // Only the leading letters form the word, so "  commit;" gives COMMIT and is skipped, while a
    // SELECT is kept.
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK" ||
           word == "SAVEPOINT" || word == "RELEASE";
}

Connection::Connection(const QString& db_path) {
    const QByteArray path = db_path.toUtf8();
    // The file is opened read-write without the create flag, so a missing file fails instead of
    // becoming an empty database.
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite returns a handle even when opening fails, except when out of memory. The handle
        // is closed either way.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + message);
    }
    // The program's own connection settings, so the page cache is no smaller than its.
    exec_or_throw(db_, "PRAGMA foreign_keys = ON");
    exec_or_throw(db_, "PRAGMA journal_mode = WAL");
    // A negative cache size is in KiB, so this gives about 32 MB of page cache.
    exec_or_throw(db_, "PRAGMA cache_size = -32000");
}

Connection::~Connection() {
    sqlite3_close(db_);
}

Connection::Result Connection::replay(const std::vector<std::string>& statements) {
    Result result;
    // Everything runs inside this one transaction, and the rollback below undoes it. Replayed
    // writes therefore leave the file unchanged, and the same list can be replayed again.
    exec_or_throw(db_, "BEGIN");
    for (const std::string& sql : statements) {
        if (is_transaction_control(sql)) continue;
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare is counted and skipped; later statements still run.
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            ++result.failed;
            continue;
        }
        ++result.statements;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++result.rows;
            // Every value is read in its own type, as a reader that keeps the row would.
            for (int c = 0; c < columns; ++c) {
                // Every value feeds the checksum so each column is really read. Text adds its
                // length plus its first byte, so "abc" adds 3 + 97.
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        result.checksum +=
                            static_cast<unsigned long long>(sqlite3_column_int64(stmt, c));
                        break;
                    case SQLITE_FLOAT:
                        result.checksum +=
                            static_cast<unsigned long long>(sqlite3_column_double(stmt, c));
                        break;
                    case SQLITE_TEXT: {
                        const unsigned char* text = sqlite3_column_text(stmt, c);
                        const int bytes = sqlite3_column_bytes(stmt, c);
                        result.checksum +=
                            static_cast<unsigned long long>(bytes) + (bytes ? text[0] : 0);
                        break;
                    }
                    case SQLITE_BLOB:
                        sqlite3_column_blob(stmt, c);
                        result.checksum +=
                            static_cast<unsigned long long>(sqlite3_column_bytes(stmt, c));
                        break;
                    default:
                        break;
                }
            }
        }
        // Stepping that ends in an error rather than SQLITE_DONE also counts as a failure.
        if (rc != SQLITE_DONE) ++result.failed;
        sqlite3_finalize(stmt);
    }
    exec_or_throw(db_, "ROLLBACK");
    return result;
}

}  // namespace sql_floor
