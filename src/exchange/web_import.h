#pragma once
// Reading, cleaning and merging the JSON file saved by the web edition.
#include <QString>
#include <nlohmann/json.hpp>

#include "app/file_system.h"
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

// Text: null gives empty text; other values their text form, trimmed; "none", "null" and
// "undefined" (any letter case) give empty text.
QString clean_text(const nlohmann::json& value);
// Whole number: the decimal read of the text form with blanks removed and commas as points,
// cut toward zero; anything else (or an amount whose kopecks overflow) gives 0.
long long clean_int(const nlohmann::json& value);
// Date: the first ten characters read as an ISO, dotted or slashed date give yyyy-mm-dd;
// otherwise those ten characters unchanged, or empty text when there are fewer.
QString clean_date(const nlohmann::json& value);

// Reads and checks the file; fails with WebJsonError.
nlohmann::json load_web_json_backup(const QString& path);
// "empty_clients" (the web edition's blank cards) and "duplicates" of an already read file.
QVariantMap web_json_summary(const Storage& storage, const nlohmann::json& data);
long long count_web_duplicates(const Storage& storage, const nlohmann::json& data);
// Full backup first, then one transaction; returns the counts of what was added or skipped,
// and "bad_numbers": the amounts of added jobs that were no number or beyond the largest
// amount, stored as 0.
// Progress runs over both parts; stopping it (until the commit) rolls the merge back.
QVariantMap import_web_json_backup(Storage& storage, const QString& path,
                                   bool skip_duplicates = true, const Progress& progress = {});
