#pragma once
// Typed records of the lists that pages keep in memory, read straight from SQLite.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Texts of one read, one shared copy per distinct value (by their UTF-8 bytes): the texts of a
// long list repeat (dates, statuses, work types, a client's name on each of its jobs).
using TextPool = QHash<QByteArray, QString>;

// One job as the lists show it, with its client's name, town and trees.
struct JobRecord {
    long long id = 0;
    long long client_id = 0;
    QString job_date;
    bool job_date_null = false;  // NULL sorts after every text, empty text included
    QString status;
    QString work_type;
    QString details;
    QString comment;
    QString next_contact;
    long long paid = 0;      // whole roubles, a fraction cut toward zero
    long long expenses = 0;  // whole roubles, a fraction cut toward zero
    QString client_name;
    QString town;
    QString trees;

    long long net() const { return paid - expenses; }
    bool operator==(const JobRecord&) const = default;
};

// The store's order of jobs: job date descending (NULL last), then id descending.
bool job_listed_before(const JobRecord& a, const JobRecord& b);

// One client as the client list shows and searches it.
struct ClientRecord {
    long long id = 0;
    QString name;
    QString phone;
    QString phone2;
    QString town;
    QString address;
    QString contact_details;
    QString trees;
    QString note;
    QString site_access;
    QString next_contact;
    bool archived = false;

    bool operator==(const ClientRecord&) const = default;
};

// What the Today page counts, summed by SQL over the date index.
struct TodayFigures {
    int jobs_today = 0;
    int overdue_jobs = 0;
    int overdue_clients = 0;
    long long month_net = 0;  // whole roubles
    bool operator==(const TodayFigures&) const = default;
};

// A client whose call is overdue, with the work type of its latest job ("" when it has none).
struct OverdueClient {
    ClientRecord client;
    QString latest_work;
    bool has_jobs = false;

    bool operator==(const OverdueClient&) const = default;
};

// What the reports page sums and counts for a period (ISO dates, both included; an empty date
// never lies in it), read by SQL over the date and client indexes. Money is whole roubles.
struct ReportSums {
    long long income = 0;       // paid over the period's jobs, every status
    long long completed = 0;    // the period's jobs with the status "Выполнено"
    long long new_clients = 0;  // clients whose earliest dated job lies in the period
    // Paid per work type over the period's jobs, in the order the types are first met when the
    // jobs are read newest first (date descending, then id descending).
    std::vector<std::pair<QString, long long>> work_types;
    // Active clients, by name, with at least two completed jobs and one of them in the period.
    struct RepeatClient {
        ClientRecord client;
        long long completed = 0;
        long long paid = 0;  // over the completed jobs
        QString latest;      // the greatest date text of the completed jobs
        bool operator==(const RepeatClient&) const = default;
    };
    std::vector<RepeatClient> repeat_clients;
    // Paid per month label (the date's first seven characters, "" for no date) over every job:
    // the latest labels ascending, and the total over all labels.
    std::vector<std::pair<QString, long long>> months;
    long long months_total = 0;
    bool operator==(const ReportSums&) const = default;
};
