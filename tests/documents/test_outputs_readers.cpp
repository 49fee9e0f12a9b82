// The files read back by the programs people open them with: a PDF reader's text extraction
// (pdftotext), a word processor and a spreadsheet (LibreOffice, headless), a CSV reader
// (Python's csv module) and a workbook reader (Python's openpyxl).
// The tools come from scripts/packages.txt; a missing one fails the test.
#include <QtTest>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>

#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/core/xlsx_writer.h"
#include "documents/output_fixtures.h"

Q_DECLARE_METATYPE(BuiltDocument)

namespace {

// Runs a tool to its end; its standard output, or a failed test. The system's own tools come
// first: Debian's Python carries openpyxl, a Python of the user's on the path may not.
QByteArray run(const QString& tool, const QStringList& arguments) {
    QString program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/bin")});
    if (program.isEmpty()) program = QStandardPaths::findExecutable(tool);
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

// Pages of a PDF as pdftotext -layout lays them out: the cells of a row side by side, so a text
// broken inside its cell is no longer found whole.
QStringList layout_pages(const QString& pdf) {
    return QString::fromUtf8(run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}))
        .split('\f', Qt::SkipEmptyParts);
}

// Every date, amount, status and phone of the rows and every header word, found whole.
void verify_whole(const PrintableDocument& printable, const QString& read) {
    // A no-break space reads as a blank.
    const QString text = QString(read).replace(QChar(0x00A0), QChar(u' '));
    const BuiltDocument& d = printable.document;
    for (const QString& header : d.headers)
        for (const QString& word : header.split(' '))
            QVERIFY2(text.contains(word), qPrintable(word + " in:\n" + text.left(3000)));
    for (const QStringList& row : d.rows)
        for (int c = 0; c < d.headers.size(); ++c) {
            const QString& h = d.headers[c];
            const QStringList whole = h == "Телефон" ? phones_of(row[c]) : QStringList{row[c]};
            if (h == "Дата" || h == "Стоимость" || h == "Получено" || h == "Статус" ||
                h == "Телефон")
                for (const QString& piece : whole)
                    QVERIFY2(text.contains(piece), qPrintable(piece + " not whole"));
        }
}

// A workbook as openpyxl reads it: the sheet's name, frozen cell and filter range, and every
// cell that holds a value with its type, value, number format and boldness.
QJsonObject read_workbook(const QString& path) {
    const QByteArray json = run(
        "python3",
        {"-c",
         "import datetime, json, sys, openpyxl\n"
         "book = openpyxl.load_workbook(sys.argv[1])\n"
         "sheet = book.worksheets[0]\n"
         "cells = {}\n"
         "for row in sheet.iter_rows():\n"
         "    for c in row:\n"
         "        if c.value is None: continue\n"
         "        v = c.value\n"
         "        if isinstance(v, datetime.datetime): v = v.strftime('%Y-%m-%d')\n"
         "        cells[c.coordinate] = [c.data_type, v, c.number_format, bool(c.font.b)]\n"
         "print(json.dumps({'sheets': len(book.worksheets), 'title': sheet.title,\n"
         "                  'freeze': sheet.freeze_panes, 'filter': sheet.auto_filter.ref,\n"
         "                  'cells': cells}))\n",
         path});
    return QJsonDocument::fromJson(json).object();
}

// The income and expense statement with hostile texts: formulas, a phone, control characters,
// markup, a line break and an emoji; amounts with and without kopecks, negative ones included.
PrintableDocument money_statement() {
    PrintableDocument printable = two_row_document();
    printable.document.title = "Доходы и расходы";
    printable.document.headers = {"Дата",   "Тип операции", "Категория", "Описание",
                                  "Клиент или работа", "Доход", "Расход", "Итог"};
    printable.document.rows = {
        {"05.09.2026", "Доход", "Спил", "=1+2", "Иванов — Спил", "1 500 ₽", "", "1 500 ₽"},
        {"05.09.2026", "Расход", "Бензин", "+7 900 123-45-67", "Иванов — Спил", "",
         "937,76 ₽", "−937,76 ₽"},
        {"06.09.2026", "Доход", "Обрезка", "@x", "Петров\x01 — <b>", "12 345 678,05 ₽", "",
         "12 345 678,05 ₽"},
        {"07.09.2026", "Расход", "Прочее", "-5+3\n🌳 строка", "Сидоров", "", "10 ₽", "-10 ₽"},
    };
    printable.document.total =
        "Доходы: 12 347 178,05 ₽ · Расходы: 947,76 ₽ · Разница: 12 346 230,29 ₽";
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

    void pdf_keeps_words_phones_and_amounts_whole_data() {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("landscape") << true;
        QTest::newRow("portrait") << false;
    }
    // Nine columns of long texts: dates, amounts, statuses, header words and phones stay whole
    // on paper in either orientation; only the 300-character word is cut, and nothing is lost.
    void pdf_keeps_words_phones_and_amounts_whole() {
        QFETCH(bool, landscape);
        const PrintableDocument printable = jobs_document(40);
        const QString path = dir.filePath("whole.pdf");
        write_document_pdf(printable, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           path);
        const QString text = layout_pages(path).join('\n');
        verify_whole(printable, text);
        QCOMPARE(QString(text).count(QChar(u'Ж')), 300);
        QVERIFY(!text.contains(QString(300, QChar(u'Ж'))));
    }

    // LibreOffice lays the Word file out: the header row on every page, no row split between
    // two pages (a row's date and the end of its note on the same page), phones whole.
    void word_pages_repeat_the_header_and_keep_rows_whole() {
        const PrintableDocument printable = jobs_document(60);
        const QString path = dir.filePath("rows.docx");
        write_document_docx(printable, path);
        const QString profile = QUrl::fromLocalFile(dir.filePath("office-profile")).toString();
        run("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                        "--outdir", dir.path(), path});
        const QStringList pages = layout_pages(dir.filePath("rows.pdf"));
        QVERIFY2(pages.size() > 2, qPrintable(QString::number(pages.size())));
        for (const QString& page : pages)
            QVERIFY2(page.contains("Примечание") && page.contains("Телефон"), qPrintable(page));
        verify_whole(printable, pages.join('\n'));
        const auto page_of = [&](const QString& pattern) {
            const QRegularExpression re(pattern);
            for (int p = 0; p < pages.size(); ++p)
                if (pages[p].contains(re)) return p;
            return -1;
        };
        for (int r = 0; r < printable.document.rows.size(); ++r) {
            if (r == 7) continue;  // the unbroken word in place of the note
            const int first = page_of(QRegularExpression::escape(printable.document.rows[r][0]));
            QVERIFY(first >= 0);
            QCOMPARE(page_of(QStringLiteral("заметка %1(?!\\d)").arg(r)), first);
        }
    }

    // openpyxl reads the workbook's cells by type: amounts numbers in a rouble format that sum
    // to the document's total, dates dates, texts (formulas and phones too) strings never
    // evaluated; the header bold, frozen, filtered; the lines above the table and the totals.
    void workbook_cells_have_their_types() {
        const PrintableDocument printable = money_statement();
        const QString path = dir.filePath("money.xlsx");
        write_document_xlsx(printable, path);
        const QJsonObject book = read_workbook(path);
        QCOMPARE(book["sheets"].toInt(), 1);
        QCOMPARE(book["title"].toString(), "Доходы и расходы");
        const QJsonObject cells = book["cells"].toObject();
        const auto cell = [&](const QString& at) { return cells[at].toArray(); };
        QCOMPARE(cell("A1")[1].toString(), "Кронлист");
        QVERIFY(cell("A1")[3].toBool());
        QCOMPARE(cell("A4")[1].toString(), "Период: 01.03.2025 - 31.03.2025");
        QCOMPARE(cell("A5")[1].toString(), "Дата формирования: 16.12.2026");
        // Rows 1-5 the lines above, 6 empty, 7 the header, 8-11 the rows, 13 the totals.
        for (int c = 0; c < 8; ++c) {
            const QJsonArray head = cell(QString(QChar('A' + c)) + "7");
            QCOMPARE(head[1].toString(), printable.document.headers[c]);
            QVERIFY(head[3].toBool());
        }
        QCOMPARE(book["freeze"].toString(), "A8");
        QCOMPARE(book["filter"].toString(), "A7:H11");

        QCOMPARE(cell("A8")[0].toString(), "d");
        QCOMPARE(cell("A8")[1].toString(), "2026-09-05");
        QCOMPARE(cell("A8")[2].toString(), "dd.mm.yyyy");
        const QStringList texts = {"=1+2", "+7 900 123-45-67", "@x", "-5+3\n🌳 строка"};
        for (int r = 0; r < texts.size(); ++r) {
            QCOMPARE(cell(QString("D%1").arg(8 + r))[0].toString(), "s");
            QCOMPARE(cell(QString("D%1").arg(8 + r))[1].toString(), texts[r]);
        }
        QCOMPARE(cell("E10")[1].toString(), "Петров — <b>");
        double income = 0, expenses = 0, net = 0;
        for (int r = 8; r <= 11; ++r) {
            for (const QString& column : {"F", "G"})
                if (cells.contains(column + QString::number(r))) {
                    const QJsonArray amount = cell(column + QString::number(r));
                    QCOMPARE(amount[0].toString(), "n");
                    QVERIFY2(amount[2].toString().contains("0.00") &&
                                 amount[2].toString().contains("₽"),
                             qPrintable(amount[2].toString()));
                    (column == "F" ? income : expenses) += amount[1].toDouble();
                }
            QCOMPARE(cell(QString("H%1").arg(r))[0].toString(), "n");
            net += cell(QString("H%1").arg(r))[1].toDouble();
        }
        QCOMPARE(cell("H9")[1].toDouble(), -937.76);
        QCOMPARE(qRound64(income * 100), 1234717805LL);
        QCOMPARE(qRound64(expenses * 100), 94776LL);
        QCOMPARE(qRound64(net * 100), 1234623029LL);
        QCOMPARE(cell("A13")[1].toString(), "Итого");
        QCOMPARE(qRound64(cell("F13")[1].toDouble() * 100), 1234717805LL);
        QCOMPARE(qRound64(cell("G13")[1].toDouble() * 100), 94776LL);
        QCOMPARE(qRound64(cell("H13")[1].toDouble() * 100), 1234623029LL);

        // A spreadsheet opens it: LibreOffice converts it to CSV with the texts as written.
        const QString profile = QUrl::fromLocalFile(dir.filePath("office-profile")).toString();
        run("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), path});
        const QString csv = QString::fromUtf8(read_file(dir.filePath("money.csv")));
        QVERIFY2(csv.contains("=1+2") && csv.contains("+7 900 123-45-67") &&
                     csv.contains("Иванов — Спил"),
                 qPrintable(csv));
    }

    void workbook_counts_shares_and_phones_data() {
        QTest::addColumn<BuiltDocument>("document");
        QTest::addColumn<QStringList>("expected");  // "B4=n:3": cell, type, value
        QTest::newRow("shares and counts")
            << BuiltDocument{"Популярные виды работ",
                             {"Название работы", "Количество выполнений", "Доля в общем доходе",
                              "Средняя стоимость"},
                             {{"Спил", "3", "75%", "2 000 ₽"}, {"Обрезка", "1", "25%", "-5 ₽"}},
                             ""}
            << QStringList{"A1=s:Популярные виды работ", "A3=s:Название работы", "B4=n:3",
                           "C4=n:0.75", "D4=n:2000", "D5=n:-5"};
        QTest::newRow("phones stay texts")
            << BuiltDocument{"Клиенты",
                             {"Имя", "Телефон"},
                             {{"Иванов", "+79518525119"}, {"Петров", "89992485572"}},
                             ""}
            << QStringList{"B4=s:+79518525119", "B5=s:89992485572"};
        QTest::newRow("no rows")
            << BuiltDocument{"Клиенты", {"Имя", "Телефон"}, {}, ""}
            << QStringList{"A3=s:Имя", "A4=s:За выбранный период данных нет"};
    }
    void workbook_counts_shares_and_phones() {
        QFETCH(BuiltDocument, document);
        QFETCH(QStringList, expected);
        PrintableDocument printable;
        printable.document = document;
        const QString path = dir.filePath("table.xlsx");
        write_document_xlsx(printable, path);
        const QJsonObject cells = read_workbook(path)["cells"].toObject();
        for (const QString& item : expected) {
            const QString at = item.section('=', 0, 0);
            const QString type = item.section('=', 1).section(':', 0, 0);
            const QString value = item.section('=', 1).section(':', 1);
            const QJsonArray cell = cells[at].toArray();
            QVERIFY2(!cell.isEmpty(), qPrintable(at));
            QCOMPARE(cell[0].toString(), type);
            if (type == "n")
                QCOMPARE(cell[1].toDouble(), value.toDouble());
            else
                QCOMPARE(cell[1].toString(), value);
        }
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
