#pragma once
// What the seasonal calls page computes, apart from widgets: the status filter, the search
// over the folded text of a reminder, the ready-made message and the card's texts.
#include <QString>
#include <QStringList>
#include <QVector>

#include "storage/call_message.h"
#include "storage/storage.h"
#include "ui/logic/search_pieces.h"

inline const QString CALL_BOOKED = QStringLiteral("Работа назначена");
inline const QString CALL_DECLINED = QStringLiteral("Клиент отказался");
inline const QString CALL_FILTER_ALL = QStringLiteral("Все");
inline const QString CALL_FILTER_UNPROCESSED = QStringLiteral("Не обработано");
inline const QStringList CALL_STATUS_FILTERS = {CALL_FILTER_ALL, CALL_FILTER_UNPROCESSED,
                                                CALL_BOOKED, CALL_DECLINED};

// What a search looks in, made once per read and kept small: per reminder, the pieces client
// name, work, details, trees, town and phone (their folded text joined by blanks) and the
// phone's digits (the rules of every search of the program); a distinct piece is folded once.
class CallSearchTexts {
public:
    CallSearchTexts();
    void clear();
    void reserve(qsizetype count);
    int size() const { return folded_.size(); }
    void append(const CallReminder& reminder) { insert(size(), reminder); }
    void insert(int at, const CallReminder& reminder);
    void erase(int at);

    // Which reminders a search (as typed) finds: contained in the folded text, or its digits
    // in the phone's. An empty search finds every reminder.
    class Finder {
    public:
        bool operator()(int index) const;

    private:
        friend class CallSearchTexts;
        bool all_ = true;
        SearchPieces::Finder text_, digits_;
        bool any_digits_ = false;
    };
    Finder find(const QString& search) const;

private:
    SearchPieces folded_;
    SearchPieces phones_;
};
// Whether the reminder passes a status filter item of CALL_STATUS_FILTERS.
bool call_passes_status(const CallReminder& reminder, const QString& status_filter);
// Positions of the reminders from `first` on that pass the status filter and match the search;
// texts hold the search texts of the reminders, in the same order.
QVector<int> filter_calls(const QVector<CallReminder>& reminders, const CallSearchTexts& texts,
                          const QString& status_filter, const QString& search, int first = 0);

// Card texts.
QString call_card_title(const CallReminder& reminder);
QString call_card_date(const CallReminder& reminder);
QString call_card_reason(const CallReminder& reminder);
