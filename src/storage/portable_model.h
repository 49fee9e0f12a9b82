#pragma once
// The schema-model module: completes the base schema with identifiers, kopeck amounts, time
// stamps, expense lines and the reminders table, and keeps one reminder per client or job.
// None of these operations commits the caller's work; migrate runs in its own transaction.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace portable_model {

// A random version-4 UUID in its 36-character text form.
QString new_uuid();

// True when some table or column of the model is missing, so migrate would change the schema.
bool schema_change_pending(const QSqlDatabase& conn);

// Adds what is missing and fills what rows added since the last fill lack (the whole table the
// first time; the marks live in the database). Idempotent; one transaction.
void migrate(QSqlDatabase conn);

// The same inside the caller's open transaction, so rows written with the base columns only
// (an import) are completed before that transaction commits.
void migrate_in_transaction(const QSqlDatabase& conn);

// When the schema is about to change: a safety copy "before_portable_model_<stamp>.sqlite3" in
// backup_dir (only if the database holds any row), then migrate. Otherwise nothing.
void migrate_with_safety_copy(QSqlDatabase conn, const QString& db_path, const QString& backup_dir);

// Records the next-contact date of a client (no job) or of a job: one row per (client, job).
// An empty date keeps the row with an empty due date. A new date makes the reminder a fresh,
// unprocessed one; the same date keeps its recorded outcome. time defaults to now.
void upsert_reminder(QSqlDatabase conn, long long client_id, std::optional<long long> job_id,
                     const QString& date, const QString& reason = QString(),
                     const QString& time = QString());

}  // namespace portable_model
