#pragma once
// The raw-SQL floor of an operation: the statements the program ran for it, recorded from
// SQLite itself, replayed through the sqlite3 C API on a connection of our own, every row
// stepped and every column read. No Qt types on the replay path.
#include <QString>
#include <string>
#include <vector>

struct sqlite3;

namespace sql_floor {

// Puts a statement trace on every SQLite connection the process opens from now on (an
// auto-extension; the program's own QSQLITE connections included). Call before any open.
void install();
// Records the statements (parameters filled in) run on any traced connection until stop().
void start();
std::vector<std::string> stop();

// Transaction control (BEGIN, COMMIT, ...) is left out of a replay: it runs in one transaction
// that is rolled back, so replaying a write changes nothing.
bool is_transaction_control(const std::string& sql);

class Connection {
public:
    // Opens the file with the program's connection settings (foreign keys, WAL, page cache).
    explicit Connection(const QString& db_path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    struct Result {
        long long statements = 0;
        long long rows = 0;
        long long failed = 0;  // statements SQLite refused on replay (reported, never hidden)
        unsigned long long checksum = 0;
    };
    Result replay(const std::vector<std::string>& statements);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace sql_floor
