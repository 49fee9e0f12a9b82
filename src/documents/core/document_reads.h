#pragma once
// Typed reads for building documents and report figures: each a single query straight
// through the sqlite3 handle, so a year of jobs costs one pass and no QVariant per cell.
#include <QHash>
#include <QString>
#include <vector>

class Storage;

// One job with the columns the documents show and its client's name, phone, address and town.
// Missing texts are empty; price and paid are whole roubles (a fraction cut toward zero).
struct DocumentJob {
    long long id = 0;
    long long client_id = 0;
    QString job_date;
    QString status;
    QString work_type;
    QString details;
    QString comment;
    QString payment_method;
    long long price = 0;
    long long paid = 0;
    long long paid_kopecks = 0;
    QString client_name;
    QString phone;
    QString address;
    QString town;

    // The job's note: its details, else its comment.
    const QString& note() const { return details.isEmpty() ? comment : details; }
    bool operator==(const DocumentJob&) const = default;
};

// The texts a document shows of a client.
struct ClientTexts {
    QString name;
    QString phone;
    QString address;
    QString town;
};
using ClientTextMap = QHash<long long, ClientTexts>;

// Every client, archived ones included, by id.
ClientTextMap read_client_texts(const Storage& storage);

// Jobs whose date lies in start..end (text comparison, both included) or is empty, in the
// store's order: date descending, then id descending. A job whose client is gone (not in
// clients) is not listed.
std::vector<DocumentJob> read_period_jobs(const Storage& storage, const QString& start,
                                          const QString& end);
std::vector<DocumentJob> read_period_jobs(const Storage& storage, const QString& start,
                                          const QString& end, const ClientTextMap& clients);
// Every job of one client, archived or not, in the same order.
std::vector<DocumentJob> read_client_jobs(const Storage& storage, long long client_id);

struct ExpenseLine {
    long long amount_kopecks = 0;
    QString comment;
    QString category_name;  // "Другое" when the line has no category
};

// The expense lines of every job read_period_jobs gives for the same dates, by job id, each
// job's lines in their id order.
QHash<long long, std::vector<ExpenseLine>> read_period_expense_lines(const Storage& storage,
                                                                     const QString& start,
                                                                     const QString& end);

// A job reduced to what client and money figures need.
struct JobSummary {
    long long id = 0;
    long long client_id = 0;
    QString job_date;
    QString status;
    QString work_type;
    long long paid = 0;  // whole roubles
};

// Every job of every client (archived ones included), or only the completed ones, in no
// particular order: the figures built from them are sums, counts and extreme dates.
std::vector<JobSummary> read_job_summaries(const Storage& storage, bool completed_only = false);

struct ClientContact {
    QString phone;
    QString town;
    QString address;
};

// The clients that have a job with a next-contact date in start..end, by id.
QHash<long long, ClientContact> read_call_contacts(const Storage& storage, const QString& start,
                                                   const QString& end);
