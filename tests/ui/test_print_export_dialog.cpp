/*
 * Tests that drive the print and export dialog through its widgets, against a fresh data root, a
 * clock pinned to NOW and a main window whose storage holds one client with one job. Each test
 * opens the dialog with open_dialog, which builds it for March 2025 on the window's storage, picks
 * a document and shows it. Helpers read the preview's first QTextTable, the titles of the column
 * list and the first bytes of a written file. prompt::Script queues answers for the dialog's
 * questions and file choices, and records each one asked so tests can check titles, icons and
 * texts.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QTextTable>
#include <QTimer>
#include <memory>

#include "app/paths.h"
#include "documents/core/catalogue.h"
#include "documents/core/document_html.h"
#include "editors/date_edit.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "support/test_env.h"
#include "ui/dialogs/print_export_dialog.h"
#include "ui/kit/prompt.h"
#include "ui/main_window.h"

namespace {
// The pinned clock's time; the period that open_dialog passes ends on this same day.
const QDateTime NOW(QDate(2025, 3, 31), QTime(9, 30));
// Column titles of the client list in catalogue order; the list, the preview header and the CSV
// header row are all compared against this order.
const QStringList CLIENT_COLUMNS = {"Имя",
                                    "Телефон",
                                    "Населенный пункт",
                                    "Адрес",
                                    "Количество работ",
                                    "Общая сумма",
                                    "Дата последней работы",
                                    "Дата следующего обращения"};

// The header row of the preview's table, as the reader sees it.
QStringList preview_headers(const QTextBrowser* preview) {
    // Only direct child frames of the root are searched, and the first table found wins; each
    // header is the text of the first block of that column's cell in row 0.
    for (QTextFrame* frame : preview->document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QStringList headers;
            for (int c = 0; c < table->columns(); ++c)
                headers << table->cellAt(0, c).firstCursorPosition().block().text();
            return headers;
        }
    // An empty list when the preview has no table, so any comparison with real titles fails.
    return {};
}

// The first table among the root frame's direct children, or null; lets the preview be compared
// cell by cell with a document built from html().
QTextTable* first_table(const QTextDocument* document) {
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

// Rows of the preview's table, the header row included; 0 without a table.
int preview_table_rows(const QTextBrowser* preview) {
    const QTextTable* table = first_table(preview->document());
    return table ? table->rows() : 0;
}

// Item texts in list order; with checked_only set, only the items whose check state is
// Qt::Checked.
QStringList list_titles(const QListWidget* list, bool checked_only = false) {
    QStringList titles;
    for (int row = 0; row < list->count(); ++row)
        if (!checked_only || list->item(row)->checkState() == Qt::Checked)
            titles << list->item(row)->text();
    return titles;
}

// An unreadable or absent file gives an empty array, which never equals a non-empty expected
// start.
QByteArray head_of(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}
}  // namespace

// Each field is created in init and released in cleanup, so every test starts from an empty data
// root and a new window.
class TestPrintExportDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<PinnedClock> clock;
    std::unique_ptr<MainWindow> window;

    // Valid only between init and cleanup, while the window exists.
    Storage& storage() { return window->storage(); }
    // The period is fixed at 1 to 31 March 2025; showing the dialog lets its widgets lay out
    // before tests measure or scroll them.
    std::unique_ptr<PrintExportDialog> open_dialog(const QString& document = DOC_CLIENTS) {
        auto dialog = std::make_unique<PrintExportDialog>(window.get(), storage(),
                                                          QDate(2025, 3, 1), QDate(2025, 3, 31));
        dialog->doc_type->setCurrentText(document);
        dialog->show();
        return dialog;
    }
    // A user's toggle of the check box of one row: select it and press Space.
    void toggle(QListWidget* list, int row) {
        // The list needs the focus for the key click to reach it, and the current row decides
        // which item's check Space toggles.
        list->setFocus();
        list->setCurrentRow(row);
        QTest::keyClick(list->viewport(), Qt::Key_Space);
    }

private Q_SLOTS:
    // The clock and the database location are set up before the MainWindow is built.
    void init() {
        root = std::make_unique<TestDataRoot>();
        clock = std::make_unique<PinnedClock>(NOW);
        prepare_database_location();
        window = std::make_unique<MainWindow>();
        Storage& s = storage();
        // Removing every stored client leaves Ivan as the only one, so clients().first() in later
        // tests is him.
        for (const Row& c : s.clients()) s.delete_client(c.integer("id"));
        // The name holds HTML tags; data_shown_as_text checks they reach the preview as literal
        // text.
        const long long ivan = s.add_client(
            {{"name", "Иван <b>Жирный</b>"}, {"phone", "+79001112233"}, {"town", "Луга"}});
        // This job, "Обрезка" in Луга, is the one row refresh_reads_again expects before it reads
        // again.
        s.add_job({{"client_id", ivan},
                   {"job_date", "2025-03-10"},
                   {"status", "Выполнено"},
                   {"work_type", "Обрезка"},
                   {"price", 3000},
                   {"paid", 3000}});
    }
    // Released in reverse order of creation: the window goes before the clock and the data root it
    // was built on.
    void cleanup() {
        window.reset();
        clock.reset();
        root.reset();
    }

    // Moving and unchecking take effect at the next build; the order is stored, the checks
    // are not.
    void column_order_round_trip() {
        auto dialog = open_dialog();
        QListWidget* list = dialog->columns;
        QCOMPARE(list_titles(list), CLIENT_COLUMNS);
        QCOMPARE(preview_headers(dialog->preview), CLIENT_COLUMNS);

        // Moving row 2 to the top gives Населенный пункт, Имя, Телефон, Адрес, ...; rows 1 and 3
        // toggled next are therefore Имя and Адрес.
        QVERIFY(list->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));  // a dragged row
        toggle(list, 1);                                                      // "Имя"
        toggle(list, 3);                                                      // "Адрес"
        const QStringList shown{"Населенный пункт",      "Телефон",
                                "Количество работ",      "Общая сумма",
                                "Дата последней работы", "Дата следующего обращения"};
        QCOMPARE(list_titles(list, true), shown);
        // Neither the move nor the unchecks rebuild the preview; it still shows the catalogue
        // order.
        QCOMPARE(preview_headers(dialog->preview), CLIENT_COLUMNS);

        // The rebuild uses only the checked columns, in the list's current order.
        QTest::mouseClick(dialog->refresh_button, Qt::LeftButton);
        QCOMPARE(preview_headers(dialog->preview), shown);
        const QStringList order{"Населенный пункт",
                                "Имя",
                                "Телефон",
                                "Адрес",
                                "Количество работ",
                                "Общая сумма",
                                "Дата последней работы",
                                "Дата следующего обращения"};
        // The stored setting keeps all eight titles, unchecked ones included, in the new order, as
        // a bracketed list of quoted titles separated by comma and space.
        QCOMPARE(storage().setting("columns_Список клиентов"),
                 "[\"" + order.join("\", \"") + "\"]");

        // Another document and back, then a new opening: the order stays, every column checked.
        dialog->doc_type->setCurrentText(DOC_MONEY);
        dialog->doc_type->setCurrentText(DOC_CLIENTS);
        QCOMPARE(list_titles(list, true), order);
        // Back closes the dialog as rejected.
        QTest::mouseClick(dialog->back_button, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // A second dialog on the same storage reads the stored order for both its list and its
        // preview.
        auto again = open_dialog();
        QCOMPARE(list_titles(again->columns, true), order);
        QCOMPARE(preview_headers(again->preview), order);

        // "Снять" leaves no column checked, and the document shows all of them in catalogue order.
        QTest::mouseClick(again->none_button, Qt::LeftButton);
        QCOMPARE(list_titles(again->columns, true), QStringList());
        QCOMPARE(preview_headers(again->preview), CLIENT_COLUMNS);
    }

    // The maximized state is written on closing, whether by Back or by reject(), as "1" or "0".
    void maximized_state_remembered() {
        auto dialog = open_dialog();
        QVERIFY(!dialog->isMaximized());
        dialog->showMaximized();
        QTest::mouseClick(dialog->back_button, Qt::LeftButton);
        QCOMPARE(storage().setting("print_export_maximized"), "1");
        // The temporary dialog only lives until the end of this statement.
        QVERIFY(open_dialog()->isMaximized());

        auto normal = open_dialog();
        normal->showNormal();
        normal->reject();
        QCOMPARE(storage().setting("print_export_maximized"), "0");
        QVERIFY(!open_dialog()->isMaximized());
    }

    // The state is only a comfort: a store that refuses it does not keep the dialog open.
    void closes_when_the_state_cannot_be_stored() {
        auto dialog = open_dialog();
        // Dropping the settings table makes storing the window state fail when the dialog closes.
        QVERIFY(QSqlQuery(storage().conn).exec("DROP TABLE settings"));
        QTest::mouseClick(dialog->back_button, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // A long document shows its first rows and says how many it has; the outputs keep every
    // row. A burst of keystrokes is one rebuild, once typing pauses.
    void long_document_preview_and_typing() {
        // 250 jobs added here plus the one from init make 251 rows in the jobs document.
        const long long ivan = storage().clients().first().integer("id");
        for (int i = 0; i < 250; ++i)
            storage().add_job({{"client_id", ivan}, {"job_date", "2025-03-20"}, {"paid", i}});
        auto dialog = open_dialog(DOC_JOBS);
        // The cut only happens when PREVIEW_ROWS is below the 251 rows.
        const int shown = int(PrintExportDialog::PREVIEW_ROWS);
        QVERIFY(shown < 251);
        // One header row plus the cut number of data rows.
        QCOMPARE(preview_table_rows(dialog->preview), 1 + shown);
        QVERIFY(dialog->preview->toPlainText().contains(
            QString("Показаны первые %1 строк из 251; печать и файлы получат все строки.")
                .arg(shown)));
        // html() is the full document: a header and all 251 rows, without the cut notice; the
        // count relies on each row opening with a bare "<tr>".
        QCOMPARE(dialog->html().count("<tr>"), 1 + 251);
        QVERIFY(!dialog->html().contains("Показаны первые"));

        // textChanged on the preview counts each rebuild of its content.
        QSignalSpy rebuilt(dialog->preview, &QTextEdit::textChanged);
        // No job is in a town containing "xyz", so the rebuilt preview says the period has no
        // data.
        QTest::keyClicks(dialog->town, "xyz");
        // Three keystrokes only start or restart the preview timer.
        QCOMPARE(rebuilt.count(), 0);  // nothing laid out per keystroke
        QVERIFY(dialog->preview_timer->isActive());
        // QTRY_VERIFY waits for the timer to fire; exactly one rebuild follows.
        QTRY_VERIFY(dialog->preview->toPlainText().contains("За выбранный период данных нет"));
        QCOMPARE(rebuilt.count(), 1);
        // flush_preview returns false once no rebuild is pending.
        QVERIFY(!dialog->flush_preview());

        // "Обновить" answers at once, and a pending rebuild does not run again after it.
        dialog->town->setText("Луга");
        QVERIFY(dialog->preview_timer->isActive());
        QTest::mouseClick(dialog->refresh_button, Qt::LeftButton);
        QVERIFY(!dialog->preview_timer->isActive());
        QCOMPARE(preview_table_rows(dialog->preview), 1 + shown);
    }

    // Scrolling to the end adds the next rows from the ones already built; with every row in,
    // the preview reads and looks as the whole document does.
    void preview_rows_follow_the_scroll() {
        const long long ivan = storage().clients().first().integer("id");
        // The loop adds all - 1 jobs and init added one, so the document has exactly all rows: two
        // full steps of PREVIEW_ROWS plus 5.
        const int all = int(PrintExportDialog::PREVIEW_ROWS) * 2 + 5;
        for (int i = 1; i < all; ++i)
            storage().add_job(
                {{"client_id", ivan},
                 {"job_date", QString("2025-03-%1").arg(1 + i % 28, 2, 10, QChar('0'))},
                 {"work_type", "Спил <i>"},
                 {"paid", i}});
        auto dialog = open_dialog(DOC_JOBS);
        // Only an exposed window has a laid-out preview whose scroll bar has a range.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->preview_rows_shown(), PrintExportDialog::PREVIEW_ROWS);
        QScrollBar* bar = dialog->preview->verticalScrollBar();
        // Moves to the bottom, then processes events so the dialog's reaction to the scroll runs
        // before the checks.
        const auto scroll_to_end = [&] {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        };
        scroll_to_end();
        QCOMPARE(dialog->preview_rows_shown(), 2 * PrintExportDialog::PREVIEW_ROWS);
        QCOMPARE(preview_table_rows(dialog->preview), 1 + 2 * PrintExportDialog::PREVIEW_ROWS);
        QVERIFY(dialog->preview->toPlainText().contains(
            preview_cut_text(2 * PrintExportDialog::PREVIEW_ROWS, all)));
        // The second scroll adds only the last 5 rows, reaching all; nothing more can then be
        // added.
        scroll_to_end();
        QCOMPARE(dialog->preview_rows_shown(), qsizetype(all));
        QVERIFY(!dialog->show_more_preview_rows());

        // Plain text and the formats of the last row's cells (row index all, as row 0 is the
        // header) must match a document laid out from the full HTML.
        QTextDocument whole;
        whole.setHtml(dialog->html());
        QCOMPARE(dialog->preview->toPlainText(), whole.toPlainText());
        const QTextTable* shown = first_table(dialog->preview->document());
        const QTextTable* expected = first_table(&whole);
        QVERIFY(shown && expected);
        QCOMPARE(shown->rows(), expected->rows());
        for (int c = 0; c < expected->columns(); ++c) {
            const QTextTableCell a = shown->cellAt(all, c), b = expected->cellAt(all, c);
            QCOMPARE(a.format(), b.format());
            QCOMPARE(a.firstCursorPosition().charFormat(), b.firstCursorPosition().charFormat());
            QCOMPARE(a.firstCursorPosition().blockFormat(), b.firstCursorPosition().blockFormat());
        }
    }

    // A pane taller than the first rows gets rows until it scrolls, and no more than that.
    void a_tall_preview_is_filled() {
        const long long ivan = storage().clients().first().integer("id");
        // Ten steps' worth of rows, far more than a 3000-pixel pane can hold.
        const int all = int(PrintExportDialog::PREVIEW_ROWS) * 10;
        for (int i = 1; i < all; ++i)
            storage().add_job(
                {{"client_id", ivan},
                 {"job_date", QString("2025-03-%1").arg(1 + i % 28, 2, 10, QChar('0'))},
                 {"work_type", "Спил"}});
        auto dialog = open_dialog(DOC_JOBS);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const qsizetype first = dialog->preview_rows_shown();
        // The pane becomes taller than the first rows need, so the dialog has to add rows to fill
        // it.
        dialog->resize(dialog->width(), 3000);
        QScrollBar* bar = dialog->preview->verticalScrollBar();
        // Waits until rows were added and the content overflows the pane.
        QTRY_VERIFY(dialog->preview_rows_shown() > first && bar->maximum() > 0);
        // Whatever further fill the resize asked for has run: every posted event delivered.
        for (int pass = 0; pass < 10; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Filling stops once the pane can scroll, well short of every row; the message prints the
        // count.
        QVERIFY2(dialog->preview_rows_shown() < all,
                 qPrintable(QString::number(dialog->preview_rows_shown())));
        // Adding rows for the taller pane leaves the scroll position at the top.
        QCOMPARE(bar->value(), 0);
    }

    // A filter change builds from what the dialog has read; "Обновить" reads the database again.
    void refresh_reads_again() {
        // The dialog reads the jobs before the "Осмотр" job is stored.
        auto dialog = open_dialog(DOC_JOBS);
        const long long ivan = storage().clients().first().integer("id");
        storage().add_job({{"client_id", ivan},
                           {"job_date", "2025-03-20"},
                           {"status", "Запланировано"},
                           {"work_type", "Осмотр"}});
        // A lower-case town still matches Луга, as the next checks show.
        dialog->town->setText("луга");
        // flush_preview runs the pending rebuild now and returns true; that rebuild uses the rows
        // read at opening, so the new job is absent.
        QVERIFY(dialog->flush_preview());
        QVERIFY(dialog->preview->toPlainText().contains("Обрезка"));
        QVERIFY(!dialog->preview->toPlainText().contains("Осмотр"));
        // Refresh reads storage again, so both the preview and html() include the new job.
        dialog->refresh_button->click();
        QVERIFY(dialog->preview->toPlainText().contains("Осмотр"));
        QVERIFY(dialog->html().contains("Осмотр"));
    }

    // "С" and "По" show their dates whole, the widest digits included, in the window's style.
    void period_dates_shown_whole() {
        auto dialog = open_dialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        for (DateEdit* field : {dialog->start_date, dialog->end_date}) {
            // The same date goes into both fields before each is measured.
            field->setDate(QDate(2088, 8, 28));
            QLineEdit* line = field->findChild<QLineEdit*>();
            // Width of the displayed date in the line edit's own font.
            const int needed = QFontMetrics(line->font()).horizontalAdvance(field->text());
            // The line edit keeps a margin of 2 on each side of its text.
            QVERIFY2(line->width() - 4 >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(line->width() - 4).arg(needed)));
            // The field also lies wholly inside its parent's width.
            QVERIFY(field->parentWidget()->width() >= field->x() + field->width());
        }
    }

    void data_shown_as_text() {
        auto dialog = open_dialog();
        const QString text = dialog->preview->toPlainText();
        // The tags reach the plain text unchanged, so they were shown as characters, not as bold
        // formatting.
        QVERIFY2(text.contains("Иван <b>Жирный</b>"), qPrintable(text));
        QVERIFY(text.contains("Луга"));
    }

    // A period date typed wrong is named, gets the focus back and no output is made under the
    // date the field held before; every output button asks the same.
    void a_wrong_typed_date_makes_no_output() {
        auto dialog = open_dialog();
        for (QPushButton* pressed : {dialog->pdf_button, dialog->excel_button, dialog->word_button,
                                     dialog->print_button}) {
            for (DateEdit* edit : {dialog->start_date, dialog->end_date}) {
                // The ISO date before typing, which must survive the wrong entry.
                const QString held = edit->iso();
                edit->setFocus();
                // Ctrl+A selects the field's text so the typed date replaces it.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                // 31 November does not exist.
                QTest::keyClicks(edit, "31.11.2026");
                // A fresh script each pass, with no answers queued: the only question expected is
                // the warning.
                prompt::Script script;
                QTest::mouseClick(pressed, Qt::LeftButton);
                // Just the warning is asked; no save dialog opens.
                QCOMPARE(script.asked().size(), 1);
                QCOMPARE(script.last().icon, prompt::Icon::Warning);
                QVERIFY2(script.last().text.startsWith("Такой даты нет: 31.11.2026"),
                         qPrintable(script.last().text));
                QCOMPARE(dialog->focusWidget(), edit);
                QCOMPARE(edit->iso(), held);
                // Escape in the field drops the wrong entry, so the next pass starts from a valid
                // date.
                QTest::keyClick(edit, Qt::Key_Escape);
                QVERIFY(!edit->shows_wrong_date());
            }
        }
    }

    // chosen is a name inside the temporary folder; written is the one file expected there, or ""
    // for none; message "" means no second prompt and "critical" means an error box.
    void outputs_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");  // "" = the save dialog cancelled
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("default_name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts_with");
        QTest::addColumn<QString>("message");

        // The CSV starts with the UTF-8 byte order mark, then the titles joined by ';' and a CRLF.
        const QByteArray csv_head = "\xEF\xBB\xBF" + CLIENT_COLUMNS.join(';').toUtf8() + "\r\n";
        QTest::newRow("pdf") << "PDF"
                             << "out.pdf"
                             << "Сохранить PDF"
                             << "report.pdf"
                             << "out.pdf" << QByteArray("%PDF") << "PDF создан.";
        QTest::newRow("pdf, bare name gets .pdf")
            << "PDF"
            << "Работы Гатчина"
            << "Сохранить PDF"
            << "report.pdf"
            << "Работы Гатчина.pdf" << QByteArray("%PDF") << "PDF создан.";
        // A chosen .csv name writes CSV even though the suggested name is .xlsx.
        QTest::newRow("csv") << "Excel"
                             << "out.csv"
                             << "Сохранить для Excel"
                             << "report.xlsx"
                             << "out.csv" << csv_head << "CSV создан.";
        // "PK" opens a ZIP archive, the container of both .xlsx and .docx files.
        QTest::newRow("workbook, suffix added")
            << "Excel"
            << "out"
            << "Сохранить для Excel"
            << "report.xlsx"
            << "out.xlsx" << QByteArray("PK") << "Книга Excel создана.";
        QTest::newRow("word, other extension replaced")
            << "Word"
            << "отчёт.txt"
            << "Сохранить Word"
            << "report.docx"
            << "отчёт.docx" << QByteArray("PK") << "Документ Word создан.";
        QTest::newRow("word, capital extension kept")
            << "Word"
            << "ОТЧЁТ.DOCX"
            << "Сохранить Word"
            << "report.docx"
            << "ОТЧЁТ.DOCX" << QByteArray("PK") << "Документ Word создан.";
        // An empty choice cancels the save dialog: no file and no further prompt.
        QTest::newRow("cancelled") << "Excel"
                                   << ""
                                   << "Сохранить для Excel"
                                   << "report.xlsx"
                                   << "" << QByteArray() << "";
        // The folder "нет" does not exist in the temporary folder, so writing fails with an error
        // box and no file.
        QTest::newRow("missing folder") << "Word"
                                        << "нет/out.docx"
                                        << "Сохранить Word"
                                        << "report.docx"
                                        << "" << QByteArray() << "critical";
    }
    void outputs() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        QFETCH(QString, caption);
        QFETCH(QString, default_name);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts_with);
        QFETCH(QString, message);

        QTemporaryDir out;
        auto dialog = open_dialog();
        QPushButton* pressed = nullptr;
        // The button is found by its text among the three output buttons.
        for (QPushButton* b : {dialog->pdf_button, dialog->excel_button, dialog->word_button})
            if (b->text() == button) pressed = b;
        QVERIFY(pressed);

        prompt::Script script;
        // An empty list answers the save dialog as cancelled.
        script.choose_files(chosen.isEmpty() ? QStringList() : QStringList{out.filePath(chosen)});
        QTest::mouseClick(pressed, Qt::LeftButton);

        QVERIFY(!script.asked().isEmpty());
        const prompt::Asked& asked = script.asked().first();
        QCOMPARE(asked.kind, prompt::Kind::SaveFile);
        QCOMPARE(asked.title, caption);
        // The dialog suggests the default name inside the application's export folder.
        QCOMPARE(asked.directory, QDir(app_paths().EXPORT_DIR).filePath(default_name));
        if (message.isEmpty()) {
            QCOMPARE(script.asked().size(), 1);
        } else if (message == "critical") {
            QCOMPARE(script.asked().size(), 2);
            QCOMPARE(script.last().icon, prompt::Icon::Critical);
        } else {
            QCOMPARE(script.asked().size(), 2);
            QCOMPARE(script.last().text, message);
            QCOMPARE(script.last().icon, prompt::Icon::Information);
        }
        // Exactly the expected file, or no file at all, ends up in the folder.
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        if (!written.isEmpty())
            QCOMPARE(head_of(out.filePath(written), starts_with.size()), starts_with);
    }
};

QTEST_MAIN(TestPrintExportDialog)
#include "test_print_export_dialog.moc"
