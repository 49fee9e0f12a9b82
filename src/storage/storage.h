#pragma once
// The program's only door to its SQLite database. One instance per window; every changing
// operation is one transaction that commits before it returns or rolls back and throws.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

#include "app/file_system.h"
#include "app/paths.h"
#include "storage/money.h"
#include "storage/records.h"
#include "storage/row.h"
#include "storage/storage_error.h"

// Field name -> value, as the editors hand data to the store.
using Fields = QVariantMap;

// One entry of the seasonal call list, built afresh by call_reminders().
struct CallReminder {
    QString kind = QStringLiteral("Работа");
    long long client_id = 0;
    long long job_id = 0;
    QString date;  // the job's next_contact exactly as stored
    QString client_name;
    QString phone;
    QString town;
    QString title;    // the job's work type
    QString details;  // job details, else job comment, else client's trees
    QString trees;
    QString call_status;
    QString processed_at;
    QString last_call_at;
    QString result;
    QString comment;
    bool operator==(const CallReminder&) const = default;
};

// A job as the calendar lists it on its day.
struct DayJob {
    long long id = 0;
    long long client_id = 0;
    QString job_date;  // exactly as stored
    QString client_name;
    QString work_type;
    QString status;
};

// The order of call_reminders(): unprocessed, booked, declined, other outcomes; within each,
// valid dates before invalid ones, then by date text, then by job id.
bool call_listed_before(const CallReminder& a, const CallReminder& b);
// The groups of that order, 0 to 7: by outcome (none, booked, declined, other), within each
// valid dates before invalid ones. Read by date text and job id (call_reminders_after), the
// reminders of group 0 come in the list's order.
int call_group(const CallReminder& reminder);

inline const QStringList CLIENT_FIELDS = {
    "name",         "phone", "phone2", "town",       "address", "contact_method", "contact_details",
    "next_contact", "note",  "trees",  "tree_count", "height",  "site_access"};
inline const QStringList JOB_FIELDS = {
    "client_id", "job_date", "status",   "season",         "work_type",    "repeat_rule", "details",
    "price",     "paid",     "expenses", "payment_method", "next_contact", "comment"};
inline const QStringList WORK_TYPES = {"Санитарная обрезка",
                                       "Формирующая обрезка",
                                       "Омолаживающая обрезка",
                                       "Кронирование",
                                       "Удаление дерева",
                                       "Удаление аварийных ветвей",
                                       "Стрижка живой изгороди",
                                       "Стрижка туй",
                                       "Обработка срезов",
                                       "Измельчение веток",
                                       "Вывоз порубочных остатков",
                                       "Обследование дерева",
                                       "Консультация",
                                       "Работа на высоте",
                                       "Сезонный уход"};
inline const QString LEGACY_EXPENSE_COMMENT = QStringLiteral("Расходы из предыдущей версии");
inline const QString OTHER_EXPENSE_CATEGORY = QStringLiteral("Другое");

class Storage {
public:
    // Full: the window's start (folders, schema, migrations, defaults, demo data, photo
    // adoption). ReadOnly: an existing database as it is, opened read-only, no start-up step, so
    // that reading it (a backup, a check, an export) never makes or changes data. OpenOnly: an
    // existing database opened for writing with no start-up step (a restore brings its own).
    enum class StartUp { Full, ReadOnly, OpenOnly };

    // Opens (creating if needed) the database and brings it up to date. Throws on failure.
    explicit Storage(const QString& db_path = app_paths().DB_PATH,
                     StartUp start_up = StartUp::Full);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    QString db_path;
    QSqlDatabase conn;

    // Schema, generic access and settings.
    void init_schema();
    void migrate_schema();
    Rows rows(const QString& sql, const QVariantList& params = {}) const;
    OptRow row(const QString& sql, const QVariantList& params = {}) const;
    QString setting(const QString& key, const QString& default_value = QString()) const;
    void set_setting(const QString& key, const QString& value);

    // Clients, jobs, work types.
    void seed();
    long long add_client(const Fields& data);
    void update_client(long long id, const Fields& data);
    // Deletes the client with its jobs, expenses and photo rows, then its photo files.
    // inside runs in the same transaction before the client's row goes (a failure there
    // deletes nothing).
    void delete_client(long long id, const std::function<void()>& inside = {});
    void archive_client(long long id);
    void restore_client(long long id);
    long long client_count() const;
    Rows clients(const QString& search = QString(), bool archived = false) const;
    OptRow client(long long id) const;
    long long add_job(const Fields& data);
    void update_job(long long id, const Fields& data);
    void delete_job(long long id);
    Rows jobs(long long client_id = 0) const;
    OptRow job(long long id) const;
    QStringList work_types() const;
    // Jobs dated from..to (ISO texts, both included) of every client and status, ordered as
    // jobs() orders them: date descending, then id descending.
    QVector<DayJob> jobs_between(const QString& from, const QString& to) const;
    bool add_work_type(const QString& name);
    bool delete_work_type(const QString& name);

    // Typed reads for the lists the pages keep in memory (same rows and order as jobs() and
    // clients(), only the columns the lists use).
    std::vector<JobRecord> job_records(long long client_id = 0) const;
    std::optional<JobRecord> job_record(long long id) const;
    // job_records() read in pieces: at most limit jobs that follow `after` in its order (from
    // the first when null), their repeated texts shared through pool.
    std::vector<JobRecord> job_records_after(const JobRecord* after, int limit,
                                             TextPool& pool) const;
    // Every stored job, whether its client is listed or not: room to keep for job_records().
    long long job_count() const;
    // Jobs dated from first to last (both included) that are not cancelled, by date.
    std::vector<JobRecord> job_records_between(const QString& first, const QString& last) const;
    std::vector<ClientRecord> client_records(bool archived) const;
    // Active clients' ids and names in the lists' order: what a choice of client needs, without
    // the rest of each client (the job editor opens with it).
    std::vector<std::pair<long long, QString>> active_client_names() const;
    // Per client: the work type, details and comment of each of its jobs, joined by blanks.
    QHash<long long, QString> client_job_texts() const;
    // The same for the given clients only (a client without jobs gets an empty text).
    QHash<long long, QString> client_job_texts(const QList<long long>& client_ids) const;
    TodayFigures today_figures(const QString& today) const;
    // The reports page's sums for start..end; months_kept: how many latest month labels (none
    // read at 0).
    ReportSums report_sums(const QString& start, const QString& end, int months_kept) const;
    // Active clients whose next contact is before today, earliest first, at most limit.
    std::vector<OverdueClient> overdue_clients(const QString& today, int limit) const;

    // Expense lines and categories.
    Rows expense_categories(bool include_archived = false) const;
    bool add_expense_category(const QString& name);
    bool rename_expense_category(long long id, const QString& name);
    bool delete_expense_category(long long id);
    Rows work_expenses(long long job_id) const;
    long long add_work_expense(long long job_id, long long amount_kopecks,
                               std::optional<long long> category_id = std::nullopt,
                               const QString& comment = QString());
    bool update_work_expense(long long expense_id, long long job_id, long long amount_kopecks,
                             std::optional<long long> category_id,
                             const QString& comment = QString());
    bool delete_work_expense(long long expense_id, long long job_id);
    // Inside an open transaction: recompute the job's totals from its lines; returns kopecks.
    long long _refresh_job_expenses(long long job_id);
    // Inside an open transaction: set the legacy line so the lines add up to total_kopecks.
    void _set_legacy_expense(long long job_id, long long total_kopecks);

    // Photos and thumbnails.
    Rows photos(long long client_id) const;
    QString photo_path(const QString& stored_path) const;
    QString thumbnail_path(const QString& stored_path) const;
    QString thumbnail_for(const QString& stored_path);
    void ensure_local_photos();
    QString add_photo(long long client_id, const QString& source);
    long long add_work_photo(long long job_id, const QString& source,
                             const std::optional<QString>& category = std::nullopt);
    void delete_photo(long long photo_id);
    long long photo_count() const;

    // Call reminders.
    OptRow call_status(const QString& kind, long long client_id, long long job_id,
                       const QString& call_date) const;
    void set_call_status(const CallReminder& reminder, const QString& status);
    void hide_call_reminder(const CallReminder& reminder);
    QVector<CallReminder> call_reminders() const;
    // call_reminders() read in pieces: at most limit reminders that follow `after` (from the
    // first when null) in the order of their date text, then job id, and left in that order
    // (call_listed_before gives the list's), their repeated texts shared through pool.
    std::vector<CallReminder> call_reminders_after(const CallReminder* after, int limit,
                                                   TextPool& pool) const;
    // The reminders dated from..to (ISO texts, both included), in the order of call_reminders.
    QVector<CallReminder> call_reminders_between(const QString& from, const QString& to) const;
    // The reminders of one job (none or one) or of one client's jobs, in the list's order.
    QVector<CallReminder> call_reminders_of_job(long long job_id) const;
    QVector<CallReminder> call_reminders_of_client(long long client_id) const;

    // Money: sums of the jobs dated start..end (ISO texts, inclusive) and the jobs themselves,
    // newest date first then higher id first; without dates every job. A page of the period's
    // jobs: at most limit of them (-1: all) that come after the job `after` in that order.
    MoneyTotals money_totals(const QString& start, const QString& end) const;
    QVector<MoneyJob> money_jobs(const QString& start, const QString& end, int limit = -1,
                                 const MoneyJob* after = nullptr) const;
    QVector<MoneyJob> money_jobs() const;

    // Closes the connection, and opens it again on db_path with foreign keys and WAL switched
    // on. Whoever replaces the database file (a restore) closes first and reopens after.
    void open_connection();
    void close_connection();
    bool read_only() const { return read_only_; }

    // While on, the connection reads its pages through a map of the file instead of a system
    // call each: the window's start reads a few thousand pages before its first frame, and
    // does so in about half the time. Kept to such stretches: on Windows a file that one
    // connection maps cannot be shortened or replaced by another, and a read error of a mapped
    // page ends the process instead of failing the query. A failure to switch is only logged.
    void set_mapped_reads(bool on) noexcept;

private:
    QString connection_name_;
    bool read_only_ = false;
};

// Mapped reads for the life of a scope (see Storage::set_mapped_reads).
class MappedReads {
public:
    explicit MappedReads(Storage& storage) : storage_(storage) { storage_.set_mapped_reads(true); }
    ~MappedReads() { storage_.set_mapped_reads(false); }
    MappedReads(const MappedReads&) = delete;
    MappedReads& operator=(const MappedReads&) = delete;

private:
    Storage& storage_;
};
