/*
 * Builds the document builder: three rows of filters, a panel of checkable, draggable column
 * titles, a read-only preview, and buttons for print, PDF, Excel and Word. Every output starts
 * from choice(), which reads all widgets into a DocumentChoice; printable_document turns that into
 * a PrintableDocument, and document_html turns it into markup. The preview builds over source_,
 * which keeps what earlier builds read, while printable() builds over storage_. The preview first
 * lays out PREVIEW_ROWS rows. show_more_preview_rows then appends the next batch of
 * preview_document_'s rows into the laid-out table whenever the scroll bar reaches its end or the
 * pane is not yet filled.
 */
#include "ui/dialogs/print_export_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/clock.h"
#include "app/log.h"
#include "documents/core/catalogue.h"
#include "documents/core/column_order.h"
#include "documents/core/document_html.h"
#include "documents/core/document_outputs.h"
#include "editors/date_edit.h"
#include "editors/fit_window.h"
#include "editors/no_wheel.h"
#include "storage/storage.h"
#include "ui/dialogs/document_files.h"
#include "ui/dialogs/report_print_preview_dialog.h"
#include "ui/kit/page_action.h"

namespace {

// Holds "1" when the dialog was closed maximized and "0" otherwise; done writes it and the
// constructor reads it.
const QString MAXIMIZED_KEY = QStringLiteral("print_export_maximized");
// A pause in typing longer than the gap between two keystrokes.
constexpr int PREVIEW_DELAY_MS = 150;

// On top of the application's style: form controls of one comfortable height.
const QString DIALOG_STYLE = QStringLiteral(
    "QLineEdit, QComboBox, QDateEdit { min-height: 34px; max-height: 40px; padding: 5px 10px; }\n"
    "QCheckBox { min-height: 34px; }\n"
    "QPushButton { min-height: 34px; max-height: 40px; padding: 6px 14px; }\n");

// The minimum contents length and its size policy keep a box from growing to its longest item;
// fix_input then pins the final width.
NoWheelComboBox* choice_box(const QStringList& items) {
    auto* box = new NoWheelComboBox;
    box->addItems(items);
    box->setMinimumContentsLength(6);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// The size policy is Fixed and both dimensions are set, so the surrounding row layout never
// stretches or squeezes the input.
void fix_input(QWidget* input, int width) {
    input->setMinimumWidth(72);
    input->setFixedHeight(40);
    input->setFixedWidth(width);
    input->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A label and its input in a box of fixed width, so the rows line up from one opening to the next.
QWidget* labelled(const QString& text, QWidget* input, int width) {
    auto* group = new QWidget;
    group->setFixedWidth(width);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new QLabel(text);
    // The label keeps at least its natural width, so inside the fixed-width group it is never
    // clipped; the input takes what remains.
    label->setMinimumWidth(label->sizeHint().width());
    row->addWidget(label);
    row->addWidget(input);
    return group;
}

QHBoxLayout* filter_row(const QList<QWidget*>& widgets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    for (QWidget* widget : widgets) row->addWidget(widget);
    row->addStretch(1);
    return row;
}

// The caller gets the frame back and, through inner, the layout to add content to under the
// heading. The object names let a style sheet select the frame and its title.
QFrame* panel(const QString& heading, QVBoxLayout*& inner) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("panel"));
    inner = new QVBoxLayout(frame);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);
    auto* title = new QLabel(heading);
    title->setObjectName(QStringLiteral("sectionTitle"));
    inner->addWidget(title);
    return frame;
}

// An empty tip leaves the tooltip unset; the print button is made this way.
QPushButton* tool_button(const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    if (!tip.isEmpty()) button->setToolTip(tip);
    return button;
}

}  // namespace

PrintExportDialog::PrintExportDialog(QWidget* parent, Storage& storage, const QDate& start,
                                     const QDate& end)
    : QDialog(parent), storage_(storage), source_(storage) {
    setWindowTitle(QStringLiteral("Печать и выгрузка"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setStyleSheet(DIALOG_STYLE);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(8);

    doc_type = choice_box(document_names());
    period = choice_box(DOCUMENT_PERIODS);
    // The preset is set before the period signal is connected further down, so it does not run
    // apply_period, and the start and end dates passed in stay as they are.
    period->setCurrentText(PERIOD_CUSTOM);
    start_date = new DateEdit(false);
    end_date = new DateEdit(false);
    start_date->setDate(start);
    end_date->setDate(end);
    town = new QLineEdit;
    town->setPlaceholderText(QStringLiteral("Населенный пункт"));
    status = choice_box(DOCUMENT_STATUSES);
    work_type = choice_box(work_type_choices(storage_));
    client_filter = new QLineEdit;
    client_filter->setPlaceholderText(QStringLiteral("Клиент"));
    client_kind = choice_box(CLIENT_KINDS);
    operation_kind = choice_box(OPERATION_KINDS);
    // These are the inputs' own widths; the widths given to labelled below are wider, leaving room
    // for each label and the 8-pixel spacing.
    for (auto [input, width] :
         std::initializer_list<std::pair<QWidget*, int>>{{doc_type, 230},
                                                         {period, 230},
                                                         {start_date, 140},
                                                         {end_date, 140},
                                                         {town, 190},
                                                         {status, 190},
                                                         {work_type, 190},
                                                         {client_filter, 190},
                                                         {client_kind, 210},
                                                         {operation_kind, 210}})
        fix_input(input, width);
    only_not_called = new QCheckBox(QStringLiteral("Не звонили"));
    only_not_called->setToolTip(QStringLiteral("Только кому ещё не звонили"));
    only_due = new QCheckBox(QStringLiteral("Срок наступил"));
    only_due->setToolTip(QStringLiteral("Только с наступившим сроком"));
    // 40 matches the fixed height of the inputs on the same rows.
    only_not_called->setFixedHeight(40);
    only_due->setFixedHeight(40);

    layout->addLayout(filter_row({labelled(QStringLiteral("Документ"), doc_type, 330),
                                  labelled(QStringLiteral("Период"), period, 300),
                                  labelled(QStringLiteral("С"), start_date, 175),
                                  labelled(QStringLiteral("По"), end_date, 185)}));
    layout->addLayout(filter_row({labelled(QStringLiteral("Город"), town, 255),
                                  labelled(QStringLiteral("Статус"), status, 260),
                                  labelled(QStringLiteral("Вид работы"), work_type, 300),
                                  labelled(QStringLiteral("Клиент"), client_filter, 255)}));
    layout->addLayout(filter_row({only_not_called, only_due, client_kind, operation_kind}));
    // The dates' width is known once they sit under the window's style: a whole date, in the
    // font and padding it gets there, however wide the screen's scaling makes it.
    for (DateEdit* field : {start_date, end_date}) {
        // minimumWidth is the fixed width set above, for example 140. If the date under the
        // dialog's style needs 162, missing is 22: the field becomes 162 wide and its labelled
        // group grows from 175 to 197.
        const int missing = field->minimumSizeHint().width() - field->minimumWidth();
        if (missing <= 0) continue;
        field->setFixedWidth(field->minimumWidth() + missing);
        // The parent is the labelled group, because adding the field to the group's layout
        // reparented it there.
        QWidget* group = field->parentWidget();
        group->setFixedWidth(group->minimumWidth() + missing);
    }

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    QVBoxLayout* column_box = nullptr;
    QFrame* column_panel = panel(QStringLiteral("Колонки"), column_box);
    column_panel->setMinimumWidth(180);
    column_panel->setMaximumWidth(300);
    column_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    columns = new QListWidget;
    // Dragging reorders the items in place; list_items reads the new order straight from the list.
    columns->setDragDropMode(QAbstractItemView::InternalMove);
    columns->setDefaultDropAction(Qt::MoveAction);
    columns->setMinimumHeight(120);
    column_box->addWidget(columns, 1);
    auto* all_none = new QHBoxLayout;
    all_button = tool_button(QStringLiteral("Все"), QStringLiteral("Выбрать все колонки"));
    none_button = tool_button(QStringLiteral("Снять"), QStringLiteral("Снять все колонки"));
    all_none->addWidget(all_button, 1);
    all_none->addWidget(none_button, 1);
    column_box->addLayout(all_none);
    // Stretch 1 against the preview's 4 gives the preview four parts of any spare width for each
    // part the column panel gets, within the panel's 180 to 300 limits.
    body->addWidget(column_panel, 1);

    QVBoxLayout* preview_box = nullptr;
    QFrame* preview_panel = panel(QStringLiteral("Предварительный просмотр"), preview_box);
    preview_panel->setMinimumWidth(0);
    preview_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    preview = new QTextBrowser;
    preview->setReadOnly(true);
    preview->setOpenLinks(false);
    preview->setMinimumHeight(160);
    // Rows added to the document are not steps to undo.
    preview->setUndoRedoEnabled(false);
    // Words break between each other only, as on paper: a narrow pane scrolls sideways rather
    // than cut "Населенный" inside the word.
    preview->setWordWrapMode(QTextOption::WordWrap);
    // A scroll bar that appears once the table is taller than the pane would narrow it and lay
    // the whole table out a second time.
    preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Queued: the scroll bar moves while the document is being laid out, which is no time to
    // change it.
    QScrollBar* preview_bar = preview->verticalScrollBar();
    connect(
        preview_bar, &QScrollBar::valueChanged, this, [this] { follow_preview_scroll(); },
        Qt::QueuedConnection);
    connect(
        preview_bar, &QScrollBar::rangeChanged, this, [this] { follow_preview_scroll(); },
        Qt::QueuedConnection);
    // A resize of the visible area can leave room for more rows, so eventFilter reacts to it.
    preview->viewport()->installEventFilter(this);
    preview_box->addWidget(preview, 1);
    body->addWidget(preview_panel, 4);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    back_button = tool_button(QStringLiteral("Назад"), QStringLiteral("Назад к настройкам"));
    print_button = tool_button(QStringLiteral("Печать"), QString());
    pdf_button = tool_button(QStringLiteral("PDF"), QStringLiteral("Экспорт в PDF"));
    excel_button = tool_button(QStringLiteral("Excel"),
                               QStringLiteral("Экспорт в Excel (книга .xlsx или CSV)"));
    word_button = tool_button(QStringLiteral("Word"), QStringLiteral("Экспорт в Word"));
    refresh_button = tool_button(QStringLiteral("Обновить"),
                                 QStringLiteral("Обновить предварительный просмотр"));
    refresh_button->setObjectName(QStringLiteral("primary"));
    for (QPushButton* button :
         {back_button, print_button, pdf_button, excel_button, word_button, refresh_button}) {
        button->setFixedHeight(40);
        // Without this, Enter pressed in a filter field could trigger a focused button as the
        // dialog's default.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // A new document needs its own column list; load_columns rebuilds the preview at once rather
    // than through the timer.
    connect(doc_type, &QComboBox::currentTextChanged, this, [this] {
        run_page_action(this, QStringLiteral("Document columns"), [this] { load_columns(); });
    });
    connect(period, &QComboBox::currentTextChanged, this, [this] {
        run_page_action(this, QStringLiteral("Document period"), [this] { apply_period(); });
    });
    // start() restarts a running single-shot timer, so it fires 150 ms after the last change. For
    // example, keystrokes at 0, 100 and 200 ms lead to one rebuild at 350 ms.
    preview_timer = new QTimer(this);
    preview_timer->setSingleShot(true);
    preview_timer->setInterval(PREVIEW_DELAY_MS);
    connect(preview_timer, &QTimer::timeout, this, [this] { rebuild(); });
    for (DateEdit* field : {start_date, end_date})
        connect(field, &QDateEdit::dateChanged, this, [this] { schedule_preview(); });
    for (NoWheelComboBox* box : {status, work_type, client_kind, operation_kind})
        connect(box, &QComboBox::currentTextChanged, this, [this] { schedule_preview(); });
    for (QLineEdit* field : {town, client_filter})
        connect(field, &QLineEdit::textChanged, this, [this] { schedule_preview(); });
    for (QCheckBox* box : {only_not_called, only_due})
        connect(box, &QCheckBox::toggled, this, [this] { schedule_preview(); });
    connect(all_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Document columns"),
                        [this] { set_all_columns(true); });
    });
    connect(none_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Document columns"),
                        [this] { set_all_columns(false); });
    });
    // Rejecting still passes through done, so the maximized state is stored here too.
    connect(back_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(print_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Document print"), [this] { print_document(); });
    });
    connect(pdf_button, &QPushButton::clicked, this, [this] { save_pdf(); });
    connect(excel_button, &QPushButton::clicked, this, [this] { save_csv(); });
    connect(word_button, &QPushButton::clicked, this, [this] { save_word(); });
    // The cached reads are dropped first, so this rebuild reads the database again.
    connect(refresh_button, &QPushButton::clicked, this, [this] {
        forget_reads();
        rebuild();
    });

    run_page_action(this, QStringLiteral("Document columns"), [this] { load_columns(); });
    rebuild();

    bool maximized = false;
    // If the setting cannot be read, the failure is logged and the dialog opens at its fitted
    // size.
    try {
        maximized = storage_.setting(MAXIMIZED_KEY) == QStringLiteral("1");
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Builder maximized state not read: error=") +
                       QString::fromUtf8(e.what()));
    }
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        fit_window_to_screen(this, 1280, 760, 1080, 520, 80, 0.88);
}

void PrintExportDialog::load_columns() {
    {
        // Filling the list is not a move of the user's: nothing is stored or built per item.
        const QSignalBlocker block(columns);
        // clear() deletes the old items, so nothing that points at them survives a change of
        // document.
        columns->clear();
        for (const ColumnItem& column : column_items(storage_, doc_type->currentText())) {
            auto* item = new QListWidgetItem(column.title);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           Qt::ItemIsDragEnabled);
            item->setCheckState(column.checked ? Qt::Checked : Qt::Unchecked);
            columns->addItem(item);
        }
    }
    // This runs after the blocker's scope has ended, so the preview is built once from the
    // complete list.
    refresh_preview();
}

namespace {
// Gives each item's title and checked state in current row order, including the order set by any
// drag.
QList<ColumnItem> list_items(const QListWidget* list) {
    QList<ColumnItem> items;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        items.append({item->text(), item->checkState() == Qt::Checked});
    }
    return items;
}
}  // namespace

// Every title is stored, checked or not, so an unchecked column keeps its place for the next
// opening.
void PrintExportDialog::save_columns() {
    QStringList titles;
    for (const ColumnItem& item : list_items(columns)) titles << item.title;
    store_column_order(storage_, doc_type->currentText(), titles);
}

QStringList PrintExportDialog::selected_columns() {
    return chosen_columns(storage_, doc_type->currentText(), list_items(columns));
}

// Every item changes first; the order is then stored once and the preview rebuilt once, not once
// per item.
void PrintExportDialog::set_all_columns(bool checked) {
    for (int row = 0; row < columns->count(); ++row)
        columns->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    save_columns();
    refresh_preview();
}

void PrintExportDialog::apply_period() {
    // When the preset gives no dates, the date fields keep their values and the preview is still
    // rebuilt.
    if (const auto dates = document_period(period->currentText(), clock_::today())) {
        // Both dates move together; the preview is rebuilt once for the pair.
        const QSignalBlocker block_start(start_date);
        const QSignalBlocker block_end(end_date);
        start_date->setDate(dates->start);
        end_date->setDate(dates->end);
    }
    refresh_preview();
}

ReportIdentity PrintExportDialog::report_identity() const {
    return ::report_identity(storage_);
}

// Reads every filter and the columns at the moment of the call; the dates are taken as ISO text.
DocumentChoice PrintExportDialog::choice() {
    DocumentChoice chosen;
    chosen.document = doc_type->currentText();
    chosen.start = start_date->iso();
    chosen.end = end_date->iso();
    chosen.town = town->text();
    chosen.status = status->currentText();
    chosen.work_type = work_type->currentText();
    chosen.client_filter = client_filter->text();
    chosen.only_not_called = only_not_called->isChecked();
    chosen.only_due = only_due->isChecked();
    chosen.client_kind = client_kind->currentText();
    chosen.operation_kind = operation_kind->currentText();
    chosen.columns = selected_columns();
    return chosen;
}

// Builds over storage_ directly, not over the preview's source_, for print and every saved file.
PrintableDocument PrintExportDialog::printable() {
    return printable_document(storage_, choice());
}

QString PrintExportDialog::html() {
    return document_html(printable());
}

void PrintExportDialog::refresh_preview() {
    if (!preview) return;
    // Stopping the timer drops a rebuild still pending from typing, which would only repeat this
    // one.
    if (preview_timer) preview_timer->stop();
    preview_document_ = printable_document(source_, choice());
    // The whole document is built, but only the first PREVIEW_ROWS rows are laid out. For example,
    // with 53 rows, 20 are shown and preview_rows_shown_ becomes 20.
    preview_rows_shown_ = std::min(PREVIEW_ROWS, preview_document_.document.rows.size());
    preview->setHtml(document_html(preview_document_, PREVIEW_ROWS));
    check_preview_filled();
}

void PrintExportDialog::check_preview_filled() {
    // A pane taller than the rows shown has no scroll bar range to follow: its range stays
    // 0..0, so no signal comes. Rows are added until the pane is filled or every row is in.
    QTimer::singleShot(0, this, [this] { follow_preview_scroll(); });
}

bool PrintExportDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on to the base filter, so the viewport handles its resize as
    // usual.
    if (preview && watched == preview->viewport() && event->type() == QEvent::Resize)
        check_preview_filled();
    return QDialog::eventFilter(watched, event);
}

namespace {
// Only direct children of the root frame are searched, so a table nested inside another frame is
// not found.
QTextTable* first_table(QTextDocument* document) {
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}
}  // namespace

// Tracing 53 rows with 20 shown: to is 40, 20 rows are appended after the last body row, and the
// note is rewritten from the text for 20 of 53 to the text for 40 of 53. On the next call, to is
// 53, so the note is removed.
bool PrintExportDialog::show_more_preview_rows() {
    const QList<QStringList>& rows = preview_document_.document.rows;
    const qsizetype from = preview_rows_shown_;
    if (!preview || from >= rows.size()) return false;
    QTextDocument* document = preview->document();
    QTextTable* table = first_table(document);
    // At least a header and one body row are needed, because the new cells copy the look of the
    // last body row.
    if (!table || table->rows() < 2) return false;
    const qsizetype to = std::min(rows.size(), from + PREVIEW_ROWS);
    const int last = table->rows() - 1;  // a body row: its cells lend the new ones their look
    const int columns = table->columns();

    QTextCursor edit(document);
    // The edit block groups every inserted row and the note change into one document edit.
    edit.beginEditBlock();
    table->appendRows(int(to - from));
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell model = table->cellAt(last, c);
        const QTextCharFormat cell_format = model.format();
        const QTextCursor model_text = model.firstCursorPosition();
        const QTextBlockFormat block_format = model_text.blockFormat();
        const QTextCharFormat text_format = model_text.charFormat();
        for (qsizetype r = from; r < to; ++r) {
            // Row r of the document lands at table row last + 1 + (r - from), right after the
            // previously last body row.
            QTextTableCell cell = table->cellAt(last + 1 + int(r - from), c);
            cell.setFormat(cell_format);
            QTextCursor at = cell.firstCursorPosition();
            at.setBlockFormat(block_format);
            // Plain text: nothing in a cell reads as markup.
            at.insertText(rows.at(r).value(c), text_format);
        }
    }
    // The line under the table says how many rows are shown, until all of them are.
    QTextCursor note = document->find(preview_cut_text(from, rows.size()), table->lastPosition(),
                                      QTextDocument::FindCaseSensitively);
    if (!note.isNull()) {
        const QTextBlock block = note.block();
        const QTextBlock next = block.next();
        if (to < rows.size()) {
            // The selection stops one position short of the block's end, so only the text is
            // replaced and the paragraph break stays.
            note.setPosition(block.position());
            note.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            note.insertText(preview_cut_text(to, rows.size()));
        } else if (next.isValid()) {
            // The line goes with its paragraph; the block after it keeps its own look.
            const QTextBlockFormat next_format = next.blockFormat();
            const QTextCharFormat next_char_format = next.charFormat();
            // Selecting up to the next block's start also takes the paragraph break, so the next
            // block merges into this one; its formats are then set back on it.
            note.setPosition(block.position());
            note.setPosition(next.position(), QTextCursor::KeepAnchor);
            note.removeSelectedText();
            note.setBlockFormat(next_format);
            note.setBlockCharFormat(next_char_format);
        }
    }
    edit.endEditBlock();
    // The count is raised only after the edit, and a new check follows, so a tall pane keeps
    // loading batches until it has a scroll range or every row is in.
    preview_rows_shown_ = to;
    check_preview_filled();
    return true;
}

void PrintExportDialog::follow_preview_scroll() {
    const QScrollBar* bar = preview->verticalScrollBar();
    // With an empty range of 0 to 0, the value equals the maximum, so a pane that is not yet
    // filled also loads more rows.
    if (bar->value() < bar->maximum() ||
        preview_rows_shown_ >= preview_document_.document.rows.size())
        return;
    // The batch runs inside run_page_action because this is reached from queued signals and
    // timers, where an exception must not escape.
    run_page_action(this, QStringLiteral("Document preview rows"),
                    [this] { show_more_preview_rows(); });
}

void PrintExportDialog::schedule_preview() {
    if (preview_timer) preview_timer->start();
}

bool PrintExportDialog::flush_preview() {
    if (!preview_timer || !preview_timer->isActive()) return false;
    // Runs the rebuild directly; rebuild's refresh stops the timer, so the pending one does not
    // fire again afterwards.
    rebuild();
    return true;
}

void PrintExportDialog::rebuild() {
    run_page_action(this, QStringLiteral("Document preview"), [this] { refresh_preview(); });
}

bool PrintExportDialog::dates_ready() {
    // The && checks the start date first and stops there when it is wrong, so only one field is
    // reported at a time.
    return start_date->date_ready(QStringLiteral("С")) &&
           end_date->date_ready(QStringLiteral("По"));
}

void PrintExportDialog::print_document() {
    if (!dates_ready()) return;
    const PrintableDocument document = printable();
    // A landscape document opens the print preview in landscape; any other orientation opens it in
    // portrait.
    ReportPrintPreviewDialog preview_dialog(
        this, document, document_orientation(document.document) == QPageLayout::Landscape);
    preview_dialog.exec();
}

void PrintExportDialog::save_pdf() {
    if (!dates_ready()) return;
    save_document_pdf(this, [this] { return printable(); });
}

void PrintExportDialog::save_csv() {
    if (!dates_ready()) return;
    save_document_table(this, [this] { return printable(); });
}

void PrintExportDialog::save_word() {
    if (!dates_ready()) return;
    save_document_word(this, [this] { return printable(); });
}

void PrintExportDialog::done(int result) {
    // Closing never fails for a setting that could not be written: the state is only a comfort.
    try {
        storage_.set_setting(MAXIMIZED_KEY,
                             isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Builder maximized state not stored: error=") +
                       QString::fromUtf8(e.what()));
    }
    QDialog::done(result);
}
