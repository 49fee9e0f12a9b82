/*
 * Writes a document as a one-sheet Excel workbook through libxlsxwriter. The library is reached
 * through a function table filled once, either bound directly or loaded from a separately opened
 * library; the table is null when loading fails. write_document_xlsx builds the workbook in a
 * temporary directory: a Sheet writes the lines above the table, then table() sizes the columns
 * and writes the header row, the typed cells and a totals row. Closing the workbook writes the
 * draft file, whose bytes are then saved to the target path. Every failure surfaces as
 * DocumentWriteError.
 */
#include "documents/core/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/file_system.h"
#include "app/platform.h"
#include "documents/core/column_kinds.h"
#include "documents/core/document_outputs.h"

namespace {

// The library's functions, called through this table: where the build asks for it
// (KRONLIST_XLSXWRITER_LIBRARY, the file to open) the library is opened in a scope of its own,
// so that its minizip calls do not land in QuaZip's functions of the same names.
#define XLSX_FUNCTIONS(F)                                                                        \
    F(workbook_new_opt)                                                                          \
    F(workbook_add_worksheet)                                                                    \
    F(workbook_add_format)                                                                       \
    F(workbook_close)                                                                            \
    F(format_set_bold)                                                                           \
    F(format_set_text_wrap)                                                                      \
    F(format_set_align)                                                                          \
    F(format_set_font_color)                                                                     \
    F(format_set_num_format)                                                                     \
    F(worksheet_write_string)                                                                    \
    F(worksheet_write_number)                                                                    \
    F(worksheet_write_datetime)                                                                  \
    F(worksheet_freeze_panes)                                                                    \
    F(worksheet_autofilter)                                                                      \
    F(worksheet_set_column)

// One pointer per name in XLSX_FUNCTIONS, typed from the library's own declaration, so calls
// through the table are type-checked like direct calls.
struct XlsxApi {
#define XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    XLSX_FUNCTIONS(XLSX_MEMBER)
#undef XLSX_MEMBER
};

// Null when the library cannot be opened.
const XlsxApi* xlsx_api() {
    // Built once, on the first call, as a function-local static; a failed load is kept as well, so
    // later calls return null without trying again.
    static const std::optional<XlsxApi> api = []() -> std::optional<XlsxApi> {
        XlsxApi a;
#ifdef KRONLIST_XLSXWRITER_LIBRARY
        void* library = platform::open_own_scope_library(KRONLIST_XLSXWRITER_LIBRARY);
// The first function that cannot be found makes the lambda return nullopt, so the table is either
// complete or absent.
#define XLSX_LOAD(name)                                                                  \
    a.name = reinterpret_cast<decltype(a.name)>(platform::library_function(library, #name)); \
    if (!a.name) return std::nullopt;
#else
// Without the build setting the table points straight at the linked functions, and loading cannot
// fail.
#define XLSX_LOAD(name) a.name = &::name;
#endif
        XLSX_FUNCTIONS(XLSX_LOAD)
#undef XLSX_LOAD
        return a;
    }();
    return api ? &*api : nullptr;
}

// Dereferences the table without a check, so it may only be called after xlsx_api() has returned
// non-null, as write_document_xlsx ensures before any Sheet exists.
const XlsxApi& xl() {
    return *xlsx_api();
}

// Written bold in column 0 under the header row when the document has no rows.
const QString NO_DATA = QStringLiteral("За выбранный период данных нет");
// Excel holds at most this many characters in a cell; a longer text is cut there.
constexpr qsizetype CELL_LIMIT = 32767;
// Column widths in characters: room for the filter arrow, and a cap past which long notes wrap.
constexpr int WIDTH_EXTRA = 3;
constexpr int WIDTH_CAP = 60;

// Lets a unique_ptr close the workbook when an exception leaves the build early. On the normal
// path the guard is released and the close is called directly, so its error can be reported.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const {
        if (workbook) xl().workbook_close(workbook);
    }
};

// Used both for line lengths in column widths and to decide whether a text cell gets the wrapping
// format.
bool is_line_break(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) ||
           c == QChar(0x85) || c == u'\v' || c == u'\f';
}

// Characters a cell shows on its longest line.
int longest_line(const QString& text) {
    int longest = 0;
    int current = 0;
    for (const QChar c : text) {
        if (is_line_break(c)) {
            current = 0;
            continue;
        }
        // A low surrogate adds nothing, so a pair counts as one character. For "ab\r\ncde" the
        // count reaches 2, resets at CR and at LF, then reaches 3, giving 3.
        if (!c.isLowSurrogate()) longest = std::max(longest, ++current);
    }
    return longest;
}

// XML 1.0 keeps tab, LF and CR of the control characters; the rest cannot be written at all
// and are left out, as the Word file leaves them out. A lone surrogate is no character either.
QByteArray cell_bytes(const QString& text) {
    QString kept;
    kept.reserve(std::min(text.size(), CELL_LIMIT));
    // The limit is checked on the kept text, so removed characters do not count toward the 32767.
    for (qsizetype i = 0; i < text.size() && kept.size() < CELL_LIMIT; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            // A pair goes in only when both halves fit. With one unit of room left the pair is
            // dropped whole rather than split.
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate() &&
                kept.size() + 2 <= CELL_LIMIT) {
                kept += c;
                kept += text[++i];
            }
            continue;
        }
        if (c.isLowSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
        kept += c;
    }
    return kept.toUtf8();
}

// The three file errors all read as a temporary-file failure, because the library writes the draft
// and its own temporary files into the scratch directory. LXW_NO_ERROR gives an empty text.
QString lxw_reason(lxw_error error) {
    switch (error) {
        case LXW_NO_ERROR:
            return QString();
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("Недостаточно памяти.");
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return QStringLiteral("Не удалось создать временный файл.");
        default:
            return QStringLiteral("Книга Excel не построена.");
    }
}

// The totals line "Доходы: X · Расходы: Y · Разница: Z" as amounts under the columns that
// hold them in the rows.
struct TotalCell {
    int column = -1;
    double value = 0;
};

// Splits the totals line on " · ". A part is used only when it has ": " and an amount
// money_text_kopecks can read, and only when its label's paired header is one of the columns. Its
// kopecks are divided by 100 to give roubles. Cells come out in the order of the text.
std::vector<TotalCell> total_cells(const BuiltDocument& document) {
    // Pairs each label in the totals line with the header of the column its amount goes under.
    static const QList<std::pair<QString, QString>> PLACES = {
        {QStringLiteral("Доходы"), QStringLiteral("Доход")},
        {QStringLiteral("Расходы"), QStringLiteral("Расход")},
        {QStringLiteral("Разница"), QStringLiteral("Итог")},
    };
    std::vector<TotalCell> out;
    for (const QString& part : document.total.split(QStringLiteral(" · "))) {
        const qsizetype colon = part.indexOf(QStringLiteral(": "));
        if (colon < 0) continue;
        const QString name = part.left(colon);
        const std::optional<long long> kopecks = money_text_kopecks(part.mid(colon + 2));
        if (!kopecks) continue;
        for (const auto& [label, header] : PLACES)
            if (name == label && document.headers.contains(header))
                out.push_back({static_cast<int>(document.headers.indexOf(header)),
                               static_cast<double>(*kopecks) / 100.0});
    }
    return out;
}

// Writes one worksheet. row_ holds the next free row: the caller writes the lines above with
// line() and skip(), then calls table() once. The sheet and formats belong to the workbook; the
// Sheet only holds pointers and frees none of them.
class Sheet {
public:
    Sheet(lxw_workbook* workbook, const BuiltDocument& document)
        : workbook_(workbook), document_(document) {
        // The sheet may come back null, which ok() reports. The formats below belong to the
        // workbook and are created either way.
        sheet_ = xl().workbook_add_worksheet(workbook,
                                        xlsx_sheet_name(document.title).toUtf8().constData());
        bold_ = xl().workbook_add_format(workbook);
        xl().format_set_bold(bold_);
        head_ = xl().workbook_add_format(workbook);
        xl().format_set_bold(head_);
        xl().format_set_text_wrap(head_);
        xl().format_set_align(head_, LXW_ALIGN_VERTICAL_TOP);
        muted_ = xl().workbook_add_format(workbook);
        xl().format_set_font_color(muted_, 0x56655D);
        wrap_ = xl().workbook_add_format(workbook);
        xl().format_set_text_wrap(wrap_);
        xl().format_set_align(wrap_, LXW_ALIGN_VERTICAL_TOP);
        // Dates are written as day.month.year. Amounts get a thousands separator and the rouble
        // sign, either whole or with kopecks. Counts are integers, and shares are percentages.
        date_ = number_format("dd.mm.yyyy");
        roubles_ = number_format("#,##0 \"₽\"");
        kopecks_ = number_format("#,##0.00 \"₽\"");
        count_ = number_format("0");
        share_ = number_format("0%");
        // kinds_ lines up with the headers by index; write_cell looks up a cell's kind by its
        // column.
        for (const QString& header : document.headers) kinds_.push_back(column_kind(header));
        const int columns = static_cast<int>(document.headers.size());
        money_kopecks_.assign(columns, false);
        widths_.assign(columns, 0);
    }

    bool ok() const { return sheet_ != nullptr; }

    // Writes to column 0 and advances even when the text is empty, so an empty text leaves a blank
    // row.
    void line(const QString& text, lxw_format* format) {
        if (!text.isEmpty()) write_text(row_, 0, text, format);
        ++row_;
    }
    void skip() { ++row_; }

    void table() {
        const BuiltDocument& d = document_;
        const int columns = static_cast<int>(d.headers.size());
        // Widths and the kopeck format per column come from every text first.
        for (int c = 0; c < columns; ++c) {
            widths_[c] = longest_line(d.headers[c]);
            for (const QStringList& row : d.rows) {
                if (c >= row.size()) continue;
                widths_[c] = std::max(widths_[c], longest_line(row[c]));
                // One amount with kopecks switches the whole column, and its total, to the
                // two-decimal format.
                if (kinds_[c] == ColumnKind::Money && money_text_has_kopecks(row[c]))
                    money_kopecks_[c] = true;
            }
            // The width in characters is the longest line capped at 60, plus 3. A longest line of
            // 75 gives 63, and one of 10 gives 13. Rows shorter than the header skip their missing
            // columns.
            xl().worksheet_set_column(sheet_, c, c, std::min(widths_[c], WIDTH_CAP) + WIDTH_EXTRA,
                                 nullptr);
        }
        // Kept for the autofilter, which spans from the header row to the last data row.
        const lxw_row_t head = row_;
        for (int c = 0; c < columns; ++c) write_text(row_, c, d.headers[c], head_);
        ++row_;
        // Freezes every row above the first data row, so the lines above and the header row stay
        // in view while scrolling.
        xl().worksheet_freeze_panes(sheet_, row_, 0);
        if (d.rows.isEmpty()) {
            line(NO_DATA, bold_);
        } else {
            for (const QStringList& row : d.rows) {
                // Cells beyond the header count are dropped. An empty cell is left unwritten.
                for (int c = 0; c < columns && c < row.size(); ++c) write_cell(row_, c, row[c]);
                ++row_;
            }
            // After the loop, row_ is one past the last data row, hence row_ - 1.
            xl().worksheet_autofilter(sheet_, head, 0, row_ - 1, columns - 1);
        }
        if (!d.total.isEmpty()) {
            // Leaves one empty row between the table and the totals.
            ++row_;
            const std::vector<TotalCell> totals = total_cells(d);
            // When no part of the totals line can be placed under a column, the whole line is
            // written as bold text instead.
            if (totals.empty()) {
                line(d.total, bold_);
                return;
            }
            // Итого goes in the leftmost column that holds no total. With totals in columns 0 and
            // 1 it lands in column 2; when every column holds a total it is not written.
            int label = 0;
            while (std::any_of(totals.begin(), totals.end(),
                               [label](const TotalCell& t) { return t.column == label; }))
                ++label;
            if (label < columns) write_text(row_, label, QStringLiteral("Итого"), bold_);
            for (const TotalCell& t : totals)
                xl().worksheet_write_number(sheet_, row_, t.column, t.value,
                                       money_kopecks_[t.column] ? kopecks_bold() : roubles_bold());
            ++row_;
        }
    }

private:
    // Every number format is top-aligned, like the header and wrapped text cells.
    lxw_format* number_format(const char* code, bool bold = false) {
        lxw_format* format = xl().workbook_add_format(workbook_);
        xl().format_set_num_format(format, code);
        xl().format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        if (bold) xl().format_set_bold(format);
        return format;
    }
    // Created on first use, so a workbook without placed totals carries no bold number formats.
    lxw_format* kopecks_bold() {
        if (!kopecks_bold_) kopecks_bold_ = number_format("#,##0.00 \"₽\"", true);
        return kopecks_bold_;
    }
    lxw_format* roubles_bold() {
        if (!roubles_bold_) roubles_bold_ = number_format("#,##0 \"₽\"", true);
        return roubles_bold_;
    }

    // An explicit format wins. Otherwise a text with a line break gets the wrapping format so its
    // lines show, and any other text gets none. The text passes through cell_bytes, so it is
    // filtered and cut to the cell limit.
    void write_text(lxw_row_t row, int column, const QString& text, lxw_format* format) {
        if (text.isEmpty()) return;
        const bool breaks = std::any_of(text.begin(), text.end(), is_line_break);
        xl().worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(column),
                               cell_bytes(text).constData(),
                               format ? format : (breaks ? wrap_ : nullptr));
    }

    // Tries to write a typed value for the column's kind and falls back to the text as it stands
    // when the text does not parse. Count and Share are told apart by a trailing %. A parsed share
    // of 45 is written as 0.45, which the 0% format shows as 45%.
    void write_cell(lxw_row_t row, int column, const QString& text) {
        if (text.isEmpty()) return;
        const auto col = static_cast<lxw_col_t>(column);
        switch (kinds_[column]) {
            case ColumnKind::Money:
                if (const std::optional<long long> kopecks = money_text_kopecks(text)) {
                    xl().worksheet_write_number(sheet_, row, col, static_cast<double>(*kopecks) / 100.0,
                                           money_kopecks_[column] ? kopecks_ : roubles_);
                    return;
                }
                break;
            case ColumnKind::Date:
                if (const QDate day = date_text_date(text); day.isValid()) {
                    // The day is written as midnight, in the date format.
                    lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
                    xl().worksheet_write_datetime(sheet_, row, col, &when, date_);
                    return;
                }
                break;
            case ColumnKind::Count:
                if (const std::optional<long long> n = number_text_value(text);
                    n && !text.endsWith(u'%')) {
                    xl().worksheet_write_number(sheet_, row, col, static_cast<double>(*n), count_);
                    return;
                }
                break;
            case ColumnKind::Share:
                if (const std::optional<long long> n = number_text_value(text);
                    n && text.endsWith(u'%')) {
                    xl().worksheet_write_number(sheet_, row, col, static_cast<double>(*n) / 100.0,
                                           share_);
                    return;
                }
                break;
            default:
                break;
        }
        write_text(row, column, text, nullptr);
    }

    lxw_workbook* workbook_;
    // Held by reference, so the document must outlive the Sheet, as it does inside
    // write_document_xlsx.
    const BuiltDocument& document_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* head_ = nullptr;
    lxw_format* muted_ = nullptr;
    lxw_format* wrap_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* roubles_ = nullptr;
    lxw_format* kopecks_ = nullptr;
    lxw_format* roubles_bold_ = nullptr;
    lxw_format* kopecks_bold_ = nullptr;
    lxw_format* count_ = nullptr;
    lxw_format* share_ = nullptr;
    std::vector<ColumnKind> kinds_;
    std::vector<bool> money_kopecks_;
    std::vector<int> widths_;
    // Zero-based; shared by line(), skip() and table().
    lxw_row_t row_ = 0;

public:
    lxw_format* muted() const { return muted_; }
    lxw_format* bold() const { return bold_; }
};

}  // namespace

// Removes control characters and the characters [ ] : * ? / \, trims blanks and strips leading
// apostrophes. It then keeps at most 31 characters and strips trailing apostrophes and blanks. An
// empty result becomes Лист1. For example, "Отчёт: [март]" gives "Отчёт март".
QString xlsx_sheet_name(const QString& title) {
    QString name;
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || QStringLiteral("[]:*?/\\").contains(c)) continue;
        name += c;
    }
    name = name.trimmed();
    while (name.startsWith(u'\'')) name.remove(0, 1);
    // 31 characters, a pair of surrogates counted as one and never split.
    QString cut;
    int characters = 0;
    // The counter rises once per loop while a pair is appended in one step, so 31 counts
    // characters, not UTF-16 units.
    for (qsizetype i = 0; i < name.size() && characters < 31; ++i, ++characters) {
        cut += name[i];
        if (name[i].isHighSurrogate() && i + 1 < name.size()) cut += name[++i];
    }
    while (cut.endsWith(u'\'') || cut.endsWith(u' ')) cut.chop(1);
    return cut.isEmpty() ? QStringLiteral("Лист1") : cut;
}

// Checks the library, builds the workbook in a temporary directory and closes it, which writes the
// draft. Only then are the draft's bytes handed to save_bytes, so nothing is written to path
// before the workbook is complete. The scratch directory goes away with the QTemporaryDir.
void write_document_xlsx(const PrintableDocument& printable, const QString& path) {
    if (!xlsx_api())
        throw DocumentWriteError(document_write_failure(
            path, QStringLiteral("Не найдена библиотека libxlsxwriter для книг Excel.")));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw DocumentWriteError(
            document_write_failure(path, QStringLiteral("Не удалось создать временный файл.")));
    const QString draft = scratch.filePath(QStringLiteral("book.xlsx"));
    const QByteArray draft_name = QDir::toNativeSeparators(draft).toUtf8();
    const QByteArray scratch_name = QDir::toNativeSeparators(scratch.path()).toUtf8();
    lxw_workbook_options options{};
    // The library's own temporary files also go into the scratch directory. The byte arrays behind
    // both names stay alive as locals until the workbook is closed.
    options.tmpdir = const_cast<char*>(scratch_name.constData());
    lxw_workbook* workbook = xl().workbook_new_opt(draft_name.constData(), &options);
    if (!workbook)
        throw DocumentWriteError(
            document_write_failure(path, QStringLiteral("Не удалось создать временный файл.")));
    {
        // Closes the workbook if the sheet check or table() throws.
        std::unique_ptr<lxw_workbook, WorkbookCloser> guard(workbook);
        Sheet sheet(workbook, printable.document);
        if (!sheet.ok())
            throw DocumentWriteError(
                document_write_failure(path, QStringLiteral("Книга Excel не построена.")));
        const PrintableDocument& p = printable;
        // Records whether any line went above the table, so the blank row before the table appears
        // only then.
        bool above = false;
        for (const auto& [text, format] :
             {std::pair{p.identity.title, sheet.bold()}, std::pair{p.identity.subtitle, sheet.muted()},
              std::pair{p.document.title, sheet.bold()}}) {
            if (text.isEmpty()) continue;
            sheet.line(text, format);
            above = true;
        }
        if (!p.period_text.isEmpty()) {
            sheet.line(QStringLiteral("Период: ") + p.period_text, sheet.muted());
            above = true;
        }
        if (!p.made_on.isEmpty()) {
            sheet.line(QStringLiteral("Дата формирования: ") + p.made_on, sheet.muted());
            above = true;
        }
        if (above) sheet.skip();
        sheet.table();
        // Released before the explicit close, so the workbook is not closed twice and the close's
        // error can be reported.
        guard.release();
        if (const lxw_error error = xl().workbook_close(workbook); error != LXW_NO_ERROR)
            throw DocumentWriteError(document_write_failure(path, lxw_reason(error)));
    }
    QFile file(draft);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentWriteError(
            document_write_failure(path, QStringLiteral("Книга Excel не построена.")));
    if (const std::optional<QString> reason = save_bytes(path, file.readAll()))
        throw DocumentWriteError(document_write_failure(path, *reason));
}

// Case-insensitive, on the last suffix only: "a.CSV" matches, "a.csv.bak" does not.
bool is_csv_name(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

// A name already ending in .xlsx, in any case, is kept. Otherwise .xlsx is appended without
// replacing another extension, and a trailing dot is reused: "book." gives "book.xlsx", and
// "book.csv" gives "book.csv.xlsx".
QString xlsx_file_name(const QString& chosen) {
    if (QFileInfo(chosen).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen.endsWith(QLatin1Char('.')) ? chosen + QLatin1String("xlsx")
                                             : chosen + QLatin1String(".xlsx");
}
