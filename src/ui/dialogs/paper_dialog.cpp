/*
 * Edits and issues one accounting paper, with a rendered preview beside the form; only invoices
 * get payment requisites and an amount received earlier. Every edit goes through paper(), which
 * reads the form into a Paper, and refresh_preview, which stores it in shown_, writes the totals
 * and replaces the preview pages. Until issue() succeeds, the number shown is only the next free
 * number for the date's year. Issuing stores the paper, freezes the form and enables print, PDF
 * and Word, all of which write shown_. The second constructor opens a paper already issued in that
 * frozen state.
 */
#include "ui/dialogs/paper_dialog.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/paths.h"
#include "app/values.h"
#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/papers/amount_words.h"
#include "documents/papers/paper_issue.h"
#include "documents/papers/paper_render.h"
#include "editors/date_edit.h"
#include "ui/context/app_context.h"
#include "ui/dialogs/print_prompt.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"

namespace {

// The width passed to paper_page_images for the preview pages; the scroll area is given 50 pixels
// more.
constexpr int PREVIEW_WIDTH = 420;

QPushButton* named(const QString& text, const QString& object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(object_name);
    // With autoDefault off, pressing Enter in a field does not click a button such as "Выдать".
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* block_edit(const QString& object_name, int height) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(object_name);
    // Tab moves to the next field instead of typing a tab into the text.
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(height);
    return edit;
}

}  // namespace

PaperDialog::PaperDialog(QWidget* parent, AppContext& context, const Paper& paper,
                         long long client_id, const QList<long long>& job_ids,
                         const QString& client_name)
    : QDialog(parent),
      context_(context),
      kind_(paper.kind),
      client_id_(client_id),
      job_ids_(job_ids),
      client_name_(client_name) {
    build(paper);
}

// client_id_ is 0 when the stored paper has no client, which issue() treats as no client. Without
// a stored name the customer's first line is used: "Client A\nStreet 1" gives "Client A".
PaperDialog::PaperDialog(QWidget* parent, AppContext& context, const IssuedPaper& paper,
                         const Paper& content)
    : QDialog(parent),
      issued(paper),
      context_(context),
      kind_(content.kind),
      client_id_(paper.client_id.value_or(0)),
      job_ids_(paper.job_ids),
      client_name_(paper.client_name.isEmpty()
                       ? content.customer.section(QLatin1Char('\n'), 0, 0).trimmed()
                       : paper.client_name) {
    build(content);
    // set_issued_state reads issued, which the initializer list has already filled.
    set_issued_state();
}

void PaperDialog::build(const Paper& paper) {
    setObjectName(QStringLiteral("paperDialog"));
    setWindowTitle(paper_kind_name(kind_));
    setMinimumSize(1000, 640);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->setSpacing(16);

    auto* form_side = new QVBoxLayout;
    form_side->setSpacing(8);
    auto* heading = new QLabel(paper_kind_name(kind_));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    form_side->addWidget(heading);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    number_label = new QLabel;
    number_label->setObjectName(QStringLiteral("paper_number"));
    number_label->setWordWrap(true);
    date_edit = new DateEdit;
    date_edit->setObjectName(QStringLiteral("paper_date"));
    date_edit->set_iso(paper.date);
    auto* number_row = new QHBoxLayout;
    number_row->addWidget(number_label, 1);
    number_row->addWidget(new QLabel(QStringLiteral("от")));
    number_row->addWidget(date_edit);
    form->addRow(QStringLiteral("Номер"), number_row);
    performer_edit = block_edit(QStringLiteral("paper_performer"), 110);
    performer_edit->setPlainText(paper.performer);
    form->addRow(QStringLiteral("Исполнитель"), performer_edit);
    // requisites_edit and received_edit are made only for invoices; for other kinds they stay null
    // and every later use checks for that.
    if (kind_ == PaperKind::Invoice) {
        requisites_edit = block_edit(QStringLiteral("paper_requisites"), 80);
        requisites_edit->setPlainText(paper.requisites);
        form->addRow(QStringLiteral("Реквизиты для оплаты"), requisites_edit);
    }
    customer_edit = block_edit(QStringLiteral("paper_customer"), 90);
    customer_edit->setPlainText(paper.customer);
    form->addRow(QStringLiteral("Заказчик"), customer_edit);
    form_side->addLayout(form);

    lines_table = new QTableWidget(0, 5);
    lines_table->setObjectName(QStringLiteral("paper_lines"));
    lines_table->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Кол-во"), QStringLiteral("Ед."),
         QStringLiteral("Цена, ₽"), QStringLiteral("Сумма, ₽")});
    lines_table->horizontalHeader()->setSectionResizeMode(NAME, QHeaderView::Stretch);
    for (int c : {QUANTITY, UNIT, PRICE, SUM})
        lines_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    lines_table->verticalHeader()->setDefaultSectionSize(28);
    lines_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    form_side->addWidget(lines_table, 1);
    auto* line_buttons = new QHBoxLayout;
    add_line_button = named(QStringLiteral("Добавить строку"), QStringLiteral("paper_add_line"));
    remove_line_button =
        named(QStringLiteral("Удалить строку"), QStringLiteral("paper_remove_line"));
    line_buttons->addWidget(add_line_button);
    line_buttons->addWidget(remove_line_button);
    line_buttons->addStretch(1);
    form_side->addLayout(line_buttons);
    if (kind_ == PaperKind::Invoice) {
        received_edit = new QLineEdit(paper_amount(paper.received_kopecks));
        received_edit->setObjectName(QStringLiteral("paper_received"));
        auto* received_row = new QFormLayout;
        received_row->addRow(QStringLiteral("Получено ранее"), received_edit);
        form_side->addLayout(received_row);
    }
    totals_label = new QLabel;
    totals_label->setObjectName(QStringLiteral("paper_totals"));
    totals_label->setWordWrap(true);
    totals_label->setTextFormat(Qt::PlainText);
    form_side->addWidget(totals_label);

    auto* buttons = new QHBoxLayout;
    issue_button = named(QStringLiteral("Выдать"), QStringLiteral("primary"));
    print_button = named(QStringLiteral("Печать"), QStringLiteral("paper_print"));
    pdf_button = named(QStringLiteral("Сохранить PDF"), QStringLiteral("paper_pdf"));
    docx_button = named(QStringLiteral("Сохранить Word"), QStringLiteral("paper_docx"));
    auto* close_button = named(QStringLiteral("Закрыть"), QStringLiteral("paper_close"));
    // The outputs stay disabled until the paper is issued; set_issued_state enables them.
    for (QPushButton* b : {print_button, pdf_button, docx_button}) b->setEnabled(false);
    // Two rows, so the texts fit beside the preview on a small screen.
    buttons->addWidget(issue_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(print_button);
    outputs->addWidget(pdf_button);
    outputs->addWidget(docx_button);
    outputs->addStretch(1);
    form_side->addLayout(outputs);
    form_side->addLayout(buttons);
    outer->addLayout(form_side, 1);

    auto* preview_scroll = new QScrollArea;
    preview_scroll->setObjectName(QStringLiteral("paper_preview"));
    preview_scroll->setWidgetResizable(true);
    preview_scroll->setMinimumWidth(PREVIEW_WIDTH + 50);
    preview_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* preview = new QWidget;
    preview_layout = new QVBoxLayout(preview);
    preview_layout->setSpacing(12);
    preview_scroll->setWidget(preview);
    outer->addWidget(preview_scroll);

    // Lines and number are filled before any signal is connected below, so filling triggers no
    // handler.
    fill_lines(paper.lines);
    update_number();
    // Must come before refresh_preview: paper() takes performer_name and the fallback received
    // amount from shown_.
    shown_ = paper;
    refresh_preview();

    connect(date_edit, &QDateEdit::dateChanged, this, [this] {
        update_number();
        refresh_preview();
    });
    for (QPlainTextEdit* edit : {performer_edit, requisites_edit, customer_edit})
        if (edit) connect(edit, &QPlainTextEdit::textChanged, this, &PaperDialog::refresh_preview);
    connect(lines_table, &QTableWidget::itemChanged, this, &PaperDialog::lines_edited);
    if (received_edit)
        connect(received_edit, &QLineEdit::editingFinished, this, [this] {
            // An amount that cannot be read is replaced by the last one shown, so the field never
            // keeps unreadable text.
            const std::optional<long long> received = parse_paper_amount(received_edit->text());
            received_edit->setText(paper_amount(received.value_or(shown_.received_kopecks)));
            refresh_preview();
        });
    connect(add_line_button, &QPushButton::clicked, this, [this] {
        // The table is read back first so edits in other rows survive the refill; the cursor then
        // goes to the new line's name.
        QList<PaperLine> lines = table_lines();
        lines << PaperLine{};
        fill_lines(lines);
        lines_table->setCurrentCell(lines_table->rowCount() - 1, NAME);
        refresh_preview();
    });
    connect(remove_line_button, &QPushButton::clicked, this, [this] {
        const int row = lines_table->currentRow();
        // Without a current row there is nothing to remove.
        if (row < 0) return;
        QList<PaperLine> lines = table_lines();
        lines.removeAt(row);
        fill_lines(lines);
        refresh_preview();
    });
    connect(issue_button, &QPushButton::clicked, this,
            [this] { run_page_action(this, QStringLiteral("Paper issue"), [this] { issue(); }); });
    connect(print_button, &QPushButton::clicked, this, &PaperDialog::print_paper);
    connect(pdf_button, &QPushButton::clicked, this, &PaperDialog::save_pdf);
    connect(docx_button, &QPushButton::clicked, this, &PaperDialog::save_docx);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}

// filling_ stops the itemChanged signals that setItem emits from re-entering lines_edited. Every
// cell is made anew, and only the sum cell is read-only.
void PaperDialog::fill_lines(const QList<PaperLine>& lines) {
    filling_ = true;
    lines_table->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const PaperLine& line = lines.at(row);
        const QStringList cells = {line.name, QString::number(line.quantity), line.unit,
                                   paper_amount(line.price_kopecks),
                                   paper_amount(line.sum_kopecks())};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            if (column == SUM) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (column != NAME && column != UNIT)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A long name shows in full when hovered.
            if (column == NAME) item->setToolTip(line.name);
            lines_table->setItem(row, column, item);
        }
    }
    filling_ = false;
}

// Rows are read back with defaults: a missing cell reads as empty, a quantity that is not a whole
// number of at least 0 becomes 1 ("2,5" or "-3" give 1), an unreadable price becomes 0. The sum
// column is never read.
QList<PaperLine> PaperDialog::table_lines() const {
    QList<PaperLine> lines;
    for (int row = 0; row < lines_table->rowCount(); ++row) {
        auto text = [&](int column) {
            const QTableWidgetItem* item = lines_table->item(row, column);
            return item ? item->text() : QString();
        };
        PaperLine line;
        line.name = text(NAME).trimmed();
        bool ok = false;
        const long long quantity = text(QUANTITY).trimmed().toLongLong(&ok);
        line.quantity = ok && quantity >= 0 ? quantity : 1;
        line.unit = text(UNIT).trimmed();
        line.price_kopecks = parse_paper_amount(text(PRICE)).value_or(0);
        lines << line;
    }
    return lines;
}

void PaperDialog::lines_edited() {
    if (filling_) return;
    // Typed figures are shown back in the paper's own form, and the sums follow.
    fill_lines(table_lines());
    refresh_preview();
}

void PaperDialog::update_number() {
    if (issued) {
        number_label->setText(QStringLiteral("№ %1").arg(issued->number));
        return;
    }
    // The number is not reserved: it is asked of storage again on each date change, so it may
    // differ by the time the paper is issued.
    const int year = paper_year(date_edit->iso());
    const int next = next_paper_number(context_.storage(), paper_kind_key(kind_), year);
    number_label->setText(QStringLiteral("№ %1 (присваивается при выдаче)").arg(next));
}

Paper PaperDialog::paper() const {
    // An issued paper is always shown as stored, whatever the fields hold.
    if (issued) return shown_;
    Paper p;
    p.kind = kind_;
    p.date = date_edit->iso();
    p.performer = performer_edit->toPlainText();
    // performer_name has no field in the form, so it is carried over from the paper the dialog
    // opened with.
    p.performer_name = shown_.performer_name;
    p.requisites = requisites_edit ? requisites_edit->toPlainText() : QString();
    p.customer = customer_edit->toPlainText();
    p.lines = table_lines();
    p.received_kopecks =
        received_edit ? parse_paper_amount(received_edit->text()).value_or(shown_.received_kopecks)
                      : 0;
    // Recomputed on each call, so the preview shows the number issuing would give at that moment.
    p.number = next_paper_number(context_.storage(), paper_kind_key(kind_), paper_year(p.date));
    return p;
}

void PaperDialog::refresh_preview() {
    if (!preview_layout) return;
    const Paper p = paper();
    // For an issued paper shown_ stays as stored.
    if (!issued) shown_ = p;
    QString totals = QStringLiteral("Итого: %1 ₽").arg(paper_amount(p.total_kopecks()));
    if (kind_ == PaperKind::Invoice)
        totals +=
            QStringLiteral("   К оплате: %1 ₽").arg(paper_amount(p.remainder_kopecks()));
    totals_label->setText(totals + QLatin1Char('\n') + paper_words_line(p));
    // takeAt also removes the trailing stretch, whose widget() is null; the stretch is added again
    // after the new pages.
    while (QLayoutItem* item = preview_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QImage& image : paper_page_images(p, PREVIEW_WIDTH)) {
        auto* page = new QLabel;
        page->setObjectName(QStringLiteral("paperPage"));
        page->setPixmap(QPixmap::fromImage(image));
        page->setStyleSheet(QStringLiteral("border: 1px solid #C9D8CE;"));
        preview_layout->addWidget(page, 0, Qt::AlignHCenter);
    }
    preview_layout->addStretch(1);
}

bool PaperDialog::issue() {
    // False when already issued, when the date is not ready, when there is no line, or when a zero
    // invoice is declined.
    if (issued) return false;
    // A paper keeps its number for good: never issued under the date held before a wrong one.
    if (!date_edit->date_ready(QStringLiteral("Дата документа"))) return false;
    Paper p = paper();
    if (p.lines.isEmpty()) {
        prompt::warning(this, QStringLiteral("Добавьте в документ хотя бы одну строку."));
        return false;
    }
    if (p.kind == PaperKind::Invoice && p.remainder_kopecks() == 0 &&
        !prompt::question(
            this,
            QStringLiteral(
                "По счёту нечего оплачивать: «К оплате» 0,00 ₽. "
                "Всё равно выдать счёт?"),
            APP_NAME, false))
        return false;
    Storage& storage = context_.storage();
    const IssuedPaper stored = issue_paper(storage, p, client_id_, job_ids_);
    // issued is set before set_issued_state, which reads it; refresh_preview afterwards leaves
    // shown_ alone.
    issued = stored;
    shown_ = p;
    set_issued_state();
    refresh_preview();
    // Announced only when the paper belongs to a client.
    if (client_id_) context_.announce({DataChange::CLIENT, client_id_});
    return true;
}

// Requires issued: the title reads its voided flag, with " (аннулирован)" added when it is set.
void PaperDialog::set_issued_state() {
    update_number();
    setWindowTitle(shown_.title() +
                   (issued->voided ? QStringLiteral(" (аннулирован)") : QString()));
    date_edit->setEnabled(false);
    for (QPlainTextEdit* edit : {performer_edit, requisites_edit, customer_edit})
        if (edit) edit->setReadOnly(true);
    if (received_edit) received_edit->setReadOnly(true);
    lines_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    add_line_button->setEnabled(false);
    remove_line_button->setEnabled(false);
    issue_button->hide();
    for (QPushButton* b : {print_button, pdf_button, docx_button}) b->setEnabled(true);
}

QString PaperDialog::suggested_path(const QString& suffix) const {
    // The file name comes from shown_ and client_name_, inside the export folder.
    return QDir(app_paths().EXPORT_DIR).filePath(paper_file_name(shown_, client_name_, suffix));
}

void PaperDialog::print_paper() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(shown_.title());
    // Cancelling the print dialog ends the command without printing.
    if (!print_prompt::ask(this, &printer)) return;
    run_page_action(this, QStringLiteral("Paper print"),
                    [&] { paper_text_document(shown_)->print(&printer); });
}

void PaperDialog::save_pdf() {
    const QString target =
        prompt::save_file(this, QStringLiteral("Сохранить PDF"),
                          suggested_path(QStringLiteral("pdf")), QStringLiteral("PDF (*.pdf)"));
    if (target.isEmpty()) return;
    if (run_page_action(this, QStringLiteral("Paper PDF"),
                        [&] { write_paper_pdf(shown_, target); }))
        prompt::information(
            this, QStringLiteral("Документ сохранён:\n") + QDir::toNativeSeparators(target));
}

void PaperDialog::save_docx() {
    const QString chosen = prompt::save_file(this, QStringLiteral("Сохранить Word"),
                                             suggested_path(QStringLiteral("docx")),
                                             QStringLiteral("Документ Word (*.docx)"));
    if (chosen.isEmpty()) return;
    // The adjusted name is the one written and the one named in the message, not necessarily the
    // one typed.
    const QString target = docx_file_name(chosen);
    if (run_page_action(this, QStringLiteral("Paper Word"),
                        [&] { write_paper_docx(shown_, target); }))
        prompt::information(
            this, QStringLiteral("Документ сохранён:\n") + QDir::toNativeSeparators(target));
}
