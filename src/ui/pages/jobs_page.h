#pragma once
#include "ui/pages/page_widget.h"

class QLineEdit;
class QPushButton;
class QTableView;
class JobsTableModel;

// "Работы": every job of every client, newest first, narrowed by a search as the user types.
// A double click opens the job in the editor. The page keeps the jobs of its last read and
// follows single changes of a job or a client without reading everything again.
class JobsPage : public PageWidget {
    Q_OBJECT
public:
    JobsPage(AppContext& context, Navigator& navigator);

    void refresh_jobs();
    void refresh() override { refresh_jobs(); }
    QLineEdit* search_field() const override { return job_search; }
    bool apply_change(const DataChange& change) override;
    void apply_jobs_table_widths();
    void open_job_from_table(int row, int column);
    void new_job();

    QLineEdit* job_search = nullptr;
    QPushButton* add_job_button = nullptr;
    QTableView* jobs_table = nullptr;
    JobsTableModel* jobs_model = nullptr;

private:
    bool loaded_ = false;
};
