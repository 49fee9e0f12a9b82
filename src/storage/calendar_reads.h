#pragma once
// What the phone calendar file reads: the jobs of a period with the client's data an event shows.
#include <QHash>
#include <QString>
#include <vector>

class Storage;

struct CalendarJob {
    long long id = 0;
    QString uuid;
    QString job_date;  // exactly as stored
    QString status;
    QString work_type;
    QString details;
    QString comment;
    QString updated_at;
    long long price_kopecks = 0;  // an empty kopeck column counts its rouble figure
    long long paid_kopecks = 0;
    QString client_name;
    QString phone;
    QString phone2;
    QString town;
    QString address;
    QString trees;
    QString site_access;
};

// Jobs that are not cancelled dated from..to (ISO texts, both included), by date then id; also
// the dates not in the padded form, for the caller to read as days.
std::vector<CalendarJob> calendar_jobs(const Storage& storage, const QString& from,
                                       const QString& to);
// Each client's phones as one text (combined_phone), by client id.
QHash<long long, QString> client_phones(const Storage& storage);
