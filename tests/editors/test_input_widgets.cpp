#include <QtTest/qtestspontaneevent.h>
#include <QCalendarWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "app/clock.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "support/test_env.h"

namespace {
const QDate TODAY(2025, 6, 15);
}

class TestInputWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clock_::pin(QDateTime(TODAY, QTime(10, 0))); }
    void cleanup() { clock_::unpin(); }

    void new_empty_edit_shows_nothing() {
        DateEdit edit(true);
        QCOMPARE(edit.text(), QString());
        QCOMPARE(edit.iso(), QString());
        QCOMPARE(edit.date(), DateEdit::EMPTY_DATE);
    }

    void set_iso_data() {
        QTest::addColumn<bool>("allow_empty");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("iso");
        for (bool empty : {false, true}) {
            const QByteArray kind = empty ? "with empty: " : "plain: ";
            QTest::newRow(kind + "date") << empty << "2024-03-05"
                                         << "05.03.2024"
                                         << "2024-03-05";
            QTest::newRow(kind + "not a calendar date gives today") << empty << "2024-02-30"
                                                                    << "15.06.2025"
                                                                    << "2025-06-15";
            QTest::newRow(kind + "garbage gives today") << empty << "завтра"
                                                        << "15.06.2025"
                                                        << "2025-06-15";
            QTest::newRow(kind + "after the range clamps") << empty << "2150-01-01"
                                                           << "31.12.2100"
                                                           << "2100-12-31";
        }
        QTest::newRow("plain: empty text gives today") << false << ""
                                                       << "15.06.2025"
                                                       << "2025-06-15";
        QTest::newRow("with empty: empty text empties") << true << ""
                                                        << ""
                                                        << "";
        QTest::newRow("plain: before 2000 clamps") << false << "1999-12-31"
                                                   << "01.01.2000"
                                                   << "2000-01-01";
        QTest::newRow("with empty: 1950 is a date") << true << "1950-07-01"
                                                    << "01.07.1950"
                                                    << "1950-07-01";
        QTest::newRow("with empty: before 1900 reads as no date") << true << "1899-05-01"
                                                                  << ""
                                                                  << "";
    }

    void set_iso() {
        QFETCH(bool, allow_empty);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(QString, iso);
        DateEdit edit(allow_empty);
        edit.set_iso(QStringLiteral("2001-01-01"));
        edit.set_iso(input);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.iso(), iso);
    }

    void clear_date_only_empties_an_edit_that_allows_it() {
        DateEdit plain;
        plain.set_iso(QStringLiteral("2024-03-05"));
        plain.clear_date();
        QCOMPARE(plain.iso(), QStringLiteral("2024-03-05"));

        DateEdit empty(true);
        empty.set_iso(QStringLiteral("2024-03-05"));
        empty.clear_date();
        QCOMPARE(empty.iso(), QString());
        QCOMPARE(empty.text(), QString());
    }

    void pressing_opens_the_calendar_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");  // 0 = mouse on the text, 1 = mouse on the frame
        QTest::addColumn<QDate>("expected");
        const QList<QPair<const char*, int>> presses = {{"mouse on text", 0},
                                                        {"mouse on frame", 1},
                                                        {"Return", Qt::Key_Return},
                                                        {"Enter", Qt::Key_Enter},
                                                        {"Space", Qt::Key_Space}};
        for (const auto& p : presses) {
            QTest::newRow(QByteArray("empty, ") + p.first) << QString() << p.second << TODAY;
            QTest::newRow(QByteArray("dated, ") + p.first)
                << QStringLiteral("2023-11-20") << p.second << QDate(2023, 11, 20);
        }
    }

    void pressing_opens_the_calendar() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        DateEdit edit(true);
        edit.set_iso(start);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        if (key == 0) {
            // Where a real click lands: the inner line edit.
            const QPoint at(30, edit.height() / 2);
            QWidget* target = edit.childAt(at);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&edit, at));
        } else if (key == 1) {
            QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(1, 1));
        } else
            QTest::keyClick(&edit, Qt::Key(key));
        QCalendarWidget* calendar = edit.calendarWidget();
        QVERIFY(calendar);
        QCOMPARE(calendar->yearShown(), expected.year());
        QCOMPARE(calendar->monthShown(), expected.month());
        QCOMPARE(calendar->selectedDate(), expected);
        // The calendar's selection is the edit's value: an empty edit now holds today.
        QCOMPARE(edit.date(), expected);
    }

    void delete_keys_empty_the_whole_field_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }

    void delete_keys_empty_the_whole_field() {
        QFETCH(int, key);
        DateEdit empty(true);
        empty.set_iso(QStringLiteral("2024-03-05"));
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QTest::keyClick(&empty, Qt::Key(key));
        QCOMPARE(empty.iso(), QString());
        QCOMPARE(empty.text(), QString());

        // Without the empty state the key edits a digit as usual; the date is not wiped.
        DateEdit plain;
        plain.set_iso(QStringLiteral("2024-03-05"));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QTest::keyClick(&plain, key == Qt::Key_Delete ? Qt::Key_Home : Qt::Key_End);
        QTest::keyClick(&plain, Qt::Key(key));
        QVERIFY(plain.text() != QStringLiteral("05.03.2024"));
        QVERIFY(!plain.text().isEmpty());
    }

    void wheel_scrolls_the_form_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("DateEdit") << "date";
        QTest::newRow("NoWheelComboBox") << "combo";
        QTest::newRow("NoWheelSpinBox") << "spin";
    }

    void wheel_scrolls_the_form() {
        QFETCH(QString, kind);
        QScrollArea area;
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        QWidget* field = nullptr;
        std::function<QString()> value;
        if (kind == "date") {
            auto* e = new DateEdit;
            e->set_iso(QStringLiteral("2024-03-05"));
            field = e;
            value = [e] { return e->iso(); };
        } else if (kind == "combo") {
            auto* c = new NoWheelComboBox;
            c->addItems({"Звонок", "WhatsApp", "Telegram"});
            c->setCurrentIndex(1);
            field = c;
            value = [c] { return c->currentText(); };
        } else {
            auto* s = new NoWheelSpinBox;
            s->setRange(0, 1000);
            s->setValue(50);
            field = s;
            value = [s] { return QString::number(s->value()); };
        }
        layout->addWidget(field);
        auto* filler = new QWidget;
        filler->setMinimumHeight(2000);
        layout->addWidget(filler);
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        field->setFocus();
        const QString before = value();
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        const QPoint at(field->width() / 2, field->height() / 2);
        QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only events from the system travel up to the parent, as a real wheel's do
        // (sendEvent would clear the flag, so the event goes straight to notify).
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(field, &wheel);

        QVERIFY(area.verticalScrollBar()->value() > 0);
        QCOMPARE(value(), before);
    }
};

QTEST_MAIN(TestInputWidgets)
#include "test_input_widgets.moc"
