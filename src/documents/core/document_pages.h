#pragma once
// A document drawn page by page with QPainter, for printing, the print preview and PDF files:
// the identity lines, the title, the period and the date on the first page, then the table with
// its header row at the top of every page, the total after the last row and the page number at
// the foot of each page. The look follows the document's HTML text (fonts, colours, borders,
// cell padding); the layout is our own because Qt's rich-text table layout takes minutes for a
// year of jobs. Row heights come from font metrics with word wrap, so laying out a document
// costs a measurement or two per cell and drawing a page costs only that page's rows. Columns
// are sized from their content: a word is cut only when it alone is wider than its column may
// grow, dates, amounts, statuses and phones are never broken, and a row taller than a page goes
// on over the next pages: nothing falls off the paper.
//
//   DocumentPages pages(printable, printer);
//   QPainter painter(printer);
//   pages.draw_page(painter, 0);
//
// A preview need not wait for every page: laid out on demand, the pages are made as they are
// asked for (the columns are still sized from every row, so the breaks are those of the whole
// layout) and the rest can follow in pieces.
//
//   DocumentPages pages(printable, printer, DocumentPages::OnDemand);
//   pages.lay_out_pages(1);          // page 0 is final
//   while (!pages.complete()) pages.lay_out_rows(500);
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <limits>
#include <vector>

#include "documents/core/built_document.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

class DocumentPages {
public:
    enum Layout { Whole, OnDemand };
    // Lays the document out on the paintable area of device, at its resolution: every page, or
    // (OnDemand) only the column widths and the heading until pages are asked for.
    DocumentPages(const PrintableDocument& printable, const QPaintDevice* device,
                  Layout layout = Whole);

    // How the table's columns are set on a page of device, without laying out the pages: the
    // type size of the cells and each column's share of the table's width (shares sum to 1).
    // A Word file sizes its columns by the same rule, so that its cells break alike.
    struct ColumnPlan {
        qreal points = 10;
        std::vector<qreal> shares;
    };
    static ColumnPlan column_plan(const BuiltDocument& document, const QPaintDevice* device);

    // Every page once the layout is complete; before that, the pages begun so far.
    int page_count() const { return static_cast<int>(pages_.size()); }
    // True when every row and the closing lines have their page.
    bool complete() const { return complete_; }
    // The pages that will not change any more: the last page begun may still take rows.
    int pages_ready() const { return complete_ ? page_count() : page_count() - 1; }
    // Lays out rows until the first count pages are ready (or the layout is complete).
    void lay_out_pages(int count);
    // Lays out up to count more rows (the closing lines with the last of them).
    void lay_out_rows(int count);
    // Draws page index (0-based) with painter on a device like the one laid out for; only a
    // ready page is drawn.
    void draw_page(QPainter& painter, int index) const;
    // A font on the device with the widths measured so far: a document repeats its statuses,
    // work types and dates many times over.
    struct Face {
        Face(const QFont& font, const QPaintDevice* device) : font(font), metrics(font, device) {}
        qreal width(const QString& text) const;
        // No less than the width of the text's widest line and of its widest word (pieces
        // between blanks), from the widths of its letters: far cheaper than measuring, so a
        // text that cannot be the widest of its column is not measured. Infinite for a text
        // whose letters need not add up (tabs and other controls, scripts shaped in context,
        // surrogates).
        struct Bounds {
            qreal line = 0;
            qreal word = 0;
        };
        Bounds bounds(const QString& text) const;

        QFont font;
        QFontMetricsF metrics;
        mutable QHash<QString, qreal> widths;
        mutable std::vector<qreal> letters;  // by UTF-16 code, negative until measured
    };

private:
    enum Scope { ColumnsOnly, Pages };
    DocumentPages(const PrintableDocument& printable, const QPaintDevice* device, Scope scope);

    // A row of the table on a page: all of it, or lines [from, to) of a row taller than a page.
    struct Slice {
        int row = 0;
        int from = 0;
        int to = 0;
    };
    struct Page {
        bool heading = false;     // the identity, title and period lines open the page
        bool table_head = false;  // the header row, then the slices
        qreal table_top = 0;
        std::vector<Slice> slices;
    };
    struct Block {  // a paragraph above or below the table
        QString text;
        QFont font;
        QColor colour;
        qreal margin_top = 0;
        qreal margin_bottom = 0;
        qreal height = 0;
        int page = -1;  // none until the rows above it are laid out
        qreal top = 0;  // from the top of the body
    };

    static QStringList words_of(const QString& line, bool whole);
    static QStringList wrapped_lines(const QString& text, const Face& face, qreal width,
                                     bool whole);
    static qreal longest_word(const QString& text, const Face& face, bool whole);
    // widest_rows: rows to measure first; when empty, given the rows found widest (for each
    // column its widest line's row and its widest piece's row).
    void measure_needs(std::vector<qreal>& natural, std::vector<qreal>& least,
                       std::vector<qreal>& head_least, std::vector<int>& widest_rows) const;
    void set_type(qreal points);
    void measure_columns();
    // The header row's lines: its words break at blanks.
    int head_lines() const;
    int text_lines(const QString& text, const Face& face, qreal width, bool whole = false) const;
    qreal row_height(int lines) const;
    // Draws lines [from, to) of the wrapped text, the first of them at the top of at.
    void draw_text(QPainter& painter, const QString& text, const Face& face, QPointF at,
                   qreal width, bool whole, int from = 0,
                   int to = std::numeric_limits<int>::max()) const;
    void draw_block(QPainter& painter, const Block& block) const;
    // The first page, with the header row and the first row when they fit below the heading.
    void begin_pages();
    // Puts the next row on the pages; after the last one, the closing lines.
    void place_next_row();
    void place_closing();
    int lines_of_row(int row);

    PrintableDocument printable_;
    const QPaintDevice* device_;
    qreal px_ = 1;  // one CSS pixel in device pixels
    qreal points_ = 10;  // the type size of the table
    qreal margin_ = 0;
    qreal body_width_ = 0;
    qreal body_height_ = 0;
    qreal padding_ = 0;
    qreal border_ = 0;
    Face cell_;
    Face head_;
    std::vector<bool> whole_;    // per column: its texts break only between list items
    std::vector<qreal> widths_;  // outer width of each column, padding included, borders not
    std::vector<int> row_lines_;
    // The lines of each body cell that wraps, by row × columns + column, as laid out.
    QHash<qint64, QStringList> wrapped_cells_;
    qreal head_height_ = 0;
    std::vector<Block> heading_;  // above the table, on the first page
    qreal heading_height_ = 0;    // down to the table
    std::vector<Block> closing_;  // the no-data line when there are no rows, then the total
    std::vector<Page> pages_;
    // Where the layout stands: the next row to place and the height used on the last page.
    int next_row_ = 0;
    qreal y_ = 0;
    bool complete_ = false;
};

// Draws every page onto a printer or PDF writer, a new page between them. False when the
// painter could not start on the device (no file, no printer).
bool print_document_pages(const PrintableDocument& printable, QPagedPaintDevice* device);
