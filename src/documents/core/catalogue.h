#pragma once
// The ten documents the builder offers, with their columns, and the builder's fixed choices:
// period presets, the status, client kind and operation kind lists.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Storage;

struct DocumentKind {
    QString name;
    QStringList columns;  // the default column order
};

inline const QString DOC_SEASONAL_CALLS = QStringLiteral("Сезонный обзвон");
inline const QString DOC_SEASONAL_CALL_LIST = QStringLiteral("Список сезонного обзвона");
inline const QString DOC_UPCOMING = QStringLiteral("Ближайшие дела");
inline const QString DOC_JOBS = QStringLiteral("Работы за период");
inline const QString DOC_PLANNED = QStringLiteral("Запланированные работы");
inline const QString DOC_COMPLETED = QStringLiteral("Выполненные работы");
inline const QString DOC_CLIENTS = QStringLiteral("Список клиентов");
inline const QString DOC_MONEY = QStringLiteral("Доходы и расходы");
inline const QString DOC_WORK_TYPES = QStringLiteral("Популярные виды работ");
inline const QString DOC_REPEAT_CLIENTS = QStringLiteral("Повторные клиенты");

// In the order the builder offers them; the first is chosen when it opens.
extern const QList<DocumentKind> DOCUMENTS;

QStringList document_names();
// The document's columns in catalogue order; empty for a name that is not in the catalogue.
QStringList document_columns(const QString& document);

// Period presets of the builder.
inline const QString PERIOD_TODAY = QStringLiteral("Сегодня");
inline const QString PERIOD_TOMORROW = QStringLiteral("Завтра");
inline const QString PERIOD_NEXT_7_DAYS = QStringLiteral("Ближайшие 7 дней");
inline const QString PERIOD_NEXT_30_DAYS = QStringLiteral("Ближайшие 30 дней");
inline const QString PERIOD_CUSTOM = QStringLiteral("Произвольный период");
inline const QStringList DOCUMENT_PERIODS = {PERIOD_TODAY, PERIOD_TOMORROW, PERIOD_NEXT_7_DAYS,
                                             PERIOD_NEXT_30_DAYS, PERIOD_CUSTOM};

struct DatePeriod {
    QDate start, end;  // both included
    bool operator==(const DatePeriod&) const = default;
};

// The dates a preset sets; nothing for the free period (the dates stay as they are).
std::optional<DatePeriod> document_period(const QString& preset, const QDate& today);

// The "all" item of the status and work type choices.
inline const QString CHOICE_ALL = QStringLiteral("Все");
inline const QString PAYMENT_PAID = QStringLiteral("Оплачено");
inline const QString PAYMENT_NOT_PAID = QStringLiteral("Не оплачено");
// "Все", the six job statuses, then the two payment states.
extern const QStringList DOCUMENT_STATUSES;

inline const QString CLIENTS_ALL = QStringLiteral("Все клиенты");
inline const QString CLIENTS_REGULAR = QStringLiteral("Постоянные клиенты");
inline const QString CLIENTS_NEW = QStringLiteral("Новые клиенты");
inline const QString CLIENTS_WITHOUT_JOBS = QStringLiteral("Клиенты без работ");
inline const QString CLIENTS_CALL_DUE = QStringLiteral("Клиенты, которым давно не звонили");
inline const QStringList CLIENT_KINDS = {CLIENTS_ALL, CLIENTS_REGULAR, CLIENTS_NEW,
                                         CLIENTS_WITHOUT_JOBS, CLIENTS_CALL_DUE};

inline const QString OPERATIONS_ALL = QStringLiteral("Все операции");
inline const QString OPERATIONS_INCOME = QStringLiteral("Только доходы");
inline const QString OPERATIONS_EXPENSES = QStringLiteral("Только расходы");
inline const QStringList OPERATION_KINDS = {OPERATIONS_ALL, OPERATIONS_INCOME, OPERATIONS_EXPENSES};

// "Все", then the work types in the store's order.
QStringList work_type_choices(const Storage& storage);
