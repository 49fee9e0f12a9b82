/*
 * Holds the document catalogue and the builder's lookups over it. DOCUMENTS pairs each document
 * name with its default columns. The functions list the names, find columns by name, turn a period
 * preset into dates and put the "all" item in front of the store's work types.
 */
#include "documents/core/catalogue.h"

#include "app/values.h"
#include "storage/storage.h"

namespace {
// Both seasonal call documents share these ten columns.
const QStringList CALL_COLUMNS = {"Клиент",
                                  "Телефон",
                                  "Населенный пункт",
                                  "Адрес",
                                  "Дата предыдущей работы",
                                  "Вид предыдущей работы",
                                  "Рекомендуемая дата обзвона",
                                  "Статус обзвона",
                                  "Результат разговора",
                                  "Примечание"};
}  // namespace

const QList<DocumentKind> DOCUMENTS = {
    {DOC_SEASONAL_CALLS, CALL_COLUMNS},
    {DOC_SEASONAL_CALL_LIST, CALL_COLUMNS},
    {DOC_UPCOMING,
     {"Дата и время", "Клиент", "Телефон", "Адрес", "Вид работы", "Статус", "Ответственный",
      "Примечание"}},
    {DOC_JOBS,
     {"Дата", "Клиент", "Адрес", "Телефон", "Вид работы", "Стоимость", "Получено", "Статус",
      "Примечание"}},
    {DOC_PLANNED,
     {"Дата", "Клиент", "Адрес", "Телефон", "Вид работы", "Предварительная стоимость", "Статус",
      "Примечание"}},
    {DOC_COMPLETED,
     {"Дата выполнения", "Клиент", "Адрес", "Вид работы", "Стоимость", "Способ оплаты",
      "Статус оплаты", "Примечание"}},
    {DOC_CLIENTS,
     {"Имя", "Телефон", "Населенный пункт", "Адрес", "Количество работ", "Общая сумма",
      "Дата последней работы", "Дата следующего обращения"}},
    {DOC_MONEY,
     {"Дата", "Тип операции", "Категория", "Описание", "Клиент или работа", "Доход", "Расход",
      "Итог"}},
    {DOC_WORK_TYPES,
     {"Название работы", "Количество выполнений", "Общая полученная сумма", "Средняя стоимость",
      "Доля в общем доходе"}},
    {DOC_REPEAT_CLIENTS,
     {"Клиент", "Телефон", "Населенный пункт", "Количество работ", "Общая сумма",
      "Дата первой работы", "Дата последней работы"}},
};

// The order is CHOICE_ALL, the job statuses, then not paid before paid.
const QStringList DOCUMENT_STATUSES =
    QStringList{CHOICE_ALL} + STATUSES + QStringList{PAYMENT_NOT_PAID, PAYMENT_PAID};

QStringList document_names() {
    QStringList names;
    for (const DocumentKind& kind : DOCUMENTS) names << kind.name;
    return names;
}

QStringList document_columns(const QString& document) {
    // This is a linear search that returns the first match; an unknown name gives an empty list.
    for (const DocumentKind& kind : DOCUMENTS)
        if (kind.name == document) return kind.columns;
    return {};
}

std::optional<DatePeriod> document_period(const QString& preset, const QDate& today) {
    if (preset == PERIOD_TODAY) return DatePeriod{today, today};
    if (preset == PERIOD_TOMORROW) return DatePeriod{today.addDays(1), today.addDays(1)};
    // Both ends are included, so day D through D+7 covers eight days; the 30-day preset likewise
    // covers 31.
    if (preset == PERIOD_NEXT_7_DAYS) return DatePeriod{today, today.addDays(7)};
    if (preset == PERIOD_NEXT_30_DAYS) return DatePeriod{today, today.addDays(30)};
    // PERIOD_CUSTOM and any unknown text return nothing, so the caller keeps its dates.
    return std::nullopt;
}

QStringList work_type_choices(const Storage& storage) {
    // CHOICE_ALL always comes first, even when the store has no work types.
    return QStringList{CHOICE_ALL} + storage.work_types();
}
