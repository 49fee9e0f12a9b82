/*
 * Drives the document dialogs through Qt Test as a user would: the print preview's page label and
 * paging buttons, its zoom box and buttons, its orientation box, PDF saving and printing, and the
 * builder's three save commands. prompt::Script and print_prompt::Script answer the file, message
 * and print prompts in place of a person and record each prompt asked. Each test therefore checks
 * the titles, proposed paths, filters and messages as well as the files written. init and cleanup
 * give every test function and data row a fresh TestDataRoot.
 */
#include <QtTest>

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "documents/core/document_html.h"
#include "documents/output_fixtures.h"
#include "editors/no_wheel.h"
#include "support/test_env.h"
#include "ui/dialogs/document_files.h"
#include "ui/dialogs/document_pages_view.h"
#include "ui/dialogs/print_prompt.h"
#include "ui/dialogs/report_print_preview_dialog.h"
#include "ui/kit/prompt.h"

namespace {
// Returns the first descendant push button whose text matches exactly, or nullptr. Callers click
// the result at once, so a label must match the dialog's text to the letter.
QPushButton* button(QWidget* parent, const QString& text) {
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A shown preview whose pages are laid out.
std::unique_ptr<ReportPrintPreviewDialog> shown_preview(const PrintableDocument& printable,
                                                        bool landscape) {
    auto dialog = std::make_unique<ReportPrintPreviewDialog>(nullptr, printable, landscape);
    dialog->show();
    // Returns nullptr when the window never becomes exposed, so every caller checks the result
    // with QVERIFY before using it.
    if (!QTest::qWaitForWindowExposed(dialog.get())) return nullptr;
    // Runs the events queued by showing, so the preview has laid out its pages before the test
    // reads them.
    QCoreApplication::processEvents();
    return dialog;
}
}  // namespace

class TestDocumentDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataRoot> root;

private Q_SLOTS:
    // Qt Test calls init before, and cleanup after, every test function and every data row, so no
    // test sees settings or files left by another.
    void init() { root = std::make_unique<TestDataRoot>(); }
    void cleanup() { root.reset(); }

    void page_label_and_navigation() {
        auto dialog = shown_preview(wide_document(4, 200), false);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Предварительный просмотр — Журнал работ");
        // QTRY_ polls with the event loop running, which gives the preview time to finish its
        // layout before the page count is read.
        QTRY_VERIFY(dialog->preview->complete());
        const int pages = dialog->preview->pageCount();
        // More than two pages, so the walk below passes at least one page that is neither the
        // first nor the last.
        QVERIFY(pages > 2);
        const QString of = QString(" из %1").arg(pages);
        QTRY_COMPARE(dialog->page_label->text(), "Страница 1" + of);

        // Going back from the first page is clamped: the label stays on page 1.
        dialog->prev_page->click();
        QTRY_COMPARE(dialog->page_label->text(), "Страница 1" + of);
        // A plain QCOMPARE, not QTRY, so each "next" click must update the label at once, without
        // another turn of the event loop.
        for (int page = 2; page <= pages; ++page) {
            dialog->next_page->click();
            QCOMPARE(dialog->page_label->text(), QString("Страница %1").arg(page) + of);
        }
        // Going forward from the last page is clamped as well. currentPage counts from 1, so on
        // the last page it equals the page count.
        dialog->next_page->click();
        QCOMPARE(dialog->page_label->text(), QString("Страница %1").arg(pages) + of);
        QCOMPARE(dialog->preview->currentPage(), pages);
        dialog->prev_page->click();
        QCOMPARE(dialog->page_label->text(), QString("Страница %1").arg(pages - 1) + of);

        // A long document opens before its last page is laid out: the count is not known yet,
        // and "Вперед" lays out the page it goes to.
        auto long_one = std::make_unique<ReportPrintPreviewDialog>(nullptr, wide_document(4, 4000));
        // This dialog is never shown or waited on, so right after construction its layout is still
        // partial.
        QVERIFY(!long_one->preview->complete());
        QCOMPARE(long_one->page_label->text(), "Страница 1 из …");
        const int ready = long_one->preview->pageCount();
        // Starting on page 1, the loop clicks ready + 2 times and goes past the laid-out pages.
        // With ready = 5 it visits pages 2 to 8, and the label reads page 8.
        for (int page = 2; page <= ready + 3; ++page) long_one->next_page->click();
        QCOMPARE(long_one->page_label->text(), QString("Страница %1 из …").arg(ready + 3));
        // Layout goes on while the event loop runs; 60 seconds leaves room for the much longer
        // document.
        QTRY_VERIFY_WITH_TIMEOUT(long_one->preview->complete(), 60000);
        QVERIFY(long_one->preview->pageCount() > ready + 3);
        // Once the count is known, the label shows it and stays on the page the clicks reached.
        QCOMPARE(long_one->page_label->text(),
                 QString("Страница %1 из %2").arg(ready + 3).arg(long_one->preview->pageCount()));

        // A document without rows is one page, never "из 0".
        PrintableDocument empty = two_row_document();
        empty.document.rows.clear();
        auto single = shown_preview(empty, false);
        QVERIFY(single);
        QTRY_COMPARE(single->page_label->text(), "Страница 1 из 1");
    }

    // Each row gives a zoom text and the factor expected after it. The last text is not a number,
    // so the factor must stay at 1.0.
    void zoom_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("factor");
        QTest::newRow("75%") << "75%" << 0.75;
        QTest::newRow("150%") << "150%" << 1.5;
        QTest::newRow("125%") << "125%" << 1.25;
        QTest::newRow("not a number") << "много" << 1.0;
    }
    void zoom() {
        QFETCH(QString, text);
        QFETCH(double, factor);
        auto dialog = shown_preview(two_row_document(), false);
        QVERIFY(dialog);
        QCOMPARE(dialog->zoom_box->currentText(), "100%");
        QCOMPARE(dialog->preview->zoomFactor(), 1.0);
        // Texts the box offers are chosen through the box, as a user would choose them. Other
        // texts go straight to set_zoom, which must leave the factor unchanged when it cannot read
        // them.
        if (dialog->zoom_box->findText(text) >= 0)
            dialog->zoom_box->setCurrentText(text);
        else
            dialog->set_zoom(text);
        QCOMPARE(dialog->preview->zoomFactor(), factor);

        // The buttons zoom the preview further; the box keeps its text.
        const QString shown = dialog->zoom_box->currentText();
        // One step in and two steps out must end below the chosen factor, whatever that factor is.
        dialog->zoom_in->click();
        QVERIFY(dialog->preview->zoomFactor() > factor);
        dialog->zoom_out->click();
        dialog->zoom_out->click();
        QVERIFY(dialog->preview->zoomFactor() < factor);
        QCOMPARE(dialog->zoom_box->currentText(), shown);
    }

    void orientation_chosen_in_the_preview_goes_to_its_pdf() {
        auto dialog = shown_preview(wide_document(10, 3), true);
        QVERIFY(dialog);
        QCOMPARE(dialog->orientation->currentText(), "Альбомная");
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dialog->orientation->setCurrentText("Книжная");
        // The printer's layout follows the box at once, with no further action.
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Portrait);

        QTemporaryDir dir;
        const QString path = dir.filePath("портрет.pdf");
        prompt::Script script;
        // The chosen name has no extension, so the file is expected at the same name with ".pdf"
        // appended.
        script.choose_file(dir.filePath("портрет"));  // the extension is added
        button(dialog.get(), "Сохранить в PDF")->click();
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.asked()[0].kind, prompt::Kind::SaveFile);
        QCOMPARE(script.asked()[0].title, "Сохранить PDF");
        // The save dialog proposes "report.pdf" in the export folder.
        QCOMPARE(script.asked()[0].directory, QDir(app_paths().EXPORT_DIR).filePath("report.pdf"));
        QCOMPARE(script.asked()[0].filter, "PDF (*.pdf)");
        QCOMPARE(script.asked()[1].text, "PDF создан.");
        const QSizeF page = pdf_page_size(read_file(path));
        QVERIFY2(page.height() > page.width(), qPrintable(QString::number(page.width())));
        QVERIFY(dialog->isVisible());  // the preview stays open

        // Cancelled: nothing written, nothing said.
        script.clear_asked();
        // An empty choice is a cancelled dialog: nothing is written and no message follows, so the
        // save dialog is the only prompt recorded.
        script.choose_files({});
        button(dialog.get(), "Сохранить в PDF")->click();
        QCOMPARE(script.asked().size(), 1);
    }

    // A folder named like a PDF cannot be written as a file, so the save must end in a critical
    // message rather than the confirmation.
    void failed_pdf_from_the_preview_is_shown_not_confirmed() {
        auto dialog = shown_preview(two_row_document(), false);
        QVERIFY(dialog);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("папка.pdf"));
        prompt::Script script;
        script.choose_file(dir.filePath("папка.pdf"));  // a folder
        dialog->save_pdf();
        QCOMPARE(script.asked().size(), 2);
        QCOMPARE(script.last().icon, prompt::Icon::Critical);
        QVERIFY2(script.last().text.startsWith("Не удалось записать файл"),
                 qPrintable(script.last().text));
    }

    // The print prompt must come before every print. The script answers the first prompt with
    // cancel and the second with acceptance, which prints to a PDF at the given path.
    void printing_asks_first() {
        auto dialog = shown_preview(wide_document(3, 40), false);
        QVERIFY(dialog);
        QTemporaryDir dir;
        const QString printed = dir.filePath("printed.pdf");
        print_prompt::Script script;
        script.cancel();
        script.accept(printed);
        QPushButton* print = button(dialog.get(), "Печать");
        QCOMPARE(print->objectName(), "primary");

        print->click();
        QCOMPARE(script.asked(), 1);
        QVERIFY(!QFileInfo::exists(printed));

        print->click();
        QCOMPARE(script.asked(), 2);
        // Both queued answers were used, one per click.
        QCOMPARE(script.unanswered(), 0);
        QVERIFY(read_file(printed).startsWith("%PDF"));
        QVERIFY(read_file(printed).contains("/Type /Page"));
    }

    // The builder's save commands: the file dialog, the name rule, the confirmation or the error.
    void save_commands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");  // "" = cancelled; relative to a fresh folder
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");  // "" = none; "!" = an error
        QTest::newRow("PDF gets its extension") << "pdf"
                                                << "отчёт"
                                                << "отчёт.pdf"
                                                << "PDF создан.";
        // The dots inside the name do not count as an extension, so ".pdf" is still appended.
        QTest::newRow("PDF name with a date keeps its dots") << "pdf"
                                                             << "Работы 14.12.2026"
                                                             << "Работы 14.12.2026.pdf"
                                                             << "PDF создан.";
        // An ending of ".CSV" in capitals is taken as CSV, and the name is kept as it is.
        QTest::newRow("CSV as named") << "csv"
                                      << "отчёт.CSV"
                                      << "отчёт.CSV"
                                      << "CSV создан.";
        // Here ".txt" is not kept as the format: the table command writes a workbook and appends
        // ".xlsx" after it.
        QTest::newRow("workbook gets its extension") << "csv"
                                                     << "отчёт.txt"
                                                     << "отчёт.txt.xlsx"
                                                     << "Книга Excel создана.";
        // The Word command replaces the ".txt" ending with ".docx" instead of appending to it.
        QTest::newRow("Word gets its extension") << "word"
                                                 << "отчёт.txt"
                                                 << "отчёт.docx"
                                                 << "Документ Word создан.";
        QTest::newRow("PDF cancelled") << "pdf"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("Word cancelled") << "word"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("PDF into a folder") << "pdf"
                                           << "folder.pdf"
                                           << ""
                                           << "!";
        QTest::newRow("CSV into a folder") << "csv"
                                           << "folder.csv"
                                           << ""
                                           << "!";
        QTest::newRow("Word into a folder") << "word"
                                            << "folder.docx"
                                            << ""
                                            << "!";
    }
    void save_commands() {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Creates "folder.pdf", "folder.csv" or "folder.docx" for every row. Only the "into a
        // folder" rows choose it, and as a folder it never appears in the file list checked at the
        // end.
        QDir(dir.path()).mkdir("folder." + QString(command == "word" ? "docx" : command));
        prompt::Script script;
        // A relative name is placed in the fresh folder. An empty name answers the dialog with no
        // file, which counts as a cancel.
        script.choose_files(chosen.isEmpty() ? QStringList{} : QStringList{dir.filePath(chosen)});
        int built = 0;
        // Counts builds: the document must be built once, and only after a file is chosen, even
        // when the write then fails.
        const auto build = [&] {
            ++built;
            return two_row_document();
        };
        bool saved = false;
        if (command == "pdf") saved = save_document_pdf(nullptr, build);
        if (command == "csv") saved = save_document_table(nullptr, build);
        if (command == "word") saved = save_document_word(nullptr, build);

        // The extension each command proposes: "docx" for Word, "xlsx" for the table command and
        // "pdf" for PDF.
        const QString extension = command == "word" ? "docx" : command == "csv" ? "xlsx" : command;
        QCOMPARE(script.asked()[0].title, command == "word"  ? "Сохранить Word"
                                          : command == "csv" ? "Сохранить для Excel"
                                                             : "Сохранить " + command.toUpper());
        QCOMPARE(script.asked()[0].directory,
                 QDir(app_paths().EXPORT_DIR).filePath("report." + extension));
        // The table command's filter offers the workbook first and CSV second. The other commands
        // have a single filter named after their format.
        QCOMPARE(script.asked()[0].filter,
                 command == "csv"
                     ? "Книга Excel (*.xlsx);;CSV (*.csv)"
                     : (command == "word" ? "Word" : command.toUpper()) + " (*." + extension + ")");
        // A command reports success exactly when the row expects a file.
        QCOMPARE(saved, !written.isEmpty());
        QCOMPARE(built, chosen.isEmpty() ? 0 : 1);
        if (message.isEmpty()) {
            QCOMPARE(script.asked().size(), 1);
        } else {
            QCOMPARE(script.asked().size(), 2);
            if (message == "!") {
                QCOMPARE(script.last().icon, prompt::Icon::Critical);
                QVERIFY(script.last().text.startsWith("Не удалось"));
            } else {
                QCOMPARE(script.last().icon, prompt::Icon::Information);
                QCOMPARE(script.last().text, message);
            }
        }
        // Hidden files are listed as well, so a temporary file left beside the target would show
        // up here.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, written.isEmpty() ? QStringList{} : QStringList{written});
        if (!written.isEmpty()) QVERIFY(QFileInfo(dir.filePath(written)).size() > 0);
    }
};

// QTEST_MAIN creates a QApplication, which these tests need because they show widgets.
QTEST_MAIN(TestDocumentDialogs)
#include "test_document_dialogs.moc"
