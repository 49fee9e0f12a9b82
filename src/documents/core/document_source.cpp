/*
 * Keeps the reads a DocumentSource makes and the display texts it forms. Period reads go through
 * kept, which reads again only when the dates differ from the last ones asked for. Job summaries,
 * active clients and client texts are read once and kept until forget. Display and lower-case
 * texts go through memo, which forms each distinct value once; forget leaves them kept.
 */
#include "documents/core/document_source.h"

#include "app/values.h"

namespace {

template <typename Kept, typename Read>
const auto& kept(Kept& slot, const QString& start, const QString& end, Read read) {
    // A returned reference stays valid until the same read is asked for with other dates or forget
    // runs, since emplace destroys the value kept before.
    if (!slot.holds(start, end)) {
        // Read first: a failed read leaves nothing half kept.
        slot.value.emplace(read());
        slot.start = start;
        slot.end = end;
    }
    return *slot.value;
}

template <typename Key, typename Make>
QString memo(QHash<Key, QString>& seen, const Key& key, Make make) {
    const auto it = seen.constFind(key);
    if (it != seen.constEnd()) return *it;
    return *seen.insert(key, make());
}

}  // namespace

DocumentSource::DocumentSource(const Storage& storage) : storage_(storage) {}

DocumentSource::~DocumentSource() = default;

const std::vector<DocumentJob>& DocumentSource::period_jobs(const QString& start,
                                                            const QString& end) {
    // The client texts are read once per source whatever the period, and each period's jobs are
    // joined to them.
    return kept(jobs_, start, end,
                [&] { return read_period_jobs(storage_, start, end, client_texts()); });
}

const QHash<long long, std::vector<ExpenseLine>>& DocumentSource::expense_lines(
    const QString& start, const QString& end) {
    return kept(lines_, start, end,
                [&] { return read_period_expense_lines(storage_, start, end); });
}

const QVector<CallReminder>& DocumentSource::call_reminders(const QString& start,
                                                            const QString& end) {
    return kept(reminders_, start, end,
                [&] { return storage_.call_reminders_between(start, end); });
}

const QHash<long long, ClientContact>& DocumentSource::call_contacts(const QString& start,
                                                                     const QString& end) {
    return kept(contacts_, start, end, [&] { return read_call_contacts(storage_, start, end); });
}

const std::vector<JobSummary>& DocumentSource::job_summaries(bool completed_only) {
    std::optional<std::vector<JobSummary>>& slot = summaries_[completed_only ? 1 : 0];
    if (!slot) slot.emplace(read_job_summaries(storage_, completed_only));
    return *slot;
}

const std::vector<ClientRecord>& DocumentSource::active_clients() {
    if (!clients_) clients_.emplace(storage_.client_records(false));
    return *clients_;
}

const ClientTextMap& DocumentSource::client_texts() {
    if (!client_texts_) client_texts_.emplace(read_client_texts(storage_));
    return *client_texts_;
}

void DocumentSource::forget() {
    // Only the read data is dropped; the date, amount and lower-case texts stay kept.
    jobs_.value.reset();
    lines_.value.reset();
    reminders_.value.reset();
    contacts_.value.reset();
    summaries_[0].reset();
    summaries_[1].reset();
    clients_.reset();
    client_texts_.reset();
}

QString DocumentSource::date_text(const QString& iso) {
    // have_last_ stops a first call for an empty date from matching the still-empty last_iso_. A
    // date equal to the previous one skips the hash lookup.
    if (!have_last_ || iso != last_iso_) {
        have_last_ = true;
        last_iso_ = iso;
        last_date_ = memo(dates_, iso, [&] { return display_date(iso); });
    }
    return last_date_;
}

QString DocumentSource::rouble_text(long long roubles) {
    return memo(roubles_, roubles, [&] { return money(roubles); });
}

QString DocumentSource::kopeck_text(long long kopecks) {
    return memo(kopecks_, kopecks, [&] { return money_kopecks(kopecks); });
}

QString DocumentSource::lower_text(const QString& text) {
    return memo(lower_, text, [&] { return text.toLower(); });
}
