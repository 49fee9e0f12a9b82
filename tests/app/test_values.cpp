/*
 * Tests the value helpers for dates, money, whole numbers, digits, Russian plural counts and phone
 * pairs, mostly as data-driven tables. Each slot ending in _data adds named rows of input and
 * expected output, and the slot of the same name without the suffix fetches each row and compares
 * it with the helper's result. date_forms pins the clock so that the helpers falling back to today
 * give a fixed day.
 */
#include <QtTest>

#include "app/clock.h"
#include "app/values.h"
#include "storage/row.h"

class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_iso_data() {
        QTest::addColumn<QString>("text");
        // An invalid QDate stands for a text parse_iso must reject with no value.
        QTest::addColumn<QDate>("expected");  // invalid = nothing
        QTest::newRow("plain") << "2025-05-07" << QDate(2025, 5, 7);
        // Unpadded month and day are accepted, yet anything besides the date itself, including a
        // time, blanks or a line feed, is refused.
        QTest::newRow("short month and day") << "2025-5-7" << QDate(2025, 5, 7);
        QTest::newRow("with time") << "2025-05-07 10:00" << QDate();
        QTest::newRow("dotted") << "07.05.2025" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        // The parts must form a real calendar day: 30 February and 29 February 2023 fail, 29
        // February 2024 passes.
        QTest::newRow("30 February") << "2025-02-30" << QDate();
        QTest::newRow("29 February non-leap") << "2023-02-29" << QDate();
        QTest::newRow("29 February leap") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("leading blank") << " 2025-05-07" << QDate();
        QTest::newRow("final line feed") << "2025-05-07\n" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // The year needs four ASCII digits and must not be zero; full-width digits are refused.
        QTest::newRow("three-digit year") << "202-05-07" << QDate();
        QTest::newRow("letter in the padded form") << "2025-05-0x" << QDate();
        QTest::newRow("full-width digits") << QString::fromUtf8("２０２５-05-07") << QDate();
        QTest::newRow("year zero") << "0000-05-07" << QDate();
        QTest::newRow("day zero") << "2025-05-00" << QDate();
    }
    void parse_iso() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto got = ::parse_iso(text);
        // Presence is checked against validity first, then the value only when there is one.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) QCOMPARE(*got, expected);
    }

    void date_forms() {
        QCOMPARE(display_date("2025-03-05"), QString("05.03.2025"));
        // Empty, null and unreadable input each give an empty string, not a placeholder.
        QCOMPARE(display_date(""), QString());
        QCOMPARE(display_date(QString()), QString());
        QCOMPARE(display_date("вчера"), QString());
        // The stored form and the looser forms the date rule also reads.
        QCOMPARE(display_date("2024-02-29"), QString("29.02.2024"));
        QCOMPARE(display_date("2025-02-29"), QString());
        QCOMPARE(display_date("2025-13-01"), QString());
        QCOMPARE(display_date("2025-3-5"), QString("05.03.2025"));
        // A four-digit year below 1000 is read and shown padded.
        QCOMPARE(display_date("0999-12-31"), QString("31.12.0999"));
        QCOMPARE(display_date("2025-03-0x"), QString());
        // The long form names the weekday and puts the month in its genitive form.
        QCOMPARE(long_date(QDate(2025, 5, 5)), QString("понедельник, 5 мая 2025 г."));
        QCOMPARE(long_date(QDate(2025, 5, 11)), QString("воскресенье, 11 мая 2025 г."));
        QCOMPARE(readable_date(QString("2025-05-05")), QString("5 мая 2025 г."));
        QCOMPARE(readable_date(QDate(2024, 12, 31)), QString("31 декабря 2024 г."));
        QCOMPARE(readable_date(QString("no")), QString());
        // Years below 1000 are padded to four digits, matching the stored form.
        QCOMPARE(iso_from_qdate(QDate(987, 1, 2)), QString("0987-01-02"));
        // A fixed now: qdate_from_iso gives this day for empty or impossible text, and today_iso
        // reads it too.
        clock_::pin(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        QCOMPARE(qdate_from_iso(""), QDate(2026, 3, 4));
        QCOMPARE(qdate_from_iso("2026-02-30"), QDate(2026, 3, 4));
        QCOMPARE(qdate_from_iso("2026-2-3"), QDate(2026, 2, 3));
        QCOMPARE(today_iso(), QString("2026-03-04"));
        // Unpinned so later tests see the real clock.
        clock_::unpin();
    }

    void money_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QVariant() << "0 ₽";
        QTest::newRow("zero") << QVariant(0) << "0 ₽";
        QTest::newRow("999") << QVariant(999) << "999 ₽";
        // Thousands are grouped in threes: 15000 → "15 000 ₽".
        QTest::newRow("15000") << QVariant(15000) << "15 000 ₽";
        QTest::newRow("million") << QVariant(1000000) << "1 000 000 ₽";
        QTest::newRow("negative, hyphen-minus") << QVariant(-2500) << "-2 500 ₽";
        // Fractions are cut toward zero, not rounded: 1234.99 → 1 234, −5.5 → −5.
        QTest::newRow("fraction cut") << QVariant(1234.99) << "1 234 ₽";
        QTest::newRow("negative fraction toward zero") << QVariant(-5.5) << "-5 ₽";
    }
    void money() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(::money(value), expected);
    }

    void whole_number_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<long long>("expected");
        // Rouble columns of older data and imports hold fractions; rounding would show and save
        // 1500.7 as 1501.
        QTest::newRow("fraction cut, not rounded") << QVariant(1500.7) << 1500LL;
        QTest::newRow("negative toward zero") << QVariant(-5.5) << -5LL;
        QTest::newRow("fraction as text") << QVariant("1500.7") << 1500LL;
        QTest::newRow("whole as text") << QVariant("200") << 200LL;
        // 2^53 + 1 has no exact double, so an integer input must stay an integer all the way
        // through.
        QTest::newRow("kopecks beyond double precision")
            << QVariant(9007199254740993LL) << 9007199254740993LL;
        // Unreadable text and null give 0.
        QTest::newRow("not a number") << QVariant("abc") << 0LL;
        QTest::newRow("null") << QVariant() << 0LL;
    }
    void whole_number() {
        QFETCH(QVariant, value);
        QFETCH(long long, expected);
        QCOMPARE(::whole_number(value), expected);
    }

    void money_kopecks_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QVariant() << "0 ₽";
        // The input is in kopecks: 123456 → 1 234 roubles and 56 kopecks, with a comma before the
        // kopecks.
        QTest::newRow("grouped with kopecks") << QVariant(123456) << "1 234,56 ₽";
        // Zero kopecks are left off: 150000 → "1 500 ₽".
        QTest::newRow("no zero kopecks") << QVariant(150000) << "1 500 ₽";
        QTest::newRow("five kopecks") << QVariant(5) << "0,05 ₽";
        QTest::newRow("99 kopecks") << QVariant(99) << "0,99 ₽";
        // Unlike money, negatives here take the minus sign U+2212 rather than a hyphen.
        QTest::newRow("negative uses U+2212")
            << QVariant(-250) << QString::fromUtf8("\u22122,50 ₽");
        QTest::newRow("minus one rouble") << QVariant(-100) << QString::fromUtf8("\u22121 ₽");
    }
    void money_kopecks() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(::money_kopecks(value), expected);
    }

    void digits() {
        QCOMPARE(digits_only("+7 (911) 000-00-01"), QString("79110000001"));
        QCOMPARE(digits_only(QString()), QString());
        // Any Unicode digit is kept, here a superscript two and an Arabic-Indic three, not only
        // 0–9.
        QCOMPARE(digits_only(QString::fromUtf8("x²٣")), QString::fromUtf8("²٣"));
    }

    void plural_forms_data() {
        QTest::addColumn<long long>("count");
        QTest::addColumn<QString>("text");
        // A count ending in 1 but not 11 takes the singular, one ending in 2–4 but not 12–14 the
        // few form, any other the many form: 101 работа, 111 работ, 1022 работы; −1 takes the
        // singular.
        const QList<QPair<long long, const char*>> cases = {
            {0, "0 работ"},     {1, "1 работа"},      {2, "2 работы"},      {4, "4 работы"},
            {5, "5 работ"},     {11, "11 работ"},     {12, "12 работ"},     {14, "14 работ"},
            {21, "21 работа"},  {22, "22 работы"},    {25, "25 работ"},     {101, "101 работа"},
            {111, "111 работ"}, {1000, "1000 работ"}, {1022, "1022 работы"}, {-1, "-1 работа"}};
        // The expected text also names its row.
        for (const auto& [count, text] : cases) QTest::newRow(text) << count << QString(text);
    }
    void plural_forms() {
        QFETCH(long long, count);
        QFETCH(QString, text);
        QCOMPARE(count_of(count, "работа", "работы", "работ"), text);
    }

    void combined_phone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("phone2");
        QTest::addColumn<QString>("expected");
        // The numbers are trimmed: " 8 900 " alone shows as "8 900".
        QTest::newRow("no second") << " 8 900 "
                                   << ""
                                   << "8 900";
        // Two different numbers are joined with " / ".
        QTest::newRow("two phones") << "8 900"
                                    << "8 901"
                                    << "8 900 / 8 901";
        QTest::newRow("first empty") << ""
                                     << "8 901"
                                     << "8 901";
        QTest::newRow("same number") << "8 900"
                                     << "8 900"
                                     << "8 900";
        // A second number whose digits already appear in the first's, 0000001 within 79110000001,
        // is dropped.
        QTest::newRow("second inside first") << "+7 911 000-00-01"
                                             << "000-00-01"
                                             << "+7 911 000-00-01";
        QTest::newRow("same digits other form") << "+7 911 000-00-01"
                                                << "911 000 00 01"
                                                << "+7 911 000-00-01";
        // Texts without digits are compared as they are, and both are kept.
        QTest::newRow("no digits, different") << "дом"
                                              << "работа"
                                              << "дом / работа";
    }
    void combined_phone() {
        QFETCH(QString, phone);
        QFETCH(QString, phone2);
        QFETCH(QString, expected);
        QCOMPARE(::combined_phone(phone, phone2), expected);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
