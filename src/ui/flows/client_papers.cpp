/*
 * Leads the user to a client paper and handles the issued ones. A kind is chosen from buttons, one
 * per paper kind. For a client, the jobs are chosen next. open_paper_dialog then reads the jobs
 * and opens the paper dialog with a paper prefilled from them and the performer's details. Opening
 * and voiding an issued paper look it up by id. Each public entry point runs its steps through
 * run_page_action under a short action label.
 */
#include "ui/flows/client_papers.h"

#include "app/values.h"
#include "documents/papers/paper_issue.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/dialogs/paper_dialog.h"
#include "ui/dialogs/paper_jobs_dialog.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"

namespace {

// Any non-empty value means the missing-details hint was already shown.
const QString PERFORMER_HINT_SETTING = QStringLiteral("papers_performer_hint_shown");

void open_paper_dialog(QWidget* parent, AppContext& context, PaperKind kind,
                       const QList<long long>& job_ids) {
    Storage& storage = context.storage();
    Rows jobs;
    // A non-empty text is the reason the jobs can't be used. It is shown, and no dialog opens.
    if (const QString problem = read_paper_jobs(storage, job_ids, jobs); !problem.isEmpty()) {
        prompt::warning(parent, problem);
        return;
    }
    const PerformerDetails performer = performer_details(storage);
    // Once only: the paper prints with blank lines, the user learns where they are filled in.
    if (performer.empty() && storage.setting(PERFORMER_HINT_SETTING).isEmpty()) {
        prompt::information(parent,
                            QStringLiteral("Данные исполнителя не заполнены: в документе "
                                           "останутся пустые строки. Их можно заполнить в разделе "
                                           "«Настройки» → «Личные данные»."));
        storage.set_setting(PERFORMER_HINT_SETTING, QStringLiteral("1"));
    }
    // Dated today. The dialog takes its client id and name from the first job row read.
    const Paper paper = prefilled_paper(kind, jobs, performer, today_iso());
    PaperDialog dialog(parent, context, paper,
                       jobs.first().integer(QStringLiteral("client_id")), job_ids,
                       jobs.first().text(QStringLiteral("client_name")));
    dialog.exec();
}

}  // namespace

// The answer is the pressed button's text. Cancel's text matches no kind name, so it falls through
// to nullopt.
std::optional<PaperKind> choose_paper_kind(QWidget* parent) {
    QList<prompt::Button> buttons;
    for (PaperKind kind : PAPER_KINDS) buttons << prompt::Button{paper_kind_name(kind)};
    buttons << prompt::Button{QStringLiteral("Отмена"), prompt::Role::Reject};
    const QString answer =
        prompt::choose(parent, prompt::Icon::Question, QStringLiteral("Документ для клиента"),
                       QStringLiteral("Какой документ подготовить?"), buttons);
    for (PaperKind kind : PAPER_KINDS)
        if (answer == paper_kind_name(kind)) return kind;
    return std::nullopt;
}

void make_paper_for_jobs(QWidget* parent, AppContext& context, const QList<long long>& job_ids) {
    run_page_action(parent, QStringLiteral("Client paper"), [&] {
        const std::optional<PaperKind> kind = choose_paper_kind(parent);
        if (kind) open_paper_dialog(parent, context, *kind, job_ids);
    });
}

void make_paper_for_client(QWidget* parent, AppContext& context, long long client_id) {
    run_page_action(parent, QStringLiteral("Client paper"), [&] {
        const Rows jobs = context.storage().jobs(client_id);
        // With no jobs, the user is told before any question is asked.
        if (jobs.isEmpty()) {
            prompt::information(parent, QStringLiteral("У клиента пока нет работ."));
            return;
        }
        const std::optional<PaperKind> kind = choose_paper_kind(parent);
        if (!kind) return;
        // The kind is asked before the job list. Cancelling either one leaves without opening the
        // paper dialog.
        PaperJobsDialog choice(parent, jobs);
        if (choice.exec() != QDialog::Accepted) return;
        open_paper_dialog(parent, context, *kind, choice.checked_jobs());
    });
}

void open_issued_paper(QWidget* parent, AppContext& context, long long paper_id) {
    run_page_action(parent, QStringLiteral("Issued paper open"), [&] {
        const std::optional<IssuedPaper> issued = client_paper(context.storage(), paper_id);
        // A paper that is not found is thrown rather than prompted here, and is left to the page
        // action around it.
        if (!issued) throw StorageError(QStringLiteral("Документ не найден."));
        PaperDialog dialog(parent, context, *issued, issued_paper_content(*issued));
        dialog.exec();
    });
}

bool void_issued_paper(QWidget* parent, AppContext& context, long long paper_id) {
    bool voided = false;
    run_page_action(parent, QStringLiteral("Paper void"), [&] {
        const std::optional<IssuedPaper> issued = client_paper(context.storage(), paper_id);
        // A missing or already voided paper returns quietly, and the function returns false.
        if (!issued || issued->voided) return;
        const Paper content = issued_paper_content(*issued);
        if (!prompt::confirm_destructive(
                parent, QStringLiteral("Аннулировать документ «%1»?").arg(content.title()),
                QStringLiteral("Аннулировать"), QStringLiteral("Отмена"), APP_NAME,
                QStringLiteral("Документ останется в списке с отметкой «аннулирован», его номер "
                               "больше не будет выдан.")))
            return;
        // voided is set only after void_paper returns. If it throws, the result stays false and
        // nothing is announced.
        void_paper(context.storage(), paper_id);
        voided = true;
        // A paper tied to a client refreshes only that client's views. One without a client
        // announces a change to everything.
        if (issued->client_id)
            context.announce({DataChange::CLIENT, *issued->client_id});
        else
            context.announce_everything();
    });
    return voided;
}
