#pragma once
// The print preview of a document: its pages as the printer will get them, with page
// navigation, zoom and orientation, printing through the system print dialog and a PDF of what
// is shown.
#include <QDialog>
#include <QString>
#include <memory>

#include "documents/core/built_document.h"

class NoWheelComboBox;
class QLabel;
class DocumentPagesView;
class QPrinter;
class QPushButton;

class ReportPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // landscape: start across the page (wide documents).
    ReportPrintPreviewDialog(QWidget* parent, const PrintableDocument& printable,
                             bool landscape = false);
    ~ReportPrintPreviewDialog() override;

    // "125%" → 1.25; a text that is no number → 1.0.
    void set_zoom(const QString& text);
    // "Альбомная" → landscape, anything else → portrait; the pages are laid out again.
    void set_orientation(const QString& text);
    void update_page_label();
    // The system print dialog on the preview's printer; prints when accepted.
    void print_document();
    // Asks for a file and writes a PDF in the preview's orientation.
    void save_pdf();

    QPrinter* printer() const { return printer_.get(); }

    QPushButton* prev_page = nullptr;
    QPushButton* next_page = nullptr;
    QLabel* page_label = nullptr;
    QPushButton* zoom_out = nullptr;
    QPushButton* zoom_in = nullptr;
    NoWheelComboBox* zoom_box = nullptr;
    NoWheelComboBox* orientation = nullptr;
    DocumentPagesView* preview = nullptr;

private:
    PrintableDocument printable_;
    std::unique_ptr<QPrinter> printer_;
};
