#pragma once
// "Печать и выгрузка": the document builder. The user picks a document, a period and filters,
// picks and orders the columns, sees the document in a live preview and sends it to the print
// preview, a PDF, a CSV or a Word file. It only reads the database, apart from two settings: the
// column order of each document and whether the dialog was left maximized.
#include <QDate>
#include <QDialog>
#include <QStringList>

#include "documents/core/built_document.h"
#include "documents/core/document_rows.h"
#include "documents/core/document_source.h"

class DateEdit;
class NoWheelComboBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QTimer;
class Storage;

class PrintExportDialog : public QDialog {
    Q_OBJECT
public:
    PrintExportDialog(QWidget* parent, Storage& storage, const QDate& start, const QDate& end);

    // Fills the column list for the chosen document (stored order checked, new titles after it
    // unchecked) and rebuilds the preview.
    void load_columns();
    // Stores the list's order (checked or not) for the chosen document.
    void save_columns();
    // Stores the order, then gives the checked titles in list order.
    QStringList selected_columns();
    // Checks or unchecks every column, stores the order, rebuilds the preview.
    void set_all_columns(bool checked);
    // Applies the chosen period preset to the two dates and rebuilds the preview once.
    void apply_period();
    ReportIdentity report_identity() const;
    // What the widgets hold, the columns included (their order is stored on the way).
    DocumentChoice choice();
    PrintableDocument printable();
    QString html();
    // The preview lays out about a screen of rows at first and the next as many each time the
    // user scrolls to its end: laying out every row of a long document would hold up each
    // keystroke.
    static constexpr qsizetype PREVIEW_ROWS = 20;
    // Rebuilds the preview now (a pending rebuild is dropped).
    void refresh_preview();
    // Forgets what the preview's builds have read, so that the next one reads the database
    // again ("Обновить" does this before it rebuilds).
    void forget_reads() { source_.forget(); }
    // Adds the next PREVIEW_ROWS rows of the document last built to the preview's table, from
    // the rows already built; false when every row is shown.
    bool show_more_preview_rows();
    qsizetype preview_rows_shown() const { return preview_rows_shown_; }
    // A filter change: the preview is rebuilt once typing pauses, so a burst of keystrokes
    // costs one rebuild.
    void schedule_preview();
    // Runs a pending rebuild at once; true when there was one.
    bool flush_preview();

    // Both period dates hold real dates (a wrong typed one is named and gets the focus).
    bool dates_ready();
    void print_document();
    void save_pdf();
    void save_csv();
    void save_word();

    // Every way of closing passes here: the maximized state is remembered for the next opening.
    void done(int result) override;

    NoWheelComboBox* doc_type = nullptr;
    NoWheelComboBox* period = nullptr;
    DateEdit* start_date = nullptr;
    DateEdit* end_date = nullptr;
    QLineEdit* town = nullptr;
    NoWheelComboBox* status = nullptr;
    NoWheelComboBox* work_type = nullptr;
    QLineEdit* client_filter = nullptr;
    QCheckBox* only_not_called = nullptr;
    QCheckBox* only_due = nullptr;
    NoWheelComboBox* client_kind = nullptr;
    NoWheelComboBox* operation_kind = nullptr;
    QListWidget* columns = nullptr;
    QTextBrowser* preview = nullptr;

    QPushButton* all_button = nullptr;
    QPushButton* none_button = nullptr;
    QPushButton* back_button = nullptr;
    QPushButton* print_button = nullptr;
    QPushButton* pdf_button = nullptr;
    QPushButton* excel_button = nullptr;
    QPushButton* word_button = nullptr;
    QPushButton* refresh_button = nullptr;
    QTimer* preview_timer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rebuilds the preview; a failure is logged and shown, never thrown out of a slot.
    void rebuild();
    // Loads more rows once the preview is scrolled to its end, or while it does not fill the
    // pane.
    void follow_preview_scroll();
    // Follows the scroll once the pane has its rows laid out (queued).
    void check_preview_filled();
    Storage& storage_;
    // What the preview's builds have read: the dialog is modal, so only a new period (or
    // "Обновить") reads the database again.
    DocumentSource source_;
    // The document the preview shows, and how many of its rows are laid out.
    PrintableDocument preview_document_;
    qsizetype preview_rows_shown_ = 0;
};
