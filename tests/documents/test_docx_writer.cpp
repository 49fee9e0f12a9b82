/*
 * Tests the DOCX writer from the saved file down to single functions: the zip must hold six
 * deflated parts equal byte for byte to docx_parts, and each part's XML, the text escaping, line
 * splitting, column widths and output file name are checked against exact expectations. Two
 * helpers turn a zip back into entries and flatten XML into one line per start element, so
 * assertions can list elements instead of matching raw text. Fixtures two_row_document and
 * wide_document supply the input. Each *_data slot fills QTest rows that the slot of the same name
 * without the suffix reads back with QFETCH.
 */
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <QDir>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/output_fixtures.h"

namespace {
// Expected namespace of the three word parts, also spliced into the literal document and footer
// texts.
const QString W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const QString R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Every part must start with exactly this declaration, byte for byte.
const QString DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// One stored file read back from an archive; method stays -1 unless read_zip fills it from the
// entry's info.
struct ZipEntry {
    QString name;
    int method = -1;
    QByteArray data;
};

// Reads entries in archive order, which the test compares with the expected part order; an archive
// that cannot be opened gives an empty list, so the size comparison fails instead of the loop
// running.
QList<ZipEntry> read_zip(const QString& path) {
    QList<ZipEntry> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return entries;
    // goToFirstFile returns false on an archive with no entries, so the loop body never runs then.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        // The open result is not checked; a failed read shows up later as a data mismatch against
        // the in-memory part.
        file.open(QIODevice::ReadOnly);
        entries.append({info.name, info.method, file.readAll()});
        file.close();
    }
    return entries;
}

// Every element of an XML text as "prefix:name attr=value ..." in document order, so a test can
// state the parts of a part that matter without the line breaks or attribute order.
QStringList elements(const QByteArray& xml, QString* root_namespace = nullptr) {
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // Only start elements become lines; text, end tags and the declaration add nothing.
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        // The namespace is taken from the first start element only, that is the root.
        if (out.isEmpty() && root_namespace) *root_namespace = reader.namespaceUri().toString();
        QString line = reader.qualifiedName().toString();
        for (const QXmlStreamAttribute& a : reader.attributes())
            line += " " + a.qualifiedName().toString() + "=" + a.value().toString();
        out << line;
    }
    // A parse error is appended as the last line, so callers check found.last() for the ERROR
    // prefix.
    if (reader.hasError()) out << "ERROR " + reader.errorString();
    return out;
}

// Builds a bare w:t with no xml:space attribute, the form the writer is expected to use for
// ordinary text.
QString text_of(const QString& text) {
    return "<w:t>" + text + "</w:t>";
}
}  // namespace

// Each private slot is one test case run by QTEST_MAIN.
class TestDocxWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file holds the six parts, deflated, in their order, each well-formed XML in its
    // namespace.
    void package_parts_in_order() {
        // The temporary directory and all it holds are removed when the test returns.
        QTemporaryDir dir;
        const QString path = dir.filePath("report.docx");
        // The existing 100000-byte file must be fully replaced, and the listing at the end shows
        // no temporary or backup file is left beside it.
        write_file(path, QByteArray(100000, 'x'));  // an earlier, longer file is replaced
        write_document_docx(two_row_document(), path);

        const QList<ZipEntry> entries = read_zip(path);
        // Parts built in memory from the same fixture; the archive must hold exactly these bytes.
        const QList<DocxPart> parts = docx_parts(two_row_document());
        const QStringList names = {
            "[Content_Types].xml", "_rels/.rels",     "word/_rels/document.xml.rels",
            "word/document.xml",   "word/styles.xml", "word/footer1.xml"};
        const QStringList roots = {"Types",      "Relationships", "Relationships",
                                   "w:document", "w:styles",      "w:ftr"};
        const QStringList namespaces = {
            "http://schemas.openxmlformats.org/package/2006/content-types",
            "http://schemas.openxmlformats.org/package/2006/relationships",
            "http://schemas.openxmlformats.org/package/2006/relationships",
            W,
            W,
            W};
        QCOMPARE(entries.size(), names.size());
        QCOMPARE(parts.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(entries[i].name, names[i]);
            QCOMPARE(parts[i].name, names[i]);
            QCOMPARE(entries[i].method, Z_DEFLATED);
            QCOMPARE(entries[i].data, parts[i].data);
            QVERIFY(entries[i].data.startsWith(DECLARATION.toUtf8()));
            QString ns;
            const QStringList found = elements(entries[i].data, &ns);
            // Parse errors are checked before the root is read, so a broken part reports the
            // parser's message.
            QVERIFY2(!found.last().startsWith("ERROR"), qPrintable(found.last()));
            // The first word of the root line is its qualified name, before any attributes.
            QCOMPARE(found.first().section(' ', 0, 0), roots[i]);
            QCOMPARE(ns, namespaces[i]);
        }
        // QDir::Hidden is included so that hidden leftovers next to the report also fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"report.docx"});
    }

    void content_types_and_relationships() {
        const QList<DocxPart> parts = docx_parts(two_row_document());
        const QString rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const QString ml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
        // Part 0 is the content types: two defaults by extension, then one override for each of
        // the three word parts.
        QCOMPARE(
            elements(parts[0].data),
            QStringList(
                {"Types",
                 "Default Extension=rels ContentType=application/"
                 "vnd.openxmlformats-package.relationships+xml",
                 "Default Extension=xml ContentType=application/xml",
                 "Override PartName=/word/document.xml ContentType=" + ml + "document.main+xml",
                 "Override PartName=/word/styles.xml ContentType=" + ml + "styles+xml",
                 "Override PartName=/word/footer1.xml ContentType=" + ml + "footer+xml"}));
        // The package relationships hold a single entry pointing at the main document.
        QCOMPARE(elements(parts[1].data),
                 QStringList({"Relationships", "Relationship Id=rId1 Type=" + rel +
                                                   "officeDocument Target=word/document.xml"}));
        const QStringList document_rels = elements(parts[2].data);
        // Three relationships; only the footer and styles ones are checked, the footer with the
        // fixed id rId1 that the document's footerReference uses.
        QCOMPARE(document_rels.size(), 3);
        QVERIFY(document_rels.contains("Relationship Id=rId1 Type=" + rel +
                                       "footer Target=footer1.xml"));
        const QStringList styles = document_rels.filter("styles Target=styles.xml");
        QCOMPARE(styles.size(), 1);
        QVERIFY(styles[0].startsWith("Relationship Id=rId"));
        // The trailing space rejects exactly rId1, so an id such as rId12 still passes.
        QVERIFY(!styles[0].startsWith("Relationship Id=rId1 "));
    }

    void styles_and_footer() {
        const QList<DocxPart> parts = docx_parts(two_row_document());
        QStringList borders;
        // Six border sides with the same line, size, spacing and color, appended after the table
        // style elements in this order.
        for (const QString side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            borders << "w:" + side + " w:val=single w:sz=4 w:space=0 w:color=C9D8CE";
        QCOMPARE(elements(parts[4].data),
                 QStringList({"w:styles", "w:docDefaults", "w:rPrDefault", "w:rPr",
                              "w:rFonts w:ascii=Arial w:hAnsi=Arial w:cs=Arial",
                              "w:style w:type=paragraph w:styleId=Title",
                              "w:name w:val=Title", "w:rPr", "w:b", "w:sz w:val=32",
                              "w:style w:type=paragraph w:styleId=Heading1",
                              "w:name w:val=heading 1", "w:rPr", "w:b", "w:sz w:val=26",
                              "w:style w:type=table w:styleId=TableGrid", "w:name w:val=Table Grid",
                              "w:tblPr", "w:tblBorders"}) +
                     borders);
        // The footer is compared as raw text, so attribute order and xml:space preserve on the
        // text with its trailing space matter; the PAGE instruction sits between a begin and an
        // end field character.
        QCOMPARE(QString::fromUtf8(parts[5].data),
                 DECLARATION + "\n<w:ftr xmlns:w=\"" + W +
                     "\"><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                     "<w:r><w:t xml:space=\"preserve\">Страница </w:t></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                     "<w:r><w:instrText> PAGE </w:instrText></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:ftr>");
    }

    // The whole main part of the two-row fixture: texts escaped (the apostrophe too), the
    // control character gone, the line break in a cell as a second paragraph; the header row
    // repeated on every page, no row split across pages; the columns sized by their texts (the
    // work column widest), at the type size of paper, across the page between the margins.
    void document_of_two_rows() {
        // Part 3 is the main document.
        const QString xml = QString::fromUtf8(docx_parts(two_row_document())[3].data);
        // Column widths are computed by the writer, so they are read from the output first and
        // then reused to build the expected text.
        static const QRegularExpression grid_col("<w:gridCol w:w=\"(\\d+)\"/>");
        QList<int> widths;
        for (const auto& m : grid_col.globalMatch(xml)) widths << m.captured(1).toInt();
        QCOMPARE(widths.size(), 3);
        // The three widths fill the landscape page width less both margins: 16838 - 720 - 720 =
        // 15398.
        QCOMPARE(widths[0] + widths[1] + widths[2], 16838 - 720 - 720);
        QVERIFY2(widths[2] > widths[1] && widths[1] > widths[0], qPrintable(xml));
        static const QRegularExpression size_of("<w:sz w:val=\"(\\d+)\"/>");
        // The first w:sz gives the table's text size in half-points; 14 to 20 means 7 to 10
        // points.
        const int half_points = size_of.match(xml).captured(1).toInt();
        QVERIFY(half_points >= 14 && half_points <= 20);

        // Both the ordinary and the complex-script size carry the same value.
        const QString sz = QString("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(half_points);
        const auto cell = [&](int c) {
            return QString("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr>")
                .arg(widths[c]);
        };
        const QString bold = "<w:p><w:r><w:rPr><w:b/>" + sz + "</w:rPr>";
        const QString plain = "<w:p><w:r><w:rPr>" + sz + "</w:rPr>";
        const QString end = "</w:r></w:p>";
        // Only the header row has tblHeader, which repeats it on each page; every row has
        // cantSplit.
        const QString head_row = "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>";
        const QString row = "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
        // The footerReference id rId1 must match the footer relationship; the multi-line cell
        // continues with a second plain paragraph inside the same w:tc.
        const QString expected =
            DECLARATION + "\n<w:document xmlns:w=\"" + W + "\" xmlns:r=\"" + R + "\"><w:body>" +
            "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r>" + text_of("Кронлист") + end +
            "<w:p><w:r>" + text_of("ООО &quot;Клён&quot; · Григорий") + end +
            "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r>" + text_of("Журнал работ") +
            end + "<w:p><w:r>" + text_of("Период: 01.03.2025 - 31.03.2025") + end + "<w:p><w:r>" +
            text_of("Дата формирования: 16.12.2026") + end +
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
            "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"70\" w:type=\"dxa\"/>"
            "<w:right w:w=\"70\" w:type=\"dxa\"/></w:tblCellMar>"
            "<w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>" +
            QString("<w:gridCol w:w=\"%1\"/><w:gridCol w:w=\"%2\"/><w:gridCol w:w=\"%3\"/>")
                .arg(widths[0])
                .arg(widths[1])
                .arg(widths[2]) +
            "</w:tblGrid>" + head_row + cell(0) + bold + text_of("Дата") + end + "</w:tc>" +
            cell(1) + bold + text_of("Клиент") + end + "</w:tc>" + cell(2) + bold +
            text_of("Работа") + end + "</w:tc></w:tr>" + row + cell(0) + plain +
            text_of("05.03.2025") + end + "</w:tc>" + cell(1) + plain +
            text_of("Иванов &amp; сын &lt;b&gt;") + end + "</w:tc>" + cell(2) + plain +
            text_of("Обрезка &#x27;сухих&#x27; ветвей") + end + plain + text_of("и вывоз") + end +
            "</w:tc></w:tr>" + row + cell(0) + plain + text_of("06.03.2025") + end + "</w:tc>" +
            cell(1) + plain + text_of("Петров Сад; дом") + end + "</w:tc>" + cell(2) + plain +
            text_of("=1+2") + end + "</w:tc></w:tr></w:tbl>" +
            "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
            "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
            "<w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" "
            "w:header=\"360\" w:footer=\"360\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
        QCOMPARE(xml, expected);
    }

    void no_rows_and_total() {
        PrintableDocument printable = two_row_document();
        // Without rows the table is left out and a placeholder paragraph stands just before the
        // section properties.
        printable.document.rows.clear();
        // Parsed to elements so any w:tbl element, not just a literal string, would be found.
        QStringList found = elements(docx_document_xml(printable).toUtf8());
        QVERIFY(found.filter("w:tbl").isEmpty());
        QString xml = docx_document_xml(printable);
        QVERIFY(
            xml.contains("<w:p><w:r><w:t>За выбранный период данных нет</w:t></w:r></w:p>"
                         "<w:sectPr>"));

        // A total adds its own paragraph after the placeholder, with the ampersand escaped.
        printable.document.total = "Доходы: 1 000 ₽ & расходы: 0 ₽";
        xml = docx_document_xml(printable);
        QVERIFY(xml.contains(
            "<w:p><w:r><w:t>За выбранный период данных нет</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>Доходы: 1 000 ₽ &amp; расходы: 0 ₽</w:t></w:r></w:p>"
            "<w:sectPr>"));
        // Landscape whatever the number of columns.
        QVERIFY(docx_document_xml(wide_document(2, 1)).contains("w:orient=\"landscape\""));
    }

    // However many columns, the table spans the page between the margins and each cell is as
    // wide as its column; the table without sizes (docx_table of two arguments) keeps the usual
    // width up to 7 columns and narrows more to stay within the page.
    void column_widths_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        // 7 × 2200 = 15400, two twips over the 15398 available, which is why the check below
        // allows 2 extra.
        QTest::newRow("7 columns") << 7 << 2200;
        // 15398 / 8 = 1924.75, and 8 × 1924 = 15392 stays within the page.
        QTest::newRow("8 columns") << 8 << 1924;
        // 15398 / 12 ≈ 1283.2, and 12 × 1283 = 15396.
        QTest::newRow("12 columns") << 12 << 1283;
    }
    void column_widths() {
        QFETCH(int, columns);
        QFETCH(int, width);
        const QStringList found = elements(docx_document_xml(wide_document(columns, 2)).toUtf8());
        // Only the grid column lines; each looks like "w:gridCol w:w=1924".
        const QStringList grid = found.filter("w:gridCol");
        QCOMPARE(grid.size(), columns);
        int sum = 0;
        for (const QString& col : grid) {
            // The text after the first '=' is the width, for example "w:gridCol w:w=1924" gives
            // 1924.
            const int w = col.section('=', 1).toInt();
            sum += w;
            // Each column width should appear in three cells per column of that width (header plus
            // two data rows), so two columns of equal width expect six cells.
            QCOMPARE(found.count(QString("w:tcW w:w=%1 w:type=dxa").arg(w)),
                     grid.count(col) * 3);
        }
        QCOMPARE(sum, 16838 - 720 - 720);

        const PrintableDocument wide = wide_document(columns, 2);
        // The two-argument table uses no measured sizes, so every column gets the same width from
        // the table above.
        const QString plain = docx_table(wide.document.headers, wide.document.rows);
        QCOMPARE(plain.count(QString("<w:gridCol w:w=\"%1\"/>").arg(width)), columns);
        QVERIFY(columns * width <= 16838 - 720 - 720 + 2);
    }

    void paragraph_lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("xml");
        // An empty text still gives one run with an empty w:t.
        QTest::newRow("empty") << ""
                               << ""
                               << "<w:p><w:r><w:t></w:t></w:r></w:p>";
        QTest::newRow("styled") << "Кронлист"
                                << "Title"
                                << "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r>"
                                   "<w:t>Кронлист</w:t></w:r></w:p>";
        QTest::newRow("LF") << "а\nб"
                            << ""
                            << "<w:p><w:r><w:t>а</w:t><w:br/><w:t>б</w:t></w:r></w:p>";
        // CR LF counts once; a lone CR and U+2028 each count as a break.
        QTest::newRow("CR LF is one break, CR and LS are breaks")
            << "а\r\nб\rв\u2028г"
            << ""
            << "<w:p><w:r><w:t>а</w:t><w:br/><w:t>б</w:t><w:br/><w:t>в</w:t><w:br/><w:t>г</w:t>"
               "</w:r></w:p>";
        // Form feed and vertical tab become breaks, so neither reaches the XML, where they would
        // be invalid.
        QTest::newRow("form feed and vertical tab break, never reach the XML")
            << "а\fб\vв"
            << ""
            << "<w:p><w:r><w:t>а</w:t><w:br/><w:t>б</w:t><w:br/><w:t>в</w:t></w:r></w:p>";
        // A trailing break ends the last line and adds no empty one after it.
        QTest::newRow("break at the end adds no line") << "а\n"
                                                       << ""
                                                       << "<w:p><w:r><w:t>а</w:t></w:r></w:p>";
        // An empty line between breaks stays as an empty w:t.
        QTest::newRow("empty line kept inside")
            << "а\n\nб"
            << ""
            << "<w:p><w:r><w:t>а</w:t><w:br/><w:t></w:t><w:br/><w:t>б</w:t></w:r></w:p>";
    }
    void paragraph_lines() {
        QFETCH(QString, text);
        QFETCH(QString, style);
        QFETCH(QString, xml);
        QCOMPARE(docx_paragraph(text, style), xml);
    }

    void cell_lines() {
        // Unlike docx_paragraph, a cell turns each line into its own paragraph, and the bold
        // property repeats in every one; without sizes the cell width is 2200.
        QCOMPARE(docx_table_cell("а\r\nб", true),
                 "<w:tc><w:tcPr><w:tcW w:w=\"2200\" w:type=\"dxa\"/></w:tcPr>"
                 "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>а</w:t></w:r></w:p>"
                 "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>б</w:t></w:r></w:p></w:tc>");
        // A plain cell still writes an empty rPr element.
        QCOMPARE(docx_table_cell("", false),
                 "<w:tc><w:tcPr><w:tcW w:w=\"2200\" w:type=\"dxa\"/></w:tcPr>"
                 "<w:p><w:r><w:rPr/><w:t></w:t></w:r></w:p></w:tc>");
    }

    void xml_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("xml");
        // All five markup characters are escaped; the apostrophe uses the hexadecimal reference.
        QTest::newRow("five characters") << "a&b<c>d\"e'f"
                                         << "a&amp;b&lt;c&gt;d&quot;e&#x27;f";
        // Existing entities are not recognized, so the ampersand of &amp; is escaped again.
        QTest::newRow("no double escaping") << "&amp;"
                                            << "&amp;amp;";
        // C0 controls other than tab, LF and CR are not allowed in XML 1.0 and are dropped.
        QTest::newRow("control characters removed")
            << QString("a") + QChar(0) + "b\x01\x08\x0b\x0c\x1f" + "c"
            << "abc";
        QTest::newRow("tab, LF and CR kept") << "a\tb\nc\rd"
                                             << "a\tb\nc\rd";
        // U+FFFE and U+FFFF are not XML characters and are dropped.
        QTest::newRow("non-characters removed")
            << QString("a") + QChar(0xFFFE) + QChar(0xFFFF) + "b"
            << "ab";
        // An unpaired high or low surrogate is dropped while a valid pair such as the emoji
        // survives.
        QTest::newRow("lone surrogates removed, pairs kept")
            << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) + "c🌳"
            << "abc🌳";
        // DEL and C1 controls are legal XML 1.0 characters, so they pass through unchanged.
        QTest::newRow("DEL and C1 allowed in XML")
            << "a\x7f" + QString(QChar(0x9F)) << "a\x7f" + QString(QChar(0x9F));
    }
    void xml_text() {
        QFETCH(QString, text);
        QFETCH(QString, xml);
        QCOMPARE(docx_xml_text(text), xml);
        // Whatever went in, the result is well-formed XML character data.
        const QStringList found = elements(("<t>" + docx_xml_text(text) + "</t>").toUtf8());
        QVERIFY2(!found.last().startsWith("ERROR"), qPrintable(found.last()));
    }

    void file_name_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        // A name with no extension gets .docx appended.
        QTest::newRow("no extension") << "/tmp/отчёт"
                                      << "/tmp/отчёт.docx";
        // A different extension is replaced rather than kept.
        QTest::newRow("other extension") << "/tmp/отчёт.pdf"
                                         << "/tmp/отчёт.docx";
        // Digits after the last dot are kept as part of the name and .docx is added after them.
        QTest::newRow("a year after a dot is part of the name") << "/tmp/отчёт 14.12.2025"
                                                                << "/tmp/отчёт 14.12.2025.docx";
        QTest::newRow("an initial after a dot is part of the name") << "/tmp/Иванов И.И"
                                                                    << "/tmp/Иванов И.И.docx";
        // Only the final extension is replaced; earlier dots stay.
        QTest::newRow("only the last extension") << "/tmp/a.b.txt"
                                                 << "/tmp/a.b.docx";
        // An existing docx extension in any letter case is left as it is.
        QTest::newRow("capitals kept") << "/tmp/Отчёт.DOCX"
                                       << "/tmp/Отчёт.DOCX";
        // A dot in a folder name is not taken for an extension.
        QTest::newRow("dot in a folder name") << "/tmp/v1.2/отчёт"
                                              << "/tmp/v1.2/отчёт.docx";
        // A trailing dot is dropped before .docx is added, so no double dot results.
        QTest::newRow("trailing dot") << "/tmp/отчёт."
                                      << "/tmp/отчёт.docx";
    }
    void file_name() {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(docx_file_name(chosen), saved);
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestDocxWriter)
#include "test_docx_writer.moc"
