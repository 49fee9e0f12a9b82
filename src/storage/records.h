#pragma once
// Typed records of the lists that pages keep in memory, read straight from SQLite.
#include <QString>
#include <optional>
#include <vector>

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

// The store's order of clients: name in code-point order (NULL first), then id.
bool client_listed_before(const ClientRecord& a, const ClientRecord& b);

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
};
