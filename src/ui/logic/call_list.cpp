/*
 * Keeps the search texts of the call reminders in two SearchPieces stores, folded texts and phone
 * digits, and filters reminders by status and search. Every insert, erase and clear touches both
 * stores at the same position, so index i in each refers to reminder i. find folds the search once
 * and returns a Finder. filter_calls asks that Finder about each index, together with
 * call_passes_status.
 */
#include "ui/logic/call_list.h"

#include "app/search_fold.h"
#include "app/values.h"

// The piece counts match what insert passes for each reminder: six texts to folded_ and one phone
// to phones_.
CallSearchTexts::CallSearchTexts() : folded_(6, fold_for_search), phones_(1, phone_search_digits) {}

void CallSearchTexts::clear() {
    folded_.clear();
    phones_.clear();
}

void CallSearchTexts::reserve(qsizetype count) {
    folded_.reserve(std::size_t(count));
    phones_.reserve(std::size_t(count));
}

void CallSearchTexts::insert(int at, const CallReminder& r) {
    // The six texts must stay in this order and number to fit the constructor's count for folded_.
    folded_.insert(at, {r.client_name, r.title, r.details, r.trees, r.town, r.phone});
    phones_.insert(at, {r.phone});
}

void CallSearchTexts::erase(int at) {
    folded_.erase(at);
    phones_.erase(at);
}

CallSearchTexts::Finder CallSearchTexts::find(const QString& search) const {
    Finder f;
    const QString needle = fold_for_search(search.trimmed());
    // A blank or whitespace-only search returns the default Finder, whose all_ is true, so every
    // index passes.
    if (needle.isEmpty()) return f;
    f.all_ = false;
    f.text_ = folded_.contains(needle);
    const QString needle_digits = digits_only(needle);
    // A search without digits never consults the phone store, and digits_ then stays
    // default-constructed.
    f.any_digits_ = !needle_digits.isEmpty();
    if (f.any_digits_)
        f.digits_ = phones_.any_piece([&needle_digits](const QString& digits) {
            return phone_digits_match(digits, needle_digits);
        });
    return f;
}

bool CallSearchTexts::Finder::operator()(int index) const {
    // all_ short-circuits everything. digits_ is asked only when the search had digits, because
    // otherwise it was never assigned.
    return all_ || text_(index) || (any_digits_ && digits_(index));
}

bool call_passes_status(const CallReminder& reminder, const QString& status_filter) {
    if (status_filter == CALL_FILTER_ALL) return true;
    // "Unprocessed" means an empty call_status. Any other filter text is compared literally, so an
    // unknown filter passes only reminders with exactly that status.
    if (status_filter == CALL_FILTER_UNPROCESSED) return reminder.call_status.isEmpty();
    return reminder.call_status == status_filter;
}

QVector<int> filter_calls(const QVector<CallReminder>& reminders, const CallSearchTexts& texts,
                          const QString& status_filter, const QString& search, int first) {
    const CallSearchTexts::Finder found = texts.find(search);
    QVector<int> out;
    out.reserve(reminders.size() - first);
    // Positions index both reminders and texts, so texts must hold the reminders' texts in the
    // same order and at least as many.
    for (int i = first; i < reminders.size(); ++i)
        if (call_passes_status(reminders[i], status_filter) && found(i)) out.append(i);
    return out;
}

QString call_card_title(const CallReminder& r) {
    return r.title + QStringLiteral(" — ") + r.client_name;
}

QString call_card_date(const CallReminder& r) {
    const QString shown = display_date(r.date);
    // display_date may give empty text, for a missing or unreadable date, and then the "no date
    // set" text is shown.
    return shown.isEmpty() ? QStringLiteral("Дата не назначена") : shown;
}

QString call_card_reason(const CallReminder& r) {
    return r.details.isEmpty() ? QStringLiteral("Причина не указана") : r.details;
}
