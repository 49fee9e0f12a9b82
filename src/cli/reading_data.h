#pragma once
// How a command that only reads opens the data: the database as it is, read-only, with no
// start-up step. A missing data root, database or an empty file is an answer ("no database
// here"), never a reason to make one: a backup run against an unmounted disk must fail, not
// save fresh demo data over a good copy.
#include <QString>
#include <memory>
#include <stdexcept>

class Storage;

namespace cli {

// The command's reason for stopping, a Russian text for the user; the system's own wording, when
// there is one, went to the log.
class DataUnavailable : public std::runtime_error {
public:
    explicit DataUnavailable(const QString& message)
        : std::runtime_error(message.toStdString()), message(message) {}
    QString message;
};

// "В папке … нет базы данных Кронлиста." for the data root in use.
QString no_database_text();

// True when DB_PATH is a file with content; false for a missing data root, folder or database,
// or a zero-byte file.
bool database_present();

// The store over the existing database, opened read-only. Throws DataUnavailable when there is
// no database or SQLite cannot read it as one. Creates no folder and writes no file.
std::unique_ptr<Storage> open_existing_database();

}  // namespace cli
