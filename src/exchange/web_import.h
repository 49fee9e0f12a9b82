#pragma once
// Reading, cleaning and merging the JSON file saved by the web edition.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/file_system.h"
#include "exchange/web_cleaning.h"
#include "storage/storage_error.h"

class Storage;

// A web-edition file that cannot be read. code() is one of "empty", "bad_json", "bad_clients",
// "bad_jobs"; the message is the one the user is shown for all of them.
class WebJsonError : public StorageError {
public:
    explicit WebJsonError(const QString& code);
    const QString& code() const { return code_; }

private:
    QString code_;
};

// Reads and checks the file; fails with WebJsonError.
nlohmann::json load_web_json_backup(const QString& path);
// What importing a read file would do, worked out from the file and the database without
// writing anything: each record of the file, in file order, with what becomes of it and why.
// The records point into the file's parsed data, which must outlive the plan.
struct WebImportPlan {
    // A client's target: above 0 the id of a client already in the database; below 0 the
    // client added for the file client at index -target - 1.
    struct Client {
        const nlohmann::json* record = nullptr;
        // The cleaned columns of the key, the name with its default; the rest are cleaned when
        // the client is added.
        QString name, phone, phone2, town;
        long long target = 0;
        bool added = false;   // else skipped: a duplicate of its target
        bool stored = false;  // as the file gives it, already among the active clients
    };
    struct Job {
        enum Fate { ADD, DUPLICATE, NO_CLIENT };
        const nlohmann::json* record = nullptr;
        // The cleaned columns of the key (date, with its fallback to today, work type,
        // details, paid); the rest are cleaned when the job is added.
        QVariantList values;
        long long target = 0;  // the client's target, as above
        Fate fate = ADD;
        bool stored = false;  // already in the database, its client and date as the file gives
    };

    std::vector<Client> clients;
    std::vector<Job> jobs;
    // Work types to add, in order: new names of the file's list, then new names of added jobs.
    QStringList new_work_types;
    // The work types in the database before the import: name -> uuid.
    QHash<QString, QString> work_type_uuids;
    long long work_type_entries = 0;  // the file's list, every entry
    long long listed_types_added = 0;
    long long empty_work_types = 0;  // entries of the list with no name

    // Clients and jobs of the file already in the database, as the user is told before the
    // import whichever way it then goes.
    long long stored_records() const;
    // The counts the import returns but bad_numbers (found as the added jobs are cleaned):
    // clients, duplicate, jobs, work_types, invalid.
    QVariantMap counts() const;
};

// The plan of importing an already read file, skipping duplicates or not. With whole false it
// marks only what is stored (every client, the jobs of clients already in the database; no
// work types, nothing of what would be added or skipped): the rest can be no stored record,
// and so the count before a large new file is quick.
WebImportPlan plan_web_import(const Storage& storage, const nlohmann::json& data,
                              bool skip_duplicates = true, bool whole = true);
// "empty_clients" (the web edition's blank cards) and "duplicates" of an already read file.
QVariantMap web_json_summary(const Storage& storage, const nlohmann::json& data);
long long count_web_duplicates(const Storage& storage, const nlohmann::json& data);
// Full backup first, then one transaction; returns the counts of what was added or skipped,
// and "bad_numbers": the amounts of added jobs that were no number or beyond the largest
// amount, stored as 0.
// Progress runs over both parts; stopping it (until the commit) rolls the merge back.
QVariantMap import_web_json_backup(Storage& storage, const QString& path,
                                   bool skip_duplicates = true, const Progress& progress = {});
