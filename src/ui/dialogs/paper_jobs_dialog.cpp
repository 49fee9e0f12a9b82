/*
 * Builds a checkable list of one client's jobs and hands back the ids of the checked ones. Each
 * line shows the job's date, work type, up to 80 characters of its details and its price, and
 * carries the job id in Qt::UserRole. The rows are shown in the order they arrive. "Далее" closes
 * the dialog only when at least one job is checked, so a caller that reads checked_jobs after an
 * accepted exec always gets a non-empty list.
 */
#include "ui/dialogs/paper_jobs_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/values.h"
#include "ui/kit/prompt.h"

PaperJobsDialog::PaperJobsDialog(QWidget* parent, const Rows& jobs) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Документ для клиента"));
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    auto* hint = new QLabel(QStringLiteral("Отметьте работы, которые войдут в документ:"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    jobs_list = new QListWidget;
    jobs_list->setObjectName(QStringLiteral("paper_jobs"));
    for (const Row& job : jobs) {
        QString text = display_date(job.text(QStringLiteral("job_date"))) + QStringLiteral(" — ") +
                       job.text(QStringLiteral("work_type"));
        const QString details = job.text(QStringLiteral("details")).simplified();
        // simplified() collapses line breaks and runs of spaces, so multi-line details stay on one
        // list line. Empty details add no segment, which avoids a doubled dash.
        if (!details.isEmpty()) text += QStringLiteral(" — ") + details.left(80);
        text += QStringLiteral(" — ") + money_kopecks(job.value(QStringLiteral("price_kopecks")));
        auto* item = new QListWidgetItem(text, jobs_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The id is the only thing checked_jobs reads back; the text is for display only.
        item->setData(Qt::UserRole, job.integer(QStringLiteral("id")));
    }
    layout->addWidget(jobs_list, 1);
    auto* buttons = new QDialogButtonBox;
    next_button = buttons->addButton(QStringLiteral("Далее"), QDialogButtonBox::AcceptRole);
    next_button->setObjectName(QStringLiteral("primary"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The box's accepted signal does not close the dialog by itself. Without a checked job it
        // warns and leaves the dialog open.
        if (checked_jobs().isEmpty()) {
            prompt::warning(this, QStringLiteral("Отметьте хотя бы одну работу."));
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Ids come in list order, which is the order of the rows given to the constructor.
QList<long long> PaperJobsDialog::checked_jobs() const {
    QList<long long> ids;
    for (int i = 0; i < jobs_list->count(); ++i)
        if (jobs_list->item(i)->checkState() == Qt::Checked)
            ids << jobs_list->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}
