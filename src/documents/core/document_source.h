#pragma once
// What the documents read, kept between builds. The builder dialog is modal: nothing changes the
// data while it is open, so a change of a filter, of the document or of the columns filters and
// forms rows again from what was read, and only a change of period reads the period again.
//
//   DocumentSource source(storage);
//   build_rows(source, choice);          // reads the period
//   choice.town = "луга";
//   build_rows(source, choice);          // no read
//
// A source built for one document (build_rows over a Storage) reads each part once as well.
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

#include "documents/core/document_reads.h"
#include "storage/storage.h"

class DocumentSource {
public:
    explicit DocumentSource(const Storage& storage);
    ~DocumentSource();
    DocumentSource(const DocumentSource&) = delete;
    DocumentSource& operator=(const DocumentSource&) = delete;

    const Storage& storage() const { return storage_; }

    // The reads of document_reads.h and Storage, each kept for the last dates it was asked for.
    const std::vector<DocumentJob>& period_jobs(const QString& start, const QString& end);
    const QHash<long long, std::vector<ExpenseLine>>& expense_lines(const QString& start,
                                                                    const QString& end);
    const QVector<CallReminder>& call_reminders(const QString& start, const QString& end);
    const QHash<long long, ClientContact>& call_contacts(const QString& start, const QString& end);
    const std::vector<JobSummary>& job_summaries(bool completed_only);
    const std::vector<ClientRecord>& active_clients();
    const ClientTextMap& client_texts();

    // Forgets everything read: the next build reads the database again.
    void forget();

    // Display forms of dates and amounts, made once per distinct value: a year of jobs holds a
    // few hundred dates and prices, each shown in thousands of cells.
    QString date_text(const QString& iso);
    QString rouble_text(long long roubles);
    QString kopeck_text(long long kopecks);
    // The lower-case form of a town or a name, for the filters' part matching.
    QString lower_text(const QString& text);

private:
    template <typename T>
    struct Kept {
        QString start, end;
        std::optional<T> value;
        bool holds(const QString& s, const QString& e) const {
            return value && start == s && end == e;
        }
    };

    const Storage& storage_;
    Kept<std::vector<DocumentJob>> jobs_;
    Kept<QHash<long long, std::vector<ExpenseLine>>> lines_;
    Kept<QVector<CallReminder>> reminders_;
    Kept<QHash<long long, ClientContact>> contacts_;
    std::optional<std::vector<JobSummary>> summaries_[2];  // every job, completed jobs
    std::optional<std::vector<ClientRecord>> clients_;
    std::optional<ClientTextMap> client_texts_;

    // Jobs come in date order: the previous date is the usual hit.
    bool have_last_ = false;
    QString last_iso_, last_date_;
    QHash<QString, QString> dates_;
    QHash<long long, QString> roubles_;
    QHash<long long, QString> kopecks_;
    QHash<QString, QString> lower_;
};
