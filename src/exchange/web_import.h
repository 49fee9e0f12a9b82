#pragma once
// Reading and cleaning the JSON file saved by the web edition. The merge itself is
// Storage::import_web_json_backup.
#include <QString>
#include <nlohmann/json.hpp>

#include "storage/storage_error.h"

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
