/*
 * Builds each catalogue document's rows from a DocumentSource. build_rows looks up the document's
 * catalogue columns and sets up a RowSink, which cuts rows to the chosen headers. It also makes a
 * JobFilter from the choice, then hands off to one former per document. The job documents share
 * one filtered list of pointers into the source's period jobs, while seasonal calls, client lists
 * and repeat clients read reminders, job summaries and active clients instead. The money statement
 * also returns the document's total line, and the printable wrappers add the report identity, the
 * period text and today's date.
 */
#include "documents/core/document_rows.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "app/values.h"
#include "documents/core/document_source.h"
#include "storage/storage.h"

namespace {

// Statuses are compared as exact stored texts; NOT_PROCESSED is only shown, for a reminder with no
// call status.
const QString DONE = QStringLiteral("Выполнено");
const QString CANCELLED = QStringLiteral("Отменено");
const QString NOT_PROCESSED = QStringLiteral("Не обработано");

// The job filter with its texts trimmed and lower-cased once per build, not once per job; with
// a source, each distinct town and name is lower-cased once as well.
class JobFilter {
public:
    // A status outside STATUSES becomes empty, which narrows nothing, so a payment state passes
    // every job here. The dates are kept as given, for plain text comparison against ISO job
    // dates.
    explicit JobFilter(const DocumentChoice& choice, DocumentSource* source = nullptr)
        : source_(source),
          start_(choice.start),
          end_(choice.end),
          town_(choice.town.trimmed().toLower()),
          any_work_type_(choice.work_type == CHOICE_ALL),
          work_type_(choice.work_type),
          status_(STATUSES.contains(choice.status) ? choice.status : QString()),
          client_(choice.client_filter.trimmed().toLower()) {}

    bool passes(const DocumentJob& job) const {
        // ISO text orders as dates do: with start 2024-03-01 and end 2024-03-31, 2024-03-15 passes
        // and 2024-04-01 fails. A job with no date passes every period.
        if (!job.job_date.isEmpty() && (job.job_date < start_ || job.job_date > end_)) return false;
        if (!town_passes(job.town)) return false;
        if (!work_type_passes(job.work_type)) return false;
        if (!status_.isEmpty() && job.status != status_) return false;
        // The name filter is a part match in lower case: a filter " Ив " becomes "ив" and passes
        // the name "Иванов".
        return client_.isEmpty() || lower(job.client_name).contains(client_);
    }
    bool town_passes(const QString& town) const {
        return town_.isEmpty() || lower(town).contains(town_);
    }
    bool work_type_passes(const QString& work_type) const {
        return any_work_type_ || work_type == work_type_;
    }

private:
    // With a source, each distinct text is lowered once and kept; row_passes gives no source, so
    // every call lowers again.
    QString lower(const QString& text) const {
        return source_ ? source_->lower_text(text) : text.toLower();
    }

    DocumentSource* source_;
    QString start_, end_, town_;
    bool any_work_type_;
    QString work_type_, status_, client_;
};

// Rows are formed in catalogue column order and then cut to the chosen headers.
class RowSink {
public:
    // An empty choice shows every catalogue column. index_ maps each shown header to its catalogue
    // position, or to -1 for a header the catalogue lacks.
    RowSink(BuiltDocument& document, const QStringList& catalogue, const QStringList& chosen)
        : document_(document) {
        document_.headers = chosen.isEmpty() ? catalogue : chosen;
        all_ = document_.headers == catalogue;
        for (const QString& header : document_.headers)
            index_.push_back(static_cast<int>(catalogue.indexOf(header)));
    }
    void reserve(std::size_t rows) { document_.rows.reserve(static_cast<qsizetype>(rows)); }
    // Every full row must hold the catalogue's cells in catalogue order. With catalogue [Date,
    // Client, Phone] and chosen [Phone, Date], index_ is [2, 0] and the row [d, c, p] becomes [p,
    // d]; an unknown header gives an empty cell.
    void add(QStringList&& full) {
        if (all_) {
            document_.rows.append(std::move(full));
            return;
        }
        QStringList row;
        row.reserve(static_cast<qsizetype>(index_.size()));
        for (int i : index_) row << (i >= 0 ? full.at(i) : QString());
        document_.rows.append(std::move(row));
    }

private:
    BuiltDocument& document_;
    bool all_ = false;  // every column in catalogue order: rows are taken as formed
    std::vector<int> index_;
};

// The pointers point into the vector the source keeps. They hold only until the source reads
// another period or forgets, so they must be used within the same build.
std::vector<const DocumentJob*> passing(DocumentSource& source, const DocumentChoice& choice,
                                        const JobFilter& filter) {
    const std::vector<DocumentJob>& jobs = source.period_jobs(choice.start, choice.end);
    std::vector<const DocumentJob*> passed;
    passed.reserve(jobs.size());
    for (const DocumentJob& job : jobs)
        if (filter.passes(job)) passed.push_back(&job);
    return passed;
}

void seasonal_calls(DocumentSource& source, const DocumentChoice& choice, const JobFilter& filter,
                    RowSink& sink) {
    const QString today = today_iso();
    const QHash<long long, ClientContact>& contacts =
        source.call_contacts(choice.start, choice.end);
    // Only the town and work-type filters apply to reminders, the work type matched against the
    // reminder's title; status and client name do not narrow them.
    for (const CallReminder& r : source.call_reminders(choice.start, choice.end)) {
        const auto client = contacts.constFind(r.client_id);
        // A reminder whose client has no contact entry for the period is left out.
        if (client == contacts.constEnd()) continue;
        // Reminders are checked against the period again, and here an empty date never passes,
        // unlike a job's.
        if (r.date.isEmpty() || r.date < choice.start || r.date > choice.end) continue;
        // today_iso gives ISO text, so a reminder dated after today is not yet due.
        if (choice.only_due && r.date > today) continue;
        if (choice.only_not_called && !r.call_status.isEmpty()) continue;
        if (!filter.town_passes(client->town) || !filter.work_type_passes(r.title)) continue;
        // The reminder's own date stands under both date columns.
        const QString date = source.date_text(r.date);
        // An empty call status shows as not processed; the last cell is the comment, else the
        // details.
        sink.add({r.client_name, client->phone, client->town, client->address, date, r.title, date,
                  r.call_status.isEmpty() ? NOT_PROCESSED : r.call_status, r.result,
                  r.comment.isEmpty() ? r.details : r.comment});
    }
}

void job_list(DocumentSource& source, const std::vector<const DocumentJob*>& jobs,
              const QString& document, const QString& name, RowSink& sink) {
    // The three job lists differ in their columns, and the planned list also leaves out cancelled
    // and done jobs. Any other document name forms no rows here.
    const bool planned = document == DOC_PLANNED;
    for (const DocumentJob* job : jobs) {
        if (planned && (job->status == CANCELLED || job->status == DONE)) continue;
        const QString date = source.date_text(job->job_date);
        if (document == DOC_UPCOMING) {
            sink.add({date, job->client_name, job->phone, job->address, job->work_type, job->status,
                      name, job->note()});
        } else if (document == DOC_JOBS) {
            sink.add({date, job->client_name, job->address, job->phone, job->work_type,
                      source.rouble_text(job->price), source.rouble_text(job->paid), job->status,
                      job->note()});
        } else if (planned) {
            sink.add({date, job->client_name, job->address, job->phone, job->work_type,
                      source.rouble_text(job->price), job->status, job->note()});
        }
    }
}

void completed_jobs(DocumentSource& source, const std::vector<const DocumentJob*>& jobs,
                    const QString& status, RowSink& sink) {
    for (const DocumentJob* job : jobs) {
        if (job->status != DONE) continue;
        // A job counts as paid only when a non-zero price is fully covered. Price 5000 with 5000
        // paid is paid; price 0 is never paid, whatever was received.
        const bool paid = job->price != 0 && job->paid >= job->price;
        const QString& state = paid ? PAYMENT_PAID : PAYMENT_NOT_PAID;
        // The status narrows only when it is one of the two payment states; any other status shows
        // both.
        if ((status == PAYMENT_PAID || status == PAYMENT_NOT_PAID) && status != state) continue;
        sink.add({source.date_text(job->job_date), job->client_name, job->address, job->work_type,
                  source.rouble_text(job->price), job->payment_method, state, job->note()});
    }
}

// Per client: the number of jobs, the sum received and the date of the newest job (the
// greatest date text; an empty or missing date is older than any other).
struct ClientTally {
    long long count = 0;
    long long paid = 0;
    QString latest;
};

void client_list(DocumentSource& source, const DocumentChoice& choice, const JobFilter& filter,
                 RowSink& sink) {
    const QString today = today_iso();
    QHash<long long, ClientTally> tallies;
    // Tallies every job summary, archived clients' included, but the rows below are only for
    // active clients.
    for (const JobSummary& job : source.job_summaries(false)) {
        ClientTally& t = tallies[job.client_id];
        // Text comparison from an empty start: the first dated job sets latest, and a client with
        // only undated jobs keeps it empty.
        if (job.job_date > t.latest) t.latest = job.job_date;
        ++t.count;
        add_money(t.paid, job.paid);
    }
    const QString& kind = choice.client_kind;
    for (const ClientRecord& client : source.active_clients()) {
        if (!filter.town_passes(client.town)) continue;
        // value() gives a zero tally for a client with no jobs, so such a client counts 0 with
        // nothing received and no latest date.
        const ClientTally t = tallies.value(client.id);
        // Regular needs at least two jobs, new exactly one, and without-jobs none. Call-due needs
        // a next-contact date on or before today. Any other kind keeps every client the town
        // filter passes.
        if ((kind == CLIENTS_REGULAR && t.count < 2) || (kind == CLIENTS_NEW && t.count != 1) ||
            (kind == CLIENTS_WITHOUT_JOBS && t.count != 0) ||
            (kind == CLIENTS_CALL_DUE &&
             (client.next_contact.isEmpty() || client.next_contact > today)))
            continue;
        sink.add({client.name, client.phone, client.town, client.address, QString::number(t.count),
                  money(t.paid), source.date_text(t.latest),
                  source.date_text(client.next_contact)});
    }
}

// All three amounts are in kopecks; the difference is taken by money_difference, not by plain
// subtraction.
QString money_total(long long income, long long expenses) {
    return QStringLiteral("Доходы: ") + money_kopecks(income) + QStringLiteral(" · Расходы: ") +
           money_kopecks(expenses) + QStringLiteral(" · Разница: ") +
           money_kopecks(money_difference(income, expenses));
}

// Forms income and expense rows for the passing jobs and returns the total line. Each row holds
// date, kind, category, description, reference, income, expense and a signed amount.
QString money_statement(DocumentSource& source, const DocumentChoice& choice,
                        const std::vector<const DocumentJob*>& jobs, RowSink& sink) {
    const QHash<long long, std::vector<ExpenseLine>>& lines =
        source.expense_lines(choice.start, choice.end);
    // Serves a job with no expense lines and outlives every reference taken to it in the loop.
    const std::vector<ExpenseLine> none;
    const bool incomes = choice.operation_kind != OPERATIONS_EXPENSES;
    const bool expenses = choice.operation_kind != OPERATIONS_INCOME;
    long long income_total = 0, expense_total = 0;
    for (const DocumentJob* job : jobs) {
        const auto found = lines.constFind(job->id);
        const std::vector<ExpenseLine>& job_lines = found == lines.constEnd() ? none : *found;
        // The totals count every passing job whatever the operation kind shows.
        add_money(income_total, job->paid_kopecks);
        for (const ExpenseLine& line : job_lines) add_money(expense_total, line.amount_kopecks);

        const bool income_row = job->paid_kopecks != 0 && incomes;
        // A job shows only when it yields a row: money received while incomes are shown, or
        // expense lines while expenses are shown.
        if (!income_row && (!expenses || job_lines.empty())) continue;
        const QString date = source.date_text(job->job_date);
        const QString reference = job->client_name + QStringLiteral(" — ") + job->work_type;
        // For an income row the signed amount repeats the income, and the expense cell stays
        // empty.
        if (income_row) {
            const QString income = source.kopeck_text(job->paid_kopecks);
            const QString& note = job->note();
            sink.add({date, QStringLiteral("Доход"), job->work_type,
                      note.isEmpty() ? job->work_type : note, reference, income, QString(),
                      income});
        }
        if (!expenses) continue;
        // Each expense line is a row of its own with its signed amount negated: a line of 150000
        // kopecks shows 150000 as the expense and -150000 as the signed amount.
        for (const ExpenseLine& line : job_lines)
            sink.add({date, QStringLiteral("Расход"), line.category_name,
                      line.comment.isEmpty() ? job->work_type : line.comment, reference, QString(),
                      source.kopeck_text(line.amount_kopecks),
                      source.kopeck_text(-line.amount_kopecks)});
    }
    return money_total(income_total, expense_total);
}

// Groups the passing jobs by work type, counting them and summing the whole roubles received.
void popular_work_types(const std::vector<const DocumentJob*>& jobs, RowSink& sink) {
    struct Kind {
        QString name;
        long long count = 0;
        long long sum = 0;
    };
    std::vector<Kind> kinds;  // in the order first met, newest job first
    QHash<QString, std::size_t> at;
    long long overall = 0;
    for (const DocumentJob* job : jobs) {
        // overall sums what every passing job received and is the base of each kind's share.
        add_money(overall, job->paid);
        auto it = at.constFind(job->work_type);
        if (it == at.constEnd()) {
            it = at.insert(job->work_type, kinds.size());
            kinds.push_back({job->work_type});
        }
        ++kinds[*it].count;
        add_money(kinds[*it].sum, job->paid);
    }
    // The stable sort keeps kinds with equal sums in first-met order.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const Kind& a, const Kind& b) { return a.sum > b.sum; });
    // Every kind has a count of at least 1, so the average never divides by zero. It truncates:
    // 1000 over 3 jobs shows 333. A sum of 3000 out of an overall 10000 shows 30%.
    for (const Kind& k : kinds)
        sink.add({k.name, QString::number(k.count), money(k.sum), money(k.sum / k.count),
                  QString::number(share_percent(k.sum, overall)) + QLatin1Char('%')});
}

// Counts only completed jobs and lists the active clients that have two or more of them.
void repeat_clients(DocumentSource& source, RowSink& sink) {
    struct Completed {
        long long count = 0;
        long long paid = 0;
        QString first;  // the earliest date given; an empty date is never the first
        QString last;
    };
    QHash<long long, Completed> done;
    for (const JobSummary& job : source.job_summaries(true)) {
        Completed& c = done[job.client_id];
        ++c.count;
        add_money(c.paid, job.paid);
        // A client whose completed jobs are all undated keeps first empty.
        if (!job.job_date.isEmpty() && (c.first.isEmpty() || job.job_date < c.first))
            c.first = job.job_date;
        // The first job sets last even when undated; later jobs replace it only with a greater
        // date text.
        if (c.count == 1 || job.job_date > c.last) c.last = job.job_date;
    }
    for (const ClientRecord& client : source.active_clients()) {
        const auto it = done.constFind(client.id);
        if (it == done.constEnd() || it->count < 2) continue;
        sink.add({client.name, client.phone, client.town, QString::number(it->count),
                  money(it->paid), source.date_text(it->first), source.date_text(it->last)});
    }
}

}  // namespace

// Builds a filter without a source on each call, so every call lowers its texts afresh.
bool row_passes(const DocumentJob& job, const DocumentChoice& choice) {
    return JobFilter(choice).passes(job);
}

std::vector<DocumentJob> all_jobs_for_client(const Storage& storage, long long client_id) {
    return read_client_jobs(storage, client_id);
}

BuiltDocument build_rows(DocumentSource& source, const DocumentChoice& choice) {
    BuiltDocument document;
    document.title = choice.document;
    const QStringList catalogue = document_columns(choice.document);
    // A document without catalogue columns keeps the chosen columns as headers and has no rows.
    if (catalogue.isEmpty()) {
        document.headers = choice.columns;
        return document;
    }
    RowSink sink(document, catalogue, choice.columns);
    const JobFilter filter(choice, &source);
    const QString& name = choice.document;
    // Both seasonal call documents form the same full rows, cut by each one's catalogue columns.
    if (name == DOC_SEASONAL_CALLS || name == DOC_SEASONAL_CALL_LIST) {
        seasonal_calls(source, choice, filter, sink);
    } else if (name == DOC_CLIENTS) {
        client_list(source, choice, filter, sink);
    } else if (name == DOC_REPEAT_CLIENTS) {
        repeat_clients(source, sink);
    } else {
        // Every other document works from the jobs that pass the filter.
        const std::vector<const DocumentJob*> jobs = passing(source, choice, filter);
        sink.reserve(jobs.size());
        // The upcoming list puts the arborist_name setting in every row, or "Григорий" when it is
        // unset. The other job lists get an empty name.
        if (name == DOC_COMPLETED)
            completed_jobs(source, jobs, choice.status, sink);
        else if (name == DOC_MONEY)
            document.total = money_statement(source, choice, jobs, sink);
        else if (name == DOC_WORK_TYPES)
            popular_work_types(jobs, sink);
        else
            job_list(source, jobs, name,
                     name == DOC_UPCOMING
                         ? source.storage().setting(QStringLiteral("arborist_name"),
                                                    QStringLiteral("Григорий"))
                         : QString(),
                     sink);
    }
    return document;
}

BuiltDocument build_rows(const Storage& storage, const DocumentChoice& choice) {
    // A fresh source, so every part is read from the database for this one build.
    DocumentSource source(storage);
    return build_rows(source, choice);
}

ReportIdentity report_identity(const Storage& storage) {
    QStringList parts;
    // Each setting is trimmed and dropped when blank: a blank company, an unset name and a
    // specialization "X" give "Григорий · X".
    const std::pair<const char*, QString> keys[] = {{"arborist_company", QString()},
                                                    {"arborist_name", QStringLiteral("Григорий")},
                                                    {"arborist_specialization", QString()}};
    for (const auto& [key, fallback] : keys) {
        const QString value = storage.setting(QString::fromLatin1(key), fallback).trimmed();
        if (!value.isEmpty()) parts << value;
    }
    return {QStringLiteral("Кронлист"), parts.join(QStringLiteral(" · "))};
}

QString period_text(const QString& start, const QString& end) {
    return display_date(start) + QStringLiteral(" - ") + display_date(end);
}

PrintableDocument printable_document(const Storage& storage, const DocumentChoice& choice) {
    DocumentSource source(storage);
    return printable_document(source, choice);
}

PrintableDocument printable_document(DocumentSource& source, const DocumentChoice& choice) {
    return {report_identity(source.storage()), build_rows(source, choice),
            period_text(choice.start, choice.end), display_date(today_iso())};
}

// With value 1 and total 3, 33.3 gives 33; with value -1 it gives -33, since trunc cuts toward
// zero.
long long share_percent(long long value, long long total) {
    if (total == 0) return 0;
    const double share =
        std::trunc(static_cast<double>(value) / static_cast<double>(total) * 100.0);
    // Far beyond any real figure, but a cast out of range would be undefined.
    return static_cast<long long>(std::clamp(share, -9.0e18, 9.0e18));
}
