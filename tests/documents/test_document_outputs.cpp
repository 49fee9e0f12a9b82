/*
 * Checks the document writers and the page layout without any window. It covers the escaped HTML
 * and how Qt's rich text reads it, the exact CSV bytes, PDF orientation, size and page count, the
 * preview's cut note, xlsx sheet names, and how every writer fails. a4_sheet and drawn_page render
 * one laid-out page onto a white A4 image, so pages laid out on demand can be compared pixel for
 * pixel with pages laid out all at once. writer_named picks the writer by format name, so one
 * failure test covers all four formats.
 */
#include <QtTest>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <functional>

#include "documents/core/document_html.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_pages.h"
#include "documents/core/docx_writer.h"
#include "documents/core/xlsx_writer.h"
#include "documents/output_fixtures.h"

// Lets BuiltDocument be a data column that QFETCH can read.
Q_DECLARE_METATYPE(BuiltDocument)

namespace {
// The prefix every expected CSV starts with, ahead of the header line.
const QByteArray BOM = "\xEF\xBB\xBF";

using Writer = std::function<void(const PrintableDocument&, const QString&)>;

// A sheet of A4 at 100 dpi to lay pages out on and draw them onto.
QImage a4_sheet(bool landscape) {
    // 827 by 1169 pixels at 100 dpi is 8.27 by 11.69 inches, the A4 sheet size.
    QImage sheet = landscape ? QImage(1169, 827, QImage::Format_RGB32)
                             : QImage(827, 1169, QImage::Format_RGB32);
    // 100 dots per inch divided by 0.0254 metres per inch gives about 3937 dots per metre, so the
    // layout sees 100 dpi.
    sheet.setDotsPerMeterX(qRound(100 / 0.0254));
    sheet.setDotsPerMeterY(qRound(100 / 0.0254));
    // The white fill makes a sheet with nothing drawn on it equal to a fresh sheet, which the
    // check on a page that is not yet ready relies on.
    sheet.fill(Qt::white);
    return sheet;
}

QImage drawn_page(const DocumentPages& pages, int index, bool landscape) {
    QImage sheet = a4_sheet(landscape);
    QPainter painter(&sheet);
    pages.draw_page(painter, index);
    return sheet;
}

// Maps a format name to its writer. Any name other than "pdf", "docx" or "xlsx" writes the CSV of
// the document part alone.
Writer writer_named(const QString& name) {
    if (name == "pdf")
        return [](const PrintableDocument& p, const QString& path) { write_document_pdf(p, path); };
    if (name == "docx") return write_document_docx;
    if (name == "xlsx") return write_document_xlsx;
    return [](const PrintableDocument& p, const QString& path) {
        write_document_csv(p.document, path);
    };
}
}  // namespace

class TestDocumentOutputs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Puts markup, ampersands and both kinds of quote into the title, period and total, next to
    // those already in the fixture's rows. Each must reach the HTML escaped: & as &amp;, < and >
    // as &lt; and &gt;, ' as &#x27; and " as &quot;.
    void html_escapes_every_text_and_keeps_the_order() {
        PrintableDocument printable = two_row_document();
        printable.identity.title = "Кронлист <i>";
        printable.period_text = "01.03.2025 - 31.03.2025 & 'x'";
        printable.document.total = "Итого: \"100 ₽\"";
        const QString html = document_html(printable);

        for (const QString raw : {"<b>", "<i>", "'сухих'", "& сын", "\"Клён\"", "\"100 ₽"})
            QVERIFY2(!html.contains(raw), qPrintable(raw));
        for (const QString escaped :
             {"Иванов &amp; сын &lt;b&gt;", "Кронлист &lt;i&gt;", "&#x27;сухих&#x27;",
              "&quot;Клён&quot;", "31.03.2025 &amp; &#x27;x&#x27;", "&quot;100 ₽&quot;"})
            QVERIFY2(html.contains(escaped), qPrintable(escaped));

        // The pieces in their order, each once.
        const QStringList order = {
            "<h1>Кронлист &lt;i&gt;</h1>",
            "<div class=\"identity-subtitle\">ООО &quot;Клён&quot; · Григорий</div>",
            "<h2>Журнал работ</h2>",
            "<div class=\"meta\">Период: 01.03.2025 - 31.03.2025 &amp; &#x27;x&#x27;<br>"
            "Дата формирования: 16.12.2026</div>",
            "<table cellspacing=\"0\" cellpadding=\"5\" width=\"100%\">",
            "<thead>\n<tr><th>Дата</th><th>Клиент</th><th>Работа</th></tr>\n</thead>",
            // A date stays on one line in the preview, as on paper.
            "<tbody>\n<tr><td class=\"whole\">05.03.2025</td><td>Иванов",
            "<div class=\"total\">Итого: &quot;100 ₽&quot;</div>"};
        // Each piece must start after the previous one. Starting from 0 also requires something to
        // come before the title heading.
        qsizetype at = 0;
        for (const QString& piece : order) {
            // A count of exactly 1 catches a piece that was written twice.
            QCOMPARE(html.count(piece), 1);
            QVERIFY2(html.indexOf(piece) > at, qPrintable(piece));
            at = html.indexOf(piece);
        }
        // One header row and the fixture's two data rows.
        QCOMPARE(html.count("<tr>"), 3);
        QVERIFY(!html.contains("За выбранный период данных нет"));

        // Qt's rich text reads it as text, with the styles applied.
        QTextDocument rendered;
        // Qt's HTML reader must decode the entities back into the raw text and apply the
        // document's styles.
        rendered.setHtml(html);
        QVERIFY(rendered.toPlainText().contains("Иванов & сын <b>"));
        QCOMPARE(rendered.begin().charFormat().fontPointSize(), 18.0);
        QTextTable* table = nullptr;
        // Takes the first table among the root frame's children; the assignment inside the
        // condition stops the loop at that table.
        for (QTextFrame* frame : rendered.rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(frame))) break;
        QVERIFY(table);
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->cellAt(0, 0).format().background().color(), QColor("#eaf2ea"));
        // Row 1, column 1 is the second cell of the first data row, decoded back into the raw
        // text.
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), "Иванов & сын <b>");
    }

    // With no rows, a message replaces the table, while the empty subtitle and empty total still
    // produce their divs.
    void html_without_rows_says_so() {
        PrintableDocument printable = two_row_document();
        printable.document.rows.clear();
        printable.identity.subtitle.clear();
        const QString html = document_html(printable);
        QVERIFY(html.contains("<p><b>За выбранный период данных нет</b></p>"));
        QVERIFY(!html.contains("<table"));
        QVERIFY(html.contains("<div class=\"identity-subtitle\"></div>"));
        QVERIFY(html.contains("<div class=\"total\"></div>"));
    }

    void csv_bytes_data() {
        QTest::addColumn<BuiltDocument>("document");
        QTest::addColumn<QByteArray>("bytes");
        // Fields are separated by semicolons and lines end in CRLF. A field with a newline or a
        // semicolon is quoted, and one starting with "=" gets a leading apostrophe so a
        // spreadsheet reads it as text.
        QTest::newRow("rows quoted and defused, no total")
            << two_row_document().document
            << BOM +
                   "Дата;Клиент;Работа\r\n"
                   "05.03.2025;Иванов & сын <b>;\"Обрезка 'сухих' ветвей\nи вывоз\"\r\n"
                   "06.03.2025;\"Петров\x01 Сад; дом\";'=1+2\r\n";
        // The total follows the rows after one empty line and is quoted because of its semicolons.
        // The amount starting with "-" gets the apostrophe too.
        QTest::newRow("total after an empty line")
            << BuiltDocument{"Доходы и расходы",
                             {"Дата", "Сумма"},
                             {{"05.03.2025", "-2 500 ₽"}},
                             "Доходы: 0 ₽; расходы: 2 500 ₽"}
            << BOM +
                   "Дата;Сумма\r\n05.03.2025;'-2 500 ₽\r\n\r\n"
                   "\"Доходы: 0 ₽; расходы: 2 500 ₽\"\r\n";
        // A lone empty field is written as "" so its line is not blank and still counts as a
        // record.
        QTest::newRow("one empty column stays a record")
            << BuiltDocument{"Клиенты", {"Телефон"}, {{""}, {"+7 900 123-45-67"}}, ""}
            << BOM + "Телефон\r\n\"\"\r\n+7 900 123-45-67\r\n";
        QTest::newRow("no rows: the headers only")
            << BuiltDocument{"Клиенты", {"Клиент", "Телефон"}, {}, ""}
            << BOM + "Клиент;Телефон\r\n";
    }
    void csv_bytes() {
        QFETCH(BuiltDocument, document);
        QFETCH(QByteArray, bytes);
        QCOMPARE(document_csv(document).bytes(), bytes);

        QTemporaryDir dir;
        const QString path = dir.filePath("report.csv");
        // The target first holds 5000 bytes, so the exact comparison below proves the write
        // replaces the file rather than overwriting its start.
        write_file(path, QByteArray(5000, 'x'));
        write_document_csv(document, path);
        QCOMPARE(read_file(path), bytes);
    }

    void pdf_orientation_follows_the_columns_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        // Six columns fit a portrait page; seven turn the page to landscape.
        QTest::newRow("6 columns") << 6 << false;
        QTest::newRow("7 columns") << 7 << true;
    }
    void pdf_orientation_follows_the_columns() {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        const PrintableDocument printable = wide_document(columns, 3);
        QCOMPARE(document_orientation(printable.document) == QPageLayout::Landscape, landscape);

        // No extension: still a PDF, under exactly that name.
        QTemporaryDir dir;
        // The writer adds no extension: the PDF goes to exactly this name, and no other file is
        // left in the folder.
        const QString path = dir.filePath("report");
        write_document_pdf(printable, path);
        const QByteArray pdf = read_file(path);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"report"});
        // A4 in points, across or along.
        const QSizeF a4 = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
        const QSizeF page = pdf_page_size(pdf);
        // A4 is 595 by 842 points (210 by 297 mm at 72 points per inch); a tolerance of one point
        // covers rounding.
        QVERIFY2(qAbs(page.width() - a4.width()) < 1 && qAbs(page.height() - a4.height()) < 1,
                 qPrintable(QString("%1 x %2").arg(page.width()).arg(page.height())));
    }

    void pdf_of_a_long_document_has_pages() {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.pdf");
        write_document_pdf(wide_document(4, 300), path);
        const QByteArray pdf = read_file(path);
        // The trailing newline makes this count page objects and not the "/Type /Pages" tree node.
        QVERIFY(pdf.count("/Type /Page\n") > 1);
    }

    // The preview's note agrees its noun with the count shown before it.
    void cut_note_agrees_with_its_count_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("words");
        // The rows sample the Russian count rule. Counts ending in 1 take the singular, 22 takes
        // the form for 2 to 4, and 20 takes the plural; 111 ends in 11, so it takes the plural
        // despite its last digit.
        QTest::newRow("1") << 1 << "1 строка";
        QTest::newRow("21") << 21 << "21 строка";
        QTest::newRow("22") << 22 << "22 строки";
        QTest::newRow("20") << 20 << "20 строк";
        QTest::newRow("111") << 111 << "111 строк";
    }
    void cut_note_agrees_with_its_count() {
        QFETCH(int, shown);
        QFETCH(QString, words);
        // The second argument is the full row count, 500 here.
        QCOMPARE(preview_cut_text(shown, 500),
                 "Показаны первые " + words + " из 500; печать и файлы получат все строки.");
    }

    // The preview lays pages out as they are asked for; each must be the page the whole layout
    // makes, in a long document with a row taller than a page and a total after the rows.
    void pages_on_demand_are_the_whole_layouts_pages_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("step");
        // step is the number of rows each lay_out_rows call adds, from one at a time up to 37.
        QTest::newRow("landscape, rows one by one") << true << 1;
        QTest::newRow("landscape, 37 rows at a time") << true << 37;
        QTest::newRow("portrait, 5 rows at a time") << false << 5;
    }
    void pages_on_demand_are_the_whole_layouts_pages() {
        QFETCH(bool, landscape);
        QFETCH(int, step);
        PrintableDocument printable = jobs_document(150);
        QStringList tall;
        // 120 lines in one cell make row 60 the row taller than a page that both layouts must
        // handle alike.
        for (int i = 1; i <= 120; ++i) tall << QStringLiteral("строка %1").arg(i);
        printable.document.rows[60][8] = tall.join(u'\n');
        printable.document.total = QStringLiteral("Итого: 1 000 ₽");
        const QImage sheet = a4_sheet(landscape);

        // Built without a mode, the layout is complete on construction and serves as the
        // reference.
        const DocumentPages whole(printable, &sheet);
        QVERIFY(whole.complete());
        QVERIFY2(whole.page_count() > 8, qPrintable(QString::number(whole.page_count())));

        DocumentPages lazy(printable, &sheet, DocumentPages::OnDemand);
        // Asks for two pages; more may be ready, but fewer than the whole layout holds.
        lazy.lay_out_pages(2);
        QVERIFY(!lazy.complete());
        QVERIFY(lazy.pages_ready() >= 2);
        QVERIFY(lazy.pages_ready() < whole.page_count());
        // Pages are compared as rendered images, so any difference in page breaks or drawing fails
        // the test.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(drawn_page(lazy, i, landscape) == drawn_page(whole, i, landscape),
                     qPrintable(QString("page %1").arg(i + 1)));
        // A page not ready yet is not drawn.
        QVERIFY(drawn_page(lazy, lazy.pages_ready(), landscape) == a4_sheet(landscape));

        while (!lazy.complete()) lazy.lay_out_rows(step);
        // After the loop above adds step rows at a time until the layout is complete, the page
        // counts must match.
        QCOMPARE(lazy.page_count(), whole.page_count());
        QCOMPARE(lazy.pages_ready(), whole.page_count());
        for (int i = 0; i < whole.page_count(); ++i)
            QVERIFY2(drawn_page(lazy, i, landscape) == drawn_page(whole, i, landscape),
                     qPrintable(QString("page %1").arg(i + 1)));
    }

    void sheet_names_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("kept") << "Доходы и расходы" << "Доходы и расходы";
        // The literal is split after \x01 because a hex escape takes every hex digit that follows
        // it, and "e" is a hex digit.
        QTest::newRow("forbidden characters") << "a[b]:c*?/\\d\x01" "e" << "abcde";
        QTest::newRow("quotes at the ends") << "'Кавычки' " << "Кавычки";
        QTest::newRow("31 characters") << QString(40, QChar(u'Ж')) << QString(31, QChar(u'Ж'));
        // Each emoji is a surrogate pair but counts as one character, so 30 letters and one emoji
        // make the 31. The cut never separates a pair.
        QTest::newRow("a pair of surrogates is one character")
            << QString(30, QChar(u'Ж')) + "🌳🌳" << QString(30, QChar(u'Ж')) + "🌳";
        // A title with nothing left after the removals falls back to the default sheet name.
        QTest::newRow("nothing left") << "[]:" << "Лист1";
    }
    void sheet_names() {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QCOMPARE(xlsx_sheet_name(title), sheet);
    }

    // A failed write names the file and leaves an earlier one exactly as it was.
    void failed_write_keeps_the_earlier_file_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("earlier_file");
        // Three failures for each format: an existing folder as the target, a missing parent
        // folder, and a 248-letter name. With the dot and a 3- or 4-letter extension, that name is
        // 252 or 253 characters, within the usual 255-byte name limit.
        for (const QString output : {"pdf", "csv", "docx", "xlsx"}) {
            QTest::addRow("%s: target is a folder", qPrintable(output))
                << output << "folder" << false;
            QTest::addRow("%s: folder missing", qPrintable(output))
                << output << "missing/report." + output << false;
            // Room for the name itself but not for a temporary file beside it.
            QTest::addRow("%s: no room for a temporary file", qPrintable(output))
                << output << QString(248, 'a') + "." + output << true;
        }
    }
    void failed_write_keeps_the_earlier_file() {
        QFETCH(QString, output);
        QFETCH(QString, name);
        QFETCH(bool, earlier_file);
        QTemporaryDir dir;
        // A folder named "folder" is made for every row. The first case writes onto it, and the
        // end checks that it survives.
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(name);
        const QByteArray earlier = "прежний файл";
        if (earlier_file) {
            // The earlier file is written and read back before the failing write, so the end can
            // prove it was not touched.
            write_file(path, earlier);
            QCOMPARE(read_file(path), earlier);
        }
        // Only DocumentWriteError is caught; any other exception fails the test.
        try {
            writer_named(output)(two_row_document(), path);
            // Reaching this line means the writer returned without an error.
            QFAIL("no error");
        } catch (const DocumentWriteError& e) {
            QVERIFY2(e.message().startsWith("Не удалось "), qPrintable(e.message()));
            // The message names the target with native separators.
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
            // The reason in Russian too: the system's English text goes to the log only.
            static const QRegularExpression english("[A-Za-z]{4,}");
            // Four or more Latin letters in a row count as English. The temporary folder's path
            // may contain Latin letters, so that path and whatever follows it are removed before
            // the search.
            const QRegularExpression paths(
                QRegularExpression::escape(QDir::toNativeSeparators(dir.path())) + "\\S*");
            QVERIFY2(!QString(e.message()).remove(paths).contains(english),
                     qPrintable(e.message()));
        }
        if (earlier_file) QCOMPARE(read_file(path), earlier);
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        // Nothing left behind: no temporary file, no half-written target.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Only the earlier file may remain; in the other cases nothing may remain at all.
        QCOMPARE(left, earlier_file ? QStringList{QFileInfo(path).fileName()} : QStringList{});
    }
};

QTEST_MAIN(TestDocumentOutputs)
#include "test_document_outputs.moc"
