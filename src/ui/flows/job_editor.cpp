/*
 * Runs the job editor for a new or stored job and turns its result into a store operation. The
 * result may be a delete, a save of the dialog's values, or a cancel after expense lines changed.
 * Each outcome is announced with the job's client before and after the edit, so the pages showing
 * either client follow. Failures of the store call are logged, announced as a change to everything
 * and shown. Any other exception is caught at the end, so nothing leaves the function.
 */
#include "ui/flows/job_editor.h"

#include <QPushButton>
#include <exception>

#include "app/log.h"
#include "editors/job_dialog.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/flows/client_papers.h"
#include "ui/kit/prompt.h"

namespace {
// A StorageError carries its own message for the user. Any other exception shows its what() text.
QString error_text(const std::exception& error) {
    if (const auto* storage_error = dynamic_cast<const StorageError*>(&error))
        return storage_error->message();
    return QString::fromStdString(error.what());
}
}  // namespace

void run_job_editor(QWidget* parent, AppContext& context, std::optional<long long> job_id,
                    std::optional<long long> client_id, const QMap<QString, QString>& defaults) {
    Storage& storage = context.storage();
    // Used only in the log lines: the id, or "new".
    const QString job_text = job_id ? QString::number(*job_id) : QStringLiteral("new");
    try {
        // Jobs belong to active clients; archived ones are not offered in the editor.
        if (!storage.row(QStringLiteral(
                "SELECT 1 FROM clients WHERE ifnull(archived_at, '') = '' LIMIT 1"))) {
            prompt::warning(parent, QStringLiteral("Сначала добавьте клиента."));
            return;
        }
        JobDialog dialog(parent, storage, job_id, client_id, defaults);
        // When the dialog has a paper button, clicking it asks for a paper for just this job, over
        // the editor.
        if (dialog.paper_button)
            QObject::connect(dialog.paper_button, &QPushButton::clicked, &dialog,
                             [&dialog, &context, id = *job_id] {
                                 make_paper_for_jobs(&dialog, context, {id});
                             });
        // Whose jobs the change touches: the job's client as loaded, and after the save.
        const long long former_client =
            job_id && dialog._initial_values
                ? dialog._initial_values->value(QStringLiteral("client_id")).toLongLong()
                : 0;
        const int result = dialog.exec();

        if (result == JobDialog::DELETED && job_id) {
            // A separate try, so a refused delete gives a warning rather than the outer critical
            // message.
            try {
                storage.delete_job(*job_id);
            } catch (const std::exception& e) {
                // Refused (photos attached) or failed: the job stays as it was.
                diagnostic_log(QStringLiteral("Job delete failed: id=%1; error=%2")
                                   .arg(job_text, error_text(e)));
                // The store may be partly changed or unchanged, so every page reloads from it.
                context.announce_everything();
                prompt::warning(parent, error_text(e));
                return;
            }
            // Both client fields are the former client: the job is gone from that client only.
            context.announce({DataChange::JOB, *job_id, former_client, former_client});
            prompt::information(parent, QStringLiteral("Работа удалена."));
        } else if (result == QDialog::Accepted) {
            const Fields values = dialog.values();
            // The given id for an update, or the id that add_job returns for a new job.
            long long saved_id = job_id.value_or(0);
            try {
                if (job_id)
                    storage.update_job(*job_id, values);
                else
                    saved_id = storage.add_job(values);
            } catch (const std::exception& e) {
                diagnostic_log(QStringLiteral("Job save failed: id=%1; error=%2")
                                   .arg(job_text, error_text(e)));
                context.announce_everything();
                prompt::critical(
                    parent, QStringLiteral("Не удалось сохранить работу.\n\n") + error_text(e));
                return;
            }
            // The announce names the client after the save and the client before it. For example,
            // job 7 moved from client 3 to client 5 gives {JOB, 7, 5, 3}. A new job names the
            // saved client twice.
            const long long saved_client = values.value(QStringLiteral("client_id")).toLongLong();
            Q_EMIT context.job_saved(saved_client);
            context.announce(
                {DataChange::JOB, saved_id, saved_client, job_id ? former_client : saved_client});
            prompt::information(parent, QStringLiteral("Работа успешно сохранена."));
        } else if (dialog.expense_total_kopecks != dialog._initial_expense_kopecks) {
            // Cancelled, but expense lines are stored at once: the pages follow them.
            context.announce({DataChange::JOB, *job_id, former_client, former_client});
        }
    } catch (const std::exception& e) {
        // Reached by failures of the client check, the dialog's construction or its run. These
        // happen before anything is stored.
        diagnostic_log(
            QStringLiteral("Job dialog failed: id=%1; error=%2").arg(job_text, error_text(e)));
        prompt::critical(parent, error_text(e));
    }
}
