// The files read back by the programs people open them with: a PDF reader's text extraction
// (pdftotext), a word processor (LibreOffice, headless) and a CSV reader (Python's csv module).
// The tools come from scripts/packages.txt; a missing one fails the test.
#include <QtTest>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>

#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/output_fixtures.h"

Q_DECLARE_METATYPE(BuiltDocument)

namespace {

// Runs a tool to its end; its standard output, or a failed test.
QByteArray run(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        QTest::qFail(qPrintable(tool + " not found; install scripts/packages.txt"), __FILE__,
                     __LINE__);
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QTest::qFail(qPrintable(tool + " failed: " + process.readAllStandardError()), __FILE__,
                     __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

PrintableDocument document_with_total() {
    PrintableDocument printable = two_row_document();
    printable.document.total = "Доходы: 1 500 ₽; расходы: 200 ₽";
    return printable;
}

QTextTable* first_table(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

QString cell_text(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // One line per paragraph of the cell; HTML export may pad a paragraph's end.
    QStringList lines = cursor.selectedText().split(QChar::ParagraphSeparator);
    for (QString& line : lines) line = line.trimmed();
    return lines.join('\n');
}

}  // namespace

class TestOutputsReaders : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void pdf_reads_as_text() {
        const QString path = dir.filePath("report.pdf");
        write_document_pdf(document_with_total(), path);
        const QString text = QString::fromUtf8(run("pdftotext", {"-enc", "UTF-8", path, "-"}));
        for (const QString expected :
             {"Кронлист", "ООО \"Клён\" · Григорий", "Журнал работ",
              "Период: 01.03.2025 - 31.03.2025", "Дата формирования: 16.12.2026", "Дата", "Клиент",
              "Работа", "Иванов & сын <b>", "Обрезка 'сухих' ветвей", "=1+2",
              "Доходы: 1 500 ₽; расходы: 200 ₽"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " in:\n" + text));
    }

    // Pages drawn by hand: every page opens with the header row and ends with its number, every
    // row is on exactly one page and in order, a long note wraps inside its cell, whole.
    void pdf_pages_carry_the_header_and_every_row_once() {
        PrintableDocument printable = wide_document(4, 300);
        QStringList words;
        for (int i = 1; i <= 80; ++i) words << QStringLiteral("слово%1").arg(i);
        printable.document.rows[150][3] = words.join(' ');
        printable.document.rows[151][1] = QString(120, QChar(u'Щ'));  // one word, no breaks
        printable.document.total = "Итого: 300 строк";
        const QString path = dir.filePath("pages.pdf");
        write_document_pdf(printable, path);
        QStringList pages = QString::fromUtf8(run("pdftotext", {"-enc", "UTF-8", path, "-"}))
                                .split('\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() > 3, qPrintable(QString::number(pages.size())));

        // Compared without white space: a reader may break a wrapped cell's lines anywhere.
        QList<int> rows;
        static const QRegularExpression first_cell("Ячейка(\\d+)\\.1(?!\\d)");
        for (int p = 0; p < pages.size(); ++p) {
            const QString squeezed = QString(pages[p]).remove(QRegularExpression("\\s"));
            for (int c = 1; c <= 4; ++c)
                QVERIFY2(squeezed.contains(QString("Колонка%1").arg(c)), qPrintable(pages[p]));
            QVERIFY2(pages[p].split('\n', Qt::SkipEmptyParts).contains(QString::number(p + 1)),
                     qPrintable(pages[p]));
            for (const auto& match : first_cell.globalMatch(squeezed))
                rows << match.captured(1).toInt();
        }
        QCOMPARE(rows.size(), 300);
        for (int r = 0; r < rows.size(); ++r) QCOMPARE(rows[r], r + 1);
        const QString all = pages.join(' ').simplified().remove(' ');
        for (const QString& word : words) QVERIFY2(all.contains(word), qPrintable(word));
        QCOMPARE(all.count("слово"), 80);
        QCOMPARE(all.count(QChar(u'Щ')), 120);  // cut into lines, none lost
        QVERIFY(pages.last().contains("Итого: 300 строк"));
        QVERIFY(pages.first().contains("Журнал работ"));
        QVERIFY(!pages[1].contains("Журнал работ"));
    }

    // LibreOffice opens the package and keeps the table: converted to HTML, read back by Qt.
    void word_file_opens_in_a_word_processor() {
        const QString path = dir.filePath("report.docx");
        write_document_docx(document_with_total(), path);
        const QString profile = QUrl::fromLocalFile(dir.filePath("office-profile")).toString();
        run("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "html",
                        "--outdir", dir.path(), path});
        const QByteArray html = read_file(dir.filePath("report.html"));
        QVERIFY2(!html.isEmpty(), "no HTML from LibreOffice");

        QTextDocument converted;
        converted.setHtml(QString::fromUtf8(html));
        const QString text = converted.toPlainText();
        for (const QString expected :
             {"Кронлист", "ООО \"Клён\" · Григорий", "Журнал работ",
              "Период: 01.03.2025 - 31.03.2025", "Дата формирования: 16.12.2026",
              "Доходы: 1 500 ₽; расходы: 200 ₽"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " in:\n" + text));
        QTextTable* table = first_table(converted);
        QVERIFY(table);
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->columns(), 3);
        const QStringList expected = {
            "Дата",       "Клиент",           "Работа",
            "05.03.2025", "Иванов & сын <b>", "Обрезка 'сухих' ветвей\nи вывоз",
            "06.03.2025", "Петров Сад; дом",  "=1+2"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(cell_text(table, i / 3, i % 3), expected[i]);
    }

    void csv_reads_back_field_by_field_data() {
        QTest::addColumn<BuiltDocument>("document");
        QTest::addColumn<QList<QStringList>>("records");
        BuiltDocument with_total = document_with_total().document;
        with_total.rows << QStringList{"", "", ""};
        QTest::newRow("rows, an empty line, the total")
            << with_total
            << QList<QStringList>{
                   {"Дата", "Клиент", "Работа"},
                   {"05.03.2025", "Иванов & сын <b>", "Обрезка 'сухих' ветвей\nи вывоз"},
                   {"06.03.2025", "Петров\x01 Сад; дом", "'=1+2"},
                   {"", "", ""},
                   {},
                   {"Доходы: 1 500 ₽; расходы: 200 ₽"}};
        QTest::newRow("one column with an empty cell")
            << BuiltDocument{"Клиенты", {"Телефон"}, {{""}, {"+7 900 123-45-67"}}, ""}
            << QList<QStringList>{{"Телефон"}, {""}, {"+7 900 123-45-67"}};
    }
    void csv_reads_back_field_by_field() {
        QFETCH(BuiltDocument, document);
        QFETCH(QList<QStringList>, records);
        const QString path = dir.filePath("report.csv");
        write_document_csv(document, path);
        const QByteArray json =
            run("python3", {"-c",
                            "import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                            path});
        const QJsonArray read = QJsonDocument::fromJson(json).array();
        QCOMPARE(read.size(), records.size());
        for (int i = 0; i < records.size(); ++i) {
            QStringList record;
            for (const QJsonValue& field : read[i].toArray()) record << field.toString();
            QCOMPARE(record, records[i]);
        }
    }
};

QTEST_MAIN(TestOutputsReaders)
#include "test_outputs_readers.moc"
