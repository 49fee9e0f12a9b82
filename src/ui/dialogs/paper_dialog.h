#pragma once
// A paper for the client (estimate, act, invoice): everything prefilled and editable, a live
// preview of the page, "Выдать" to number and store it, then print, PDF and Word. Opened on an
// issued paper it shows it exactly as handed over, read only, to print or save again.
#include <QDialog>
#include <QList>
#include <optional>

#include "documents/papers/paper.h"
#include "storage/papers.h"

class AppContext;
class DateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class PaperDialog : public QDialog {
    Q_OBJECT
public:
    // A new paper from these jobs of one client.
    PaperDialog(QWidget* parent, AppContext& context, const Paper& paper, long long client_id,
                const QList<long long>& job_ids, const QString& client_name);
    // A paper issued before (its snapshot read by the caller).
    PaperDialog(QWidget* parent, AppContext& context, const IssuedPaper& issued,
                const Paper& content);

    // What the widgets hold now (the issued content once issued).
    Paper paper() const;
    // "Выдать": asks where it must, numbers and stores the paper; true when issued.
    bool issue();
    void print_paper();
    void save_pdf();
    void save_docx();
    void refresh_preview();

    QLabel* number_label = nullptr;
    DateEdit* date_edit = nullptr;
    QPlainTextEdit* performer_edit = nullptr;
    QPlainTextEdit* requisites_edit = nullptr;  // invoice only
    QPlainTextEdit* customer_edit = nullptr;
    QTableWidget* lines_table = nullptr;
    QPushButton* add_line_button = nullptr;
    QPushButton* remove_line_button = nullptr;
    QLineEdit* received_edit = nullptr;  // invoice only
    QLabel* totals_label = nullptr;
    QVBoxLayout* preview_layout = nullptr;
    QPushButton* issue_button = nullptr;
    QPushButton* print_button = nullptr;
    QPushButton* pdf_button = nullptr;
    QPushButton* docx_button = nullptr;
    std::optional<IssuedPaper> issued;

    // Columns of the lines table.
    enum Column { NAME, QUANTITY, UNIT, PRICE, SUM };

private:
    void build(const Paper& paper);
    void fill_lines(const QList<PaperLine>& lines);
    QList<PaperLine> table_lines() const;
    void lines_edited();
    void update_number();
    void set_issued_state();
    QString suggested_path(const QString& suffix) const;

    AppContext& context_;
    PaperKind kind_ = PaperKind::Estimate;
    long long client_id_ = 0;
    QList<long long> job_ids_;
    QString client_name_;
    Paper shown_;  // the issued content, or the last one laid out
    bool filling_ = false;
};
