#pragma once
#include <QTimer>

#include "storage/records.h"
#include "ui/pages/page_widget.h"

class QLineEdit;
class QPushButton;
class QTableView;
class ColumnShare;
class JobsTableModel;

// "Работы": every job of every client, newest first, narrowed by a search as the user types.
// A double click opens the job in the editor. The page keeps the jobs of its last read and
// follows single changes of a job or a client without reading everything again.
// A refresh reads and shows the first screen at once; the rest of the jobs follow in pieces
// from the event loop, each well under a frame, so a business of many years opens as fast as
// a small one.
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
    // Whether jobs of the last refresh are still being read.
    bool loading() const { return load_timer_.isActive(); }

    // Rows read for the first screen and for each later piece.
    int first_screen_rows = 100;
    int chunk_rows = 1000;

    QLineEdit* job_search = nullptr;
    QPushButton* add_job_button = nullptr;
    QTableView* jobs_table = nullptr;
    JobsTableModel* jobs_model = nullptr;

private:
    void read_next_chunk();

    bool loaded_ = false;
    QTimer load_timer_;
    TextPool pool_;  // texts of the read under way, shared across its pieces
    ColumnShare* work_share_ = nullptr;
};
