// The phone calendar from the window: saved once from the calendar page, and kept in the
// automatic copies' folder by the settings card's switch (written on a worker thread, again when
// the window closes after a change, a failure shown on the card).
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "exchange/auto_calendar.h"
#include "exchange/auto_copies.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "ui/flows/calendar_file.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/settings_page.h"

namespace {
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString log_text() {
    return QString::fromUtf8(read(app_paths().LOG_PATH));
}
}  // namespace

class TestPhoneCalendar : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CalendarFileRunner> runner;

    Storage& storage() { return window->storage(); }
    SettingsPage* settings() { return window->settings_page; }
    QString calendar_in_copies() {
        return QDir(auto_copies::default_folder()).filePath(auto_calendar::FILE_NAME);
    }
    void click(QWidget* widget) {
        QVERIFY(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void add_job(const QString& client, const QString& date) {
        const long long id = storage().add_client({{"name", client}});
        storage().add_job({{"client_id", id}, {"job_date", date}, {"work_type", "Кронирование"}});
    }

private Q_SLOTS:
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        for (const Row& c : storage().clients()) storage().delete_client(c.integer("id"));
        add_job("Анна Петрова", "2025-04-02");
        runner = std::make_unique<CalendarFileRunner>(window->context(), window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        runner.reset();
        window.reset();
        clock.reset();
        root.reset();
    }

    // Off until the user turns it on; on, the file is written in the copies' folder at once and
    // the card says when; off again, nothing more is written.
    void the_switch_keeps_the_file_in_the_copies_folder() {
        window->show_page(Navigator::SETTINGS);
        QCheckBox* box = settings()->auto_calendar_enabled;
        QCOMPARE(box->text(), QStringLiteral("Обновлять файл календаря в папке копий"));
        QVERIFY(!box->isChecked());
        QVERIFY(!settings()->auto_calendar_last->isVisible());
        QVERIFY(!runner->start());  // off: nothing to write

        click(box);
        QCOMPARE(storage().setting(auto_calendar::ENABLED_KEY), QStringLiteral("1"));
        QVERIFY(runner->running());
        runner->wait();
        const QByteArray file = read(calendar_in_copies());
        QVERIFY(file.startsWith("BEGIN:VCALENDAR\r\n"));
        QCOMPARE(file.count("BEGIN:VEVENT"), 1);
        QVERIFY(file.contains("SUMMARY:Кронирование — Анна Петрова\r\n"));
        QVERIFY(settings()->auto_calendar_last->isVisible());
        QCOMPARE(settings()->auto_calendar_last->text(),
                 QStringLiteral("Календарь обновлён: 31.03.2025 09:30"));
        QVERIFY(box->isChecked());

        click(box);
        QCOMPARE(storage().setting(auto_calendar::ENABLED_KEY), QStringLiteral("0"));
        QVERIFY(!runner->running());
        QVERIFY(!box->isChecked());
    }

    // A folder that cannot be made (a file stands in its place): told on the card and in the
    // log; the window goes on.
    void an_unwritable_folder_is_reported() {
        const QString blocker = QDir(root->path()).filePath("not a folder");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        storage().set_setting(auto_copies::FOLDER_KEY, blocker + "/copies");
        window->show_page(Navigator::SETTINGS);
        click(settings()->auto_calendar_enabled);
        runner->wait();
        const QString shown = settings()->auto_calendar_last->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Календарь не записан 31.03.2025 09:30: "
                                                 "не удалось создать папку ")),
                 qPrintable(shown));
        QVERIFY(log_text().contains("Calendar file failed: path=" + blocker));
        QVERIFY(window->isVisible());
    }

    // Closing writes the file again only when something changed since the last write.
    void closing_after_a_change_writes_again() {
        storage().set_setting(auto_calendar::ENABLED_KEY, "1");
        runner->write_on_close();
        QVERIFY(!QFileInfo::exists(calendar_in_copies()));  // nothing changed

        add_job("Борис Орлов", "2025-04-05");
        window->refresh_all();
        runner->write_on_close();
        QCOMPARE(read(calendar_in_copies()).count("BEGIN:VEVENT"), 2);
        QVERIFY(QFile::remove(calendar_in_copies()));
        runner->write_on_close();
        QVERIFY(!QFileInfo::exists(calendar_in_copies()));
    }

    // Saved once from the calendar page: a bare name gets ".ics"; the name with the suffix
    // added is asked about when it exists.
    void saved_from_the_calendar_page() {
        window->show_page(Navigator::CALENDAR);
        QPushButton* button = window->calendar_page->phone_calendar_button;
        QCOMPARE(button->text(), QStringLiteral("Календарь для телефона…"));
        const QString bare = QDir(root->path()).filePath("телефон");
        prompt::Script script;
        script.choose_file(bare);
        click(button);
        QCOMPARE(script.asked().first().kind, prompt::Kind::SaveFile);
        QVERIFY(script.asked().first().directory.endsWith("Кронлист календарь.ics"));
        QCOMPARE(read(bare + ".ics").count("BEGIN:VEVENT"), 1);
        QVERIFY(!QFileInfo::exists(bare));
        QVERIFY(script.last().text.contains("Событий: 1 (работ: 1, звонков: 0)."));

        script.clear_asked();
        script.choose_file(bare);
        script.press_no();
        add_job("Борис Орлов", "2025-04-05");
        click(button);
        QCOMPARE(script.last().text,
                 QStringLiteral("Файл с таким именем уже существует. Заменить его?"));
        QCOMPARE(read(bare + ".ics").count("BEGIN:VEVENT"), 1);  // kept as it was
        QCOMPARE(script.unanswered(), 0);
    }
};

QTEST_MAIN(TestPhoneCalendar)
#include "test_phone_calendar.moc"
