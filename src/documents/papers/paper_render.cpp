/*
 * Builds a paper in two forms from one shared list of blocks: a QTextDocument, from which the page
 * images and the PDF are drawn, and the main XML part of a Word file. blocks_before_table and
 * blocks_after_table decide each block's text, weight, alignment, size and spacing once.
 * insert_block turns a block into text-document paragraphs and docx_block turns it into Word
 * paragraphs. The lines table between the two block lists is filled from line_cells, with widths
 * from COLUMN_SHARES. paper_page_images and paper_pdf both start from paper_text_document, and
 * write_paper chooses the PDF or the Word writer.
 */
#include "documents/papers/paper_render.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "app/file_system.h"
#include "app/paths.h"
#include "documents/core/docx_writer.h"
#include "documents/core/document_outputs.h"
#include "documents/papers/amount_words.h"

namespace {

// One heading per table column. Its size sets the column count of both tables, and index i lines
// up with COLUMN_SHARES[i] and with cell i of line_cells.
const QStringList HEADERS = {QStringLiteral("№"),      QStringLiteral("Наименование работ, услуг"),
                             QStringLiteral("Кол-во"), QStringLiteral("Ед."),
                             QStringLiteral("Цена, ₽"), QStringLiteral("Сумма, ₽")};
// Shares of the text width, and in the Word file twips of its 9638.
const double COLUMN_SHARES[] = {6, 46, 9, 8, 15, 16};
// A4 width of 11906 twips less two 1134-twip margins, matching pgSz and pgMar at the end of
// paper_docx_xml. For example, the name column's share of 46 gives qRound(9638 * 46 / 100) =
// qRound(4433.48) = 4433 twips.
constexpr int DOCX_TEXT_WIDTH = 11906 - 2 * 1134;

// Printed only on acts, after the amount in words and before the two signature lines.
const QString ACT_CLOSING = QStringLiteral(
    "Вышеперечисленные работы выполнены полностью и в срок. Заказчик претензий по объему, "
    "качеству и срокам оказания услуг не имеет.");
// Printed only on estimates, after the amount in words.
const QString ESTIMATE_CLOSING = QStringLiteral("Смета действительна 30 дней.");

// One way of ending lines whatever the source typed: CR LF and lone CR become LF.
QString plain_lines(const QString& text) {
    QString out = text;
    // CR LF has to go first: replacing lone CR first would turn each CR LF into two line breaks
    // and leave a blank line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// What the paper prints, shared by the text document and the Word file.
struct Block {
    QString text;
    bool bold = false;
    // When both right and centred are set, right wins, in insert_block and in docx_block alike.
    bool right = false;
    bool centred = false;
    // Size is in points; docx_run doubles it into Word half-points. space_before is in points too,
    // and docx_block multiplies it by 20 to get twips.
    qreal size = 10;
    qreal space_before = 0;
};

// The title comes first, centred at 14 pt. Each bold heading is followed by its text in the
// default 10 pt, left-aligned with no space before. Invoices add the payment requisites between
// the performer and the customer.
QList<Block> blocks_before_table(const Paper& paper) {
    QList<Block> blocks;
    blocks << Block{paper.title(), true, false, true, 14, 0};
    blocks << Block{QStringLiteral("Исполнитель:"), true, false, false, 10, 14};
    blocks << Block{plain_lines(paper.performer)};
    if (paper.kind == PaperKind::Invoice) {
        blocks << Block{QStringLiteral("Реквизиты для оплаты:"), true, false, false, 10, 8};
        blocks << Block{plain_lines(paper.requisites)};
    }
    blocks << Block{QStringLiteral("Заказчик:"), true, false, false, 10, 10};
    blocks << Block{plain_lines(paper.customer)};
    return blocks;
}

// The totals are right-aligned. Invoices add the amount received earlier and the remainder to pay.
// Estimates and acts each get their own closing. For the act's signature line, simplified()
// collapses line breaks and runs of blanks in the performer's name into single spaces.
QList<Block> blocks_after_table(const Paper& paper) {
    QList<Block> blocks;
    blocks << Block{QStringLiteral("Итого: ") + paper_amount(paper.total_kopecks()), true, true,
                    false, 10, 6};
    blocks << Block{QStringLiteral("Без НДС"), false, true};
    if (paper.kind == PaperKind::Invoice) {
        blocks << Block{QStringLiteral("Получено ранее: ") + paper_amount(paper.received_kopecks),
                        false, true};
        blocks << Block{QStringLiteral("К оплате: ") + paper_amount(paper.remainder_kopecks()),
                        true, true};
    }
    blocks << Block{paper_words_line(paper), false, false, false, 10, 10};
    if (paper.kind == PaperKind::Estimate)
        blocks << Block{ESTIMATE_CLOSING, false, false, false, 10, 10};
    if (paper.kind == PaperKind::Act) {
        blocks << Block{ACT_CLOSING, false, false, false, 10, 10};
        blocks << Block{QStringLiteral("Исполнитель ________ / %1 /")
                            .arg(paper.performer_name.simplified()),
                        false, false, false, 10, 24};
        blocks << Block{QStringLiteral("Заказчик ________ / ________ /"), false, false, false, 10,
                        16};
    }
    return blocks;
}

QStringList line_cells(const PaperLine& line, int index) {
    // The index is zero-based, so the first line is numbered 1. Only the name has its line ends
    // normalised.
    return {QString::number(index + 1), plain_lines(line.name), QString::number(line.quantity),
            line.unit, paper_amount(line.price_kopecks), paper_amount(line.sum_kopecks())};
}

// Columns 0, 2, 4 and 5 are right-aligned: the number, the quantity, the price and the sum. The
// header row is left-aligned in both outputs regardless of this.
bool right_aligned_column(int column) {
    return column == 0 || column == 2 || column >= 4;
}

void insert_block(QTextCursor& cursor, const Block& block, bool first) {
    QTextBlockFormat format;
    format.setAlignment(block.right     ? Qt::AlignRight
                        : block.centred ? Qt::AlignHCenter
                                        : Qt::AlignLeft);
    format.setTopMargin(block.space_before);
    QTextCharFormat chars;
    chars.setFontPointSize(block.size);
    chars.setFontWeight(block.bold ? QFont::Bold : QFont::Normal);
    // A new document already holds one empty block. The first Block formats that block instead of
    // inserting another, which would leave an empty paragraph at the top.
    if (first) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(chars);
    } else {
        cursor.insertBlock(format, chars);
    }
    // Each line its own paragraph: insertText would treat the text as plain text anyway, and
    // the lines keep the block's alignment this way.
    const QStringList lines = block.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTextBlockFormat follow = format;
            // Continuation lines drop the top margin, so the space appears once, above the block
            // as a whole.
            follow.setTopMargin(0);
            cursor.insertBlock(follow, chars);
        }
        cursor.insertText(lines.at(i), chars);
    }
}

QString write_failure(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл %1.\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Word XML pieces: a paragraph of runs with the paper's alignment and weight.
QString docx_run(const QString& text, bool bold, qreal size) {
    QString props = QStringLiteral("<w:rPr>");
    if (bold) props += QStringLiteral("<w:b/>");
    // Word sizes are in half-points, so 10 pt is written as 20.
    props += QStringLiteral("<w:sz w:val=\"%1\"/></w:rPr>").arg(qRound(size * 2));
    QString out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += QStringLiteral("<w:r>") + props;
        // Every line after the first starts its run with a line break, so a multi-line text stays
        // one paragraph.
        if (i > 0) out += QStringLiteral("<w:br/>");
        out += QStringLiteral("<w:t xml:space=\"preserve\">") + docx_xml_text(lines.at(i)) +
               QStringLiteral("</w:t></w:r>");
    }
    return out;
}

QString docx_block(const Block& block) {
    const QString align = block.right     ? QStringLiteral("right")
                          : block.centred ? QStringLiteral("center")
                                          : QStringLiteral("left");
    // The spacing is in twips (points × 20): the customer heading's 10 pt becomes 200, and the
    // signature line's 24 pt becomes 480.
    return QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"%1\" w:after=\"0\"/><w:jc w:val=\"%2\"/>"
                          "</w:pPr>")
               .arg(qRound(block.space_before * 20))
               .arg(align) +
           docx_run(block.text, block.bold, block.size) + QStringLiteral("</w:p>");
}

// The width is in twips, from COLUMN_SHARES. Cell text is 9 pt, written as 18.
QString docx_cell(const QString& text, int width, bool bold, bool right) {
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr>"
                          "<w:p><w:pPr><w:jc w:val=\"%2\"/></w:pPr>")
               .arg(width)
               .arg(right ? QStringLiteral("right") : QStringLiteral("left")) +
           docx_run(text, bold, 9) + QStringLiteral("</w:p></w:tc>");
}

}  // namespace

std::unique_ptr<QTextDocument> paper_text_document(const Paper& paper) {
    auto doc = std::make_unique<QTextDocument>();
    QFont font = doc->defaultFont();
    font.setPointSizeF(10);
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    // A 300-letter name without a blank still breaks at the cell's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    // The margins come from the page layout instead: the printer's, or the root frame margin set
    // in paper_page_images.
    doc->setDocumentMargin(0);

    QTextCursor cursor(doc.get());
    bool first = true;
    for (const Block& block : blocks_before_table(paper)) {
        insert_block(cursor, block, first);
        first = false;
    }
    cursor.insertBlock();

    QTextTableFormat table_format;
    table_format.setBorder(0.5);
    table_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table_format.setBorderCollapse(true);
    table_format.setCellPadding(3);
    table_format.setCellSpacing(0);
    table_format.setTopMargin(8);
    table_format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The header row repeats at the top of each printed page, as tblHeader does in the Word table.
    table_format.setHeaderRowCount(1);
    QList<QTextLength> widths;
    for (double share : COLUMN_SHARES) widths << QTextLength(QTextLength::PercentageLength, share);
    table_format.setColumnWidthConstraints(widths);
    // One header row plus one row per line; a paper with no lines gets a table with the headings
    // alone.
    QTextTable* table =
        cursor.insertTable(static_cast<int>(paper.lines.size()) + 1, HEADERS.size(), table_format);
    // Each cell's text is split at line breaks into blocks that share one format, as insert_block
    // does for blocks.
    auto fill = [&](int row, const QStringList& cells, bool bold) {
        for (int column = 0; column < cells.size(); ++column) {
            QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
            QTextBlockFormat format;
            format.setAlignment(!bold && right_aligned_column(column) ? Qt::AlignRight
                                                                      : Qt::AlignLeft);
            QTextCharFormat chars;
            chars.setFontPointSize(9);
            chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            cell.setBlockFormat(format);
            const QStringList lines = cells.at(column).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0) cell.insertBlock(format, chars);
                cell.insertText(lines.at(i), chars);
            }
        }
    };
    fill(0, HEADERS, true);
    for (int i = 0; i < paper.lines.size(); ++i) fill(i + 1, line_cells(paper.lines.at(i), i), false);

    // The root frame's last position lies past the table, so the closing blocks are inserted after
    // it and not inside the last cell.
    cursor = doc->rootFrame()->lastCursorPosition();
    for (const Block& block : blocks_after_table(paper)) insert_block(cursor, block, false);
    return doc;
}

QList<QImage> paper_page_images(const Paper& paper, int width) {
    std::unique_ptr<QTextDocument> doc = paper_text_document(paper);
    // The page in points with the printer's 2 cm margins, as QTextDocument::print lays it out.
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
    // 2 cm in points: 2 / 2.54 inches × 72, about 56.7.
    const qreal margin = 2 / 2.54 * 72;
    doc->setPageSize(page);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setMargin(margin);
    doc->rootFrame()->setFrameFormat(root);
    // For example, a width of 800 against A4's roughly 595 points gives a scale of about 1.34, and
    // images about 800 × 1132 pixels.
    const qreal scale = width / page.width();
    QList<QImage> images;
    // pageCount is read after the page size and margins are set, so it counts the pages as laid
    // out for A4.
    for (int i = 0; i < doc->pageCount(); ++i) {
        QImage image(QSize(width, qRound(page.height() * scale)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        // The shift moves page i's slice of the document to the top of the image, and the clip
        // rectangle draws only that slice.
        painter.translate(0, -i * page.height());
        doc->drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        images << image;
    }
    return images;
}

QByteArray paper_pdf(const Paper& paper) {
    std::unique_ptr<QTextDocument> doc = paper_text_document(paper);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(APP_NAME);
        writer.setTitle(paper.title());
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        doc->print(&writer);
    }
    return buffer.data();
}

QString paper_docx_xml(const Paper& paper) {
    QString out = QStringLiteral(
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<w:body>");
    for (const Block& block : blocks_before_table(paper)) out += docx_block(block);
    QList<int> widths;
    // The shares add up to 100, so the columns fill DOCX_TEXT_WIDTH up to rounding.
    for (double share : COLUMN_SHARES) widths << qRound(DOCX_TEXT_WIDTH * share / 100);
    out += QStringLiteral(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"%1\" w:type=\"dxa\"/>"
        "<w:tblLayout w:type=\"fixed\"/><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>")
               .arg(DOCX_TEXT_WIDTH);
    for (int w : widths) out += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(w);
    // The header row is marked to repeat on every page that the table runs onto.
    out += QStringLiteral("</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>");
    for (int c = 0; c < HEADERS.size(); ++c) out += docx_cell(HEADERS.at(c), widths.at(c), true, false);
    out += QStringLiteral("</w:tr>");
    for (int i = 0; i < paper.lines.size(); ++i) {
        const QStringList cells = line_cells(paper.lines.at(i), i);
        out += QStringLiteral("<w:tr>");
        for (int c = 0; c < cells.size(); ++c)
            out += docx_cell(cells.at(c), widths.at(c), false, right_aligned_column(c));
        out += QStringLiteral("</w:tr>");
    }
    out += QStringLiteral("</w:tbl>");
    for (const Block& block : blocks_after_table(paper)) out += docx_block(block);
    // The page is A4 (11906 × 16838 twips) with 1134-twip margins, the same margins that
    // DOCX_TEXT_WIDTH subtracts.
    out += QStringLiteral(
        "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
        "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
        "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
    return out;
}

void write_paper_pdf(const Paper& paper, const QString& path) {
    // Without a GUI application Qt has no fonts and would abort instead of failing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw DocumentWriteError(write_failure(path, QStringLiteral("Нет доступа к шрифтам.")));
    const QByteArray pdf = paper_pdf(paper);
    // Output that does not begin as a PDF, an empty buffer included, is refused before anything is
    // written to path.
    if (!pdf.startsWith("%PDF"))
        throw DocumentWriteError(write_failure(path, QStringLiteral("PDF не построен.")));
    // save_bytes reports a failure as a reason; no reason means the bytes were saved.
    if (const std::optional<QString> reason = save_bytes(path, pdf))
        throw DocumentWriteError(write_failure(path, *reason));
}

void write_paper_docx(const Paper& paper, const QString& path) {
    write_docx_parts(docx_package_parts(paper_docx_xml(paper)), path);
}

void write_paper(const Paper& paper, PaperFormat format, const QString& path) {
    // Any format other than Pdf is written as a Word file.
    if (format == PaperFormat::Pdf)
        write_paper_pdf(paper, path);
    else
        write_paper_docx(paper, path);
}
