// The calls page's logic without widgets: the message filled from its template, and the
// status filter with the search over the folded text.
#include <QtTest>

#include "ui/logic/call_list.h"

namespace {
// Every reminder gets the same town and trees, so a search for them matches all four.
CallReminder reminder(const QString& name, const QString& status, const QString& title = "",
                      const QString& details = "", const QString& phone = "",
                      const QString& date = "2025-04-03") {
    CallReminder r;
    r.client_name = name;
    r.call_status = status;
    r.title = title;
    r.details = details;
    r.phone = phone;
    r.date = date;
    r.town = "Истра";
    r.trees = "Яблони";
    return r;
}
}  // namespace

class TestCallList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows check each rule of call_message. The name gives its first word, an ISO date becomes
    // dd.MM.yyyy and an invalid one nothing, and an empty description falls back to the work. The
    // result is trimmed at both ends, so "  {Описание}|{Дата}|  " gives "Кронирование||". In the
    // row of repeated filling, {Описание} becomes "до {Дата}, {Имя}"; {Дата} is handled after it
    // and becomes 03.04.2025, while {Имя} was handled before and stays.
    void message_fills_placeholders_in_order_data() {
        QTest::addColumn<QString>("template_text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every placeholder") << "{Имя}, {Дата}: {ВидРаботы}. {Описание}"
                                           << "Ольга Смирнова"
                                           << "Стрижка туй"
                                           << "Весной"
                                           << "2025-04-03"
                                           << "Ольга, 03.04.2025: Стрижка туй. Весной";
        QTest::newRow("description falls back to the work, bad date is empty")
            << "  {Описание}|{Дата}|  "
            << "Ольга"
            << "Кронирование"
            << ""
            << "2025-13-40"
            << "Кронирование||";
        // Splitting on any white space, tab and newline included, leaves "Иван".
        QTest::newRow("first word after any white space") << "{Имя}!"
                                                          << "\t Иван\nПетров"
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "Иван!";
        // A name of blanks has no first word and is kept as is, blanks included.
        QTest::newRow("a name of blanks stays as stored") << "[{Имя}]"
                                                          << "  "
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "[  ]";
        // A value holding a later placeholder gets it filled as well; an earlier one does not.
        QTest::newRow("values are replaced again by later placeholders") << "{Описание}"
                                                                         << "Ольга"
                                                                         << "Т"
                                                                         << "до {Дата}, {Имя}"
                                                                         << "2025-04-03"
                                                                         << "до 03.04.2025, {Имя}";
        QTest::newRow("empty template") << ""
                                        << "Ольга"
                                        << "Т"
                                        << "Д"
                                        << "2025-04-03"
                                        << "";
        // The stock template, filled with the first name and the description.
        QTest::newRow("default template")
            << DEFAULT_CALL_MESSAGE_TEMPLATE << "Ольга Смирнова"
            << "Т"
            << "Обрезка яблонь"
            << ""
            << "Здравствуйте, Ольга! Напоминаю о сезонных работах в саду. Обрезка яблонь. Если "
               "актуально, можем подобрать удобную дату.";
    }
    void message_fills_placeholders_in_order() {
        QFETCH(QString, template_text);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        // Only name, title, details and date vary; status and phone stay empty.
        CallReminder r = reminder(name, "", title, details, "", date);
        QCOMPARE(call_message(template_text, r), expected);
    }

    // Expected values are indexes into the list built in the test below: 0 Ольга Смирнова, 1 Анна,
    // 2 Борис, 3 Пётр.
    void filter_by_status_and_search_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QVector<int>>("expected");
        // "Все" lets every status through.
        QTest::newRow("all") << "Все"
                             << "" << QVector<int>{0, 1, 2, 3};
        // An empty call status counts as unprocessed, so reminders 0 and 3 match.
        QTest::newRow("unprocessed") << "Не обработано"
                                     << "" << QVector<int>{0, 3};
        QTest::newRow("booked") << "Работа назначена"
                                << "" << QVector<int>{1};
        QTest::newRow("declined") << "Клиент отказался"
                                  << "" << QVector<int>{2};
        // The search is trimmed and case-folded.
        QTest::newRow("lower-case start of a name, trimmed") << "Все"
                                                             << "  ольга " << QVector<int>{0};
        QTest::newRow("upper-case Ё") << "Все"
                                      << "ЁЛКИ" << QVector<int>{3};
        // The one phone's digits, 79001234, hold no 901, and no other field does.
        QTest::newRow("digits not in a phone") << "Все"
                                               << "901" << QVector<int>{};
        // Each blank-separated word may match a different field: the surname in the name,
        // "стрижка" in the title.
        QTest::newRow("across fields with one blank") << "Все"
                                                      << "смирнова стрижка" << QVector<int>{0};
        QTest::newRow("phone as stored") << "Все"
                                         << "900 12-3" << QVector<int>{1};
        // Digits alone are compared as well, so "(900)12" gives 90012, found in 79001234.
        QTest::newRow("phone digits in another form") << "Все"
                                                      << "(900)12" << QVector<int>{1};
        // A leading 8 is read as 7, so 89001234 becomes 79001234, the phone's digits.
        QTest::newRow("phone with 8 for +7") << "Все"
                                             << "8 900 1234" << QVector<int>{1};
        // ё and е fold together both ways: "петр" finds Пётр here, and "ЁЛКИ" finds the title Ёлки
        // above.
        QTest::newRow("е for ё") << "Все"
                                 << "петр" << QVector<int>{3};
        QTest::newRow("town and trees") << "Все"
                                        << "яблони истра" << QVector<int>{0, 1, 2, 3};
        // The status filter and the search combine: only Пётр is both unprocessed and a match.
        QTest::newRow("search inside a status") << "Не обработано"
                                                << "пётр" << QVector<int>{3};
        QTest::newRow("nothing") << "Все"
                                 << "нет такого" << QVector<int>{};
    }
    // The search texts are appended in list order, so their entries line up with the list's
    // indexes.
    void filter_by_status_and_search() {
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QVector<int>, expected);
        const QVector<CallReminder> list = {
            reminder("Ольга Смирнова", "", "Стрижка туй"),
            reminder("Анна", "Работа назначена", "Кронирование", "", "+7 900 12-34"),
            reminder("Борис", "Клиент отказался"),
            reminder("Пётр", "", "Ёлки", "Обрезка"),
        };
        CallSearchTexts texts;
        for (const CallReminder& r : list) texts.append(r);
        QCOMPARE(filter_calls(list, texts, status, search), expected);
    }

    // A date that is not ISO reads as unset, and an empty reason gets its own text. The title
    // starts with the empty work before the dash.
    void card_texts() {
        CallReminder r = reminder("Ольга", "", "", "", "", "потом");
        QCOMPARE(call_card_title(r), QStringLiteral(" — Ольга"));
        QCOMPARE(call_card_date(r), QStringLiteral("Дата не назначена"));
        QCOMPARE(call_card_reason(r), QStringLiteral("Причина не указана"));
        r.date = "2025-04-03";
        r.details = "Обрезка";
        QCOMPARE(call_card_date(r), QStringLiteral("03.04.2025"));
        QCOMPARE(call_card_reason(r), QStringLiteral("Обрезка"));
    }
};

// No widget is made, so a core application suffices.
QTEST_GUILESS_MAIN(TestCallList)
#include "test_call_list.moc"
