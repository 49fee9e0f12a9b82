/*
 * Builds a preview dialog that owns one high-resolution QPrinter, shared by the page view, the
 * print command and the orientation read for PDF export. The constructor lays out the toolbar, the
 * view and the buttons, and wires each control to a member method. The zoom and orientation combos
 * drive the view, while the page buttons move its current page and refresh the label themselves.
 * Printing asks through print_prompt on the same printer, so the settings chosen there reach the
 * printed pages. The PDF is written from the printable document in the orientation the printer
 * currently holds.
 */
#include "ui/dialogs/report_print_preview_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/log.h"
#include "app/paths.h"
#include "documents/core/document_outputs.h"
#include "documents/core/document_pages.h"
#include "editors/fit_window.h"
#include "editors/no_wheel.h"
#include "ui/dialogs/document_pages_view.h"
#include "ui/dialogs/print_prompt.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"

namespace {
// These combo texts also serve as the values set_orientation compares against, so changing a
// string changes which item means landscape.
const QString LANDSCAPE = QStringLiteral("Альбомная");
const QString PORTRAIT = QStringLiteral("Книжная");
}  // namespace

ReportPrintPreviewDialog::ReportPrintPreviewDialog(QWidget* parent,
                                                   const PrintableDocument& printable,
                                                   bool landscape)
    : QDialog(parent),
      printable_(printable),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("Предварительный просмотр — ") + printable.document.title);
    // The orientation is set before the view is built, so the view's first layout already uses it.
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QGridLayout();
    prev_page = new QPushButton(QStringLiteral("Назад"), this);
    next_page = new QPushButton(QStringLiteral("Вперед"), this);
    page_label = new QLabel(QStringLiteral("Страница 1"), this);
    zoom_out = new QPushButton(QStringLiteral("-"), this);
    zoom_in = new QPushButton(QStringLiteral("+"), this);
    zoom_box = new NoWheelComboBox(this);
    zoom_box->addItems({QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                        QStringLiteral("150%")});
    // This matches the 1.0 zoom factor given to the view below. The connection is made later, so
    // this initial change does not reach set_zoom.
    zoom_box->setCurrentText(QStringLiteral("100%"));
    orientation = new NoWheelComboBox(this);
    orientation->addItems({PORTRAIT, LANDSCAPE});
    // This is also set before the currentTextChanged connection exists, so the initial value does
    // not lay the pages out a second time.
    orientation->setCurrentText(landscape ? LANDSCAPE : PORTRAIT);
    toolbar->addWidget(prev_page, 0, 0);
    toolbar->addWidget(next_page, 0, 1);
    toolbar->addWidget(page_label, 0, 2);
    toolbar->addWidget(new QLabel(QStringLiteral("Масштаб"), this), 1, 0);
    toolbar->addWidget(zoom_out, 1, 1);
    toolbar->addWidget(zoom_box, 1, 2);
    toolbar->addWidget(zoom_in, 1, 3);
    toolbar->addWidget(new QLabel(QStringLiteral("Ориентация"), this), 1, 4);
    toolbar->addWidget(orientation, 1, 5);
    // Column 6 holds no widget and takes all the spare width, which keeps the controls packed at
    // the left.
    toolbar->setColumnStretch(6, 1);
    layout->addLayout(toolbar);

    // Pages are laid out as they come into sight, so a long document opens at once.
    preview = new DocumentPagesView(printable_, printer_.get(), this);
    preview->setMinimumSize(0, 0);
    preview->setZoomFactor(1.0);
    layout->addWidget(preview, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* print_button = new QPushButton(QStringLiteral("Печать"), this);
    print_button->setObjectName(QStringLiteral("primary"));
    auto* pdf_button = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    auto* close_button = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(print_button);
    buttons->addWidget(pdf_button);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    connect(preview, &DocumentPagesView::previewChanged, this, [this] { update_page_label(); });
    // Showing another page does not count as a change of the preview; the label follows here.
    connect(prev_page, &QPushButton::clicked, this, [this] {
        // The page is clamped at 1 going back; going forward has no clamp here and is left to the
        // view.
        preview->setCurrentPage(std::max(1, preview->currentPage() - 1));
        update_page_label();
    });
    connect(next_page, &QPushButton::clicked, this, [this] {
        // The view lays the next page out when it is not yet.
        preview->setCurrentPage(preview->currentPage() + 1);
        update_page_label();
    });
    // Through lambdas: clicked(bool) would hand its false to the zoom step.
    connect(zoom_out, &QPushButton::clicked, this, [this] { preview->zoomOut(); });
    connect(zoom_in, &QPushButton::clicked, this, [this] { preview->zoomIn(); });
    connect(zoom_box, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { set_zoom(text); });
    connect(orientation, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { set_orientation(text); });
    connect(print_button, &QPushButton::clicked, this, [this] { print_document(); });
    connect(pdf_button, &QPushButton::clicked, this, [this] { save_pdf(); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);

    // Fills the label once before the view reports any change, so it shows the page text from the
    // start.
    update_page_label();

    fit_window_to_screen(this, 1100, 760, 720, 520, 80, 0.88);
}

// By the time ~QDialog deletes its children, the printer_ member would already be destroyed.
// Deleting the view in the body keeps it from outliving the printer it draws on.
ReportPrintPreviewDialog::~ReportPrintPreviewDialog() {
    // The preview draws on the printer, so it goes first.
    delete preview;
}

void ReportPrintPreviewDialog::set_zoom(const QString& text) {
    bool ok = false;
    // QString(text) makes a copy because remove() changes its string in place and text is const.
    // Example: "150%" becomes "150", then 150, then a factor of 1.5.
    const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
    preview->setZoomFactor(ok ? percent / 100.0 : 1.0);
}

void ReportPrintPreviewDialog::set_orientation(const QString& text) {
    preview->setOrientation(text == LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Example: on page 3 of a finished 7-page document the label reads "Страница 3 из 7". A finished
// document with no pages still shows "1 из 1" because of the max clamps.
void ReportPrintPreviewDialog::update_page_label() {
    // Until the last page is laid out its number is not known.
    page_label->setText(QStringLiteral("Страница %1 из %2")
                            .arg(std::max(1, preview->currentPage()))
                            .arg(preview->complete()
                                     ? QString::number(std::max(1, preview->pageCount()))
                                     : QStringLiteral("…")));
}

void ReportPrintPreviewDialog::print_document() {
    // A cancel returns before anything is printed. On accept, the printer carries the dialog's
    // choices, including a PDF file path when a script answers with one.
    if (!print_prompt::ask(this, printer_.get())) return;
    run_page_action(this, QStringLiteral("Document print"), [this] {
        // A false return is turned into a DocumentWriteError thrown inside the action handed to
        // run_page_action, so it takes the same path as any other failure of the action.
        if (!print_document_pages(printable_, printer_.get()))
            throw DocumentWriteError(QStringLiteral("Не удалось начать печать."));
    });
}

void ReportPrintPreviewDialog::save_pdf() {
    const QString target =
        prompt::save_file(this, QStringLiteral("Сохранить PDF"),
                          QDir(app_paths().EXPORT_DIR).filePath(QStringLiteral("report.pdf")),
                          QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    // An empty target ends the command with nothing written.
    if (target.isEmpty()) return;
    // The orientation comes from the printer the view draws on, not from the combo box text.
    const QPageLayout::Orientation shown = printer_->pageLayout().orientation();
    // The lambda captures by reference, which holds because it runs within this call. The log line
    // and the message follow only when run_page_action returns true.
    if (!run_page_action(this, QStringLiteral("Document PDF"),
                         [&] { write_document_pdf(printable_, shown, target); }))
        return;
    diagnostic_log(QStringLiteral("Document PDF written: path=%1").arg(target));
    prompt::information(this, QStringLiteral("PDF создан."));
}
