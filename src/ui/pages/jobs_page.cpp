#include "ui/pages/jobs_page.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "storage/storage.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_action.h"
#include "ui/models/jobs_table_model.h"

namespace {
// The jobs table, which the read in pieces lengthens below what is in sight. The stock view
// lays itself out again after every insertion and repaints all it shows; rows added below the
// last one in sight change only the scroll bar, so that layout keeps the cells as painted.
class JobsTableView : public QTableView {
public:
    void setModel(QAbstractItemModel* model) override {
        if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
        QTableView::setModel(model);
        changes_ = OTHER;
        if (!model) return;
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int) {
                    const int last_shown = rowAt(viewport()->height() - 1);
                    const bool below = last_shown >= 0 && first > last_shown;
                    changes_ = below && changes_ != OTHER ? ROWS_BELOW : OTHER;
                });
        const auto other = [this] { changes_ = OTHER; };
        connect(model, &QAbstractItemModel::modelReset, this, other);
        connect(model, &QAbstractItemModel::layoutChanged, this, other);
        connect(model, &QAbstractItemModel::rowsRemoved, this, other);
        connect(model, &QAbstractItemModel::rowsMoved, this, other);
        connect(model, &QAbstractItemModel::columnsInserted, this, other);
        connect(model, &QAbstractItemModel::columnsRemoved, this, other);
        connect(model, &QAbstractItemModel::dataChanged, this, other);
    }

    void doItemsLayout() override {
        const bool keep_cells = changes_ == ROWS_BELOW;
        changes_ = NONE;
        if (!keep_cells) {
            QTableView::doItemsLayout();
            return;
        }
        // The scroll bars take the new length; the cells in sight are the same.
        updateGeometries();
    }

protected:
    bool event(QEvent* event) override {
        // A new font or style lays out and paints everything again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::LayoutDirectionChange)
            changes_ = OTHER;
        return QTableView::event(event);
    }

private:
    // What changed since the last layout: nothing, only rows added below those in sight, or
    // anything else.
    enum { NONE, ROWS_BELOW, OTHER } changes_ = OTHER;
};
}  // namespace

JobsPage::JobsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    job_search = new QLineEdit;
    job_search->setPlaceholderText(QStringLiteral("Поиск по клиенту, работе, описанию, статусу"));
    add_job_button = new QPushButton(QStringLiteral("Добавить работу"));
    add_job_button->setObjectName(QStringLiteral("primary"));
    add_job_button->setToolTip(shortcut_tip(add_job_button->text(), QKeySequence::New));
    layout = page(this, QStringLiteral("Работы"), {{job_search, 2}, {add_job_button, 0}});

    jobs_model = new JobsTableModel(this);
    jobs_table = new JobsTableView;
    jobs_table->setModel(jobs_model);
    setup_table_view(jobs_table);
    // Two header lines ("Чистый" / "доход").
    jobs_table->horizontalHeader()->setMinimumHeight(46);
    layout->addWidget(jobs_table, 1);
    apply_jobs_table_widths();

    // The search filters the kept jobs in memory: nothing is read on a keystroke.
    connect(job_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { jobs_model->set_search(text); });
    connect(add_job_button, &QPushButton::clicked, this, [this] { new_job(); });
    connect(jobs_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { open_job_from_table(index.row(), index.column()); });
    open_on_enter(jobs_table, [this](const QModelIndex& index) {
        open_job_from_table(index.row(), index.column());
    });
    read_pieces_on(load_timer_, QStringLiteral("Jobs list read"), [this] { read_next_chunk(); });
}

void JobsPage::apply_jobs_table_widths() {
    using C = JobsTableModel;
    apply_table_widths(jobs_table,
                       job_table_widths(jobs_table, {C::DATE, C::CALL}, C::STATUS,
                                        {C::PAID, C::NET}),
                       {C::CLIENT, C::WORK});
    if (!work_share_) work_share_ = new ColumnShare(jobs_table, C::CLIENT, C::WORK);
    // Amounts take the room their rows need; most jobs are far below a million.
    work_share_->fit_rows({C::PAID, C::NET}, widest_amount_width(jobs_table));
}

void JobsPage::refresh_jobs() {
    // The work column fits the longest listed work type; the client's name gives way first.
    work_share_->fit_content(storage().work_types(), demi_bold_font());
    load_timer_.stop();
    pool_.clear();
    std::vector<JobRecord> first = storage().job_records_after(nullptr, first_screen_rows, pool_);
    const bool complete = int(first.size()) < first_screen_rows;
    jobs_model->set_search(job_search->text());
    jobs_model->begin_jobs(std::move(first), complete);
    loaded_ = true;
    if (complete)
        pool_ = TextPool();
    else
        load_timer_.start();
}

void JobsPage::read_next_chunk() {
    if (jobs_model->complete()) return;
    // The first piece after the first screen makes room for the whole list.
    if (jobs_model->jobs().size() <= std::size_t(first_screen_rows))
        jobs_model->reserve(std::size_t(storage().job_count()));
    std::vector<JobRecord> next =
        storage().job_records_after(&jobs_model->last_read(), chunk_rows, pool_);
    const bool done = int(next.size()) < chunk_rows;
    jobs_model->append_jobs(std::move(next));
    if (done) {
        jobs_model->finish_jobs();
        pool_ = TextPool();
        return;
    }
    load_timer_.start();
}

bool JobsPage::apply_change(const DataChange& change) {
    if (!loaded_) return false;
    switch (change.kind) {
        case DataChange::JOB:
            jobs_model->update_job(change.id, storage().job_record(change.id));
            return true;
        case DataChange::CLIENT:
            // A renamed, moved or deleted client changes the rows of its jobs only.
            jobs_model->replace_client_jobs(change.id, storage().job_records(change.id));
            return true;
        case DataChange::CALL:
            return true;  // call outcomes are not shown here
        case DataChange::EVERYTHING:
            load_timer_.stop();  // the page is read again
            return false;
    }
    return false;
}

void JobsPage::open_job_from_table(int row, int /*column*/) {
    const long long id = jobs_model->job_id_at(row);
    if (id == 0) return;
    navigator.open_job_dialog(id);
}

void JobsPage::new_job() {
    navigator.open_job_dialog(std::nullopt, navigator.selected_client_id());
}
