/*
 * Runs the daily automatic copy on a QThread and offers recovery from the newest usable copy when
 * damage is reported. AutoCopyRunner holds at most one Job and shares it with the worker through a
 * shared_ptr; the worker only fills in the job's outcome. worker_done, reached from the finished
 * signal, from wait or from the destructor, deletes the thread and records the outcome on the
 * window's thread. watch_for_damage routes each damage report through a queued call to
 * offer_recovery_now. That function first waits for any running copy, then closes, replaces and
 * reopens the store.
 */
#include "ui/flows/auto_copy.h"

#include <sqlite3.h>

#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <exception>

#include "app/clock.h"
#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_copies.h"
#include "storage/database_damage.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/kit/first_paint.h"
#include "ui/kit/prompt.h"

// stop is atomic because the worker's progress callback reads it while the window's thread may set
// it. outcome is written by the worker and read only after the thread has finished.
struct AutoCopyRunner::Job {
    QString db_path;
    QString folder;
    QDateTime now;
    std::atomic<bool> stop{false};
    auto_copies::Outcome outcome;
    bool recorded = false;
};

AutoCopyRunner::AutoCopyRunner(AppContext& context, QWidget* window)
    : context_(context), window_(window) {}

AutoCopyRunner::~AutoCopyRunner() {
    if (!thread_) return;
    // Closing: the copy stops at its next slice and removes its temporary file.
    job_->stop = true;
    // Waiting first means isRunning is false inside worker_done, so the thread is deleted and a
    // finished outcome is recorded.
    thread_->wait();
    worker_done();
}

bool AutoCopyRunner::running() const {
    return thread_ != nullptr;
}

bool AutoCopyRunner::start_if_due() {
    // A call made while a copy runs returns false and leaves the current job alone.
    if (thread_) return false;
    try {
        const auto_copies::Settings settings = auto_copies::read_settings(context_.storage());
        const QDateTime now = clock_::now();
        // When no copy is due, neither a job nor a thread is created.
        if (!auto_copies::is_due(settings, now.date())) return false;
        job_ = std::make_shared<Job>();
        job_->db_path = context_.storage().db_path;
        job_->folder = settings.folder;
        job_->now = now;
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Auto copy not started: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // The worker holds the job, not this object: it reads only the job's own fields.
    std::shared_ptr<Job> job = job_;
    // The lambda copies the shared_ptr, so the Job stays alive until both the worker and
    // worker_done have dropped it.
    thread_ = QThread::create([job] {
        job->outcome = auto_copies::make_copy(job->db_path, job->folder, job->now,
                                              [job](qint64, qint64) { return !job->stop; });
    });
    thread_->setObjectName(QStringLiteral("auto copy"));
    // finished is emitted on the worker thread, and with this as the receiver the call is queued,
    // so worker_done runs on the window's thread.
    connect(thread_, &QThread::finished, this, &AutoCopyRunner::worker_done);
    // Idle priority: on a busy machine the window's thread always goes first, the copy waits.
    thread_->start(QThread::IdlePriority);
    return true;
}

void AutoCopyRunner::start_after_first_paint() {
    after_first_paint(window_, this, [this] { start_if_due(); });
}

void AutoCopyRunner::wait() {
    if (!thread_) return;
    thread_->wait();
    worker_done();
}

void AutoCopyRunner::worker_done() {
    // A queued finished that arrives after wait or the destructor has already cleaned up finds
    // thread_ null and does nothing.
    if (!thread_ || thread_->isRunning()) return;
    delete thread_;
    thread_ = nullptr;
    const std::shared_ptr<Job> job = std::move(job_);
    // A cancelled copy is neither recorded nor announced, and finished is not emitted for it.
    if (job->outcome.status == auto_copies::Outcome::Cancelled) return;
    try {
        auto_copies::record(context_.storage(), job->outcome);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Auto copy outcome not stored: ") +
                       QString::fromUtf8(e.what()));
    }
    // The copy read every page and found some damaged: the same news as a query meeting it.
    if (job->outcome.status == auto_copies::Outcome::Damaged)
        database_damage::note(SQLITE_CORRUPT, job->outcome.error);
    context_.announce_auto_copy();
    Q_EMIT finished();
}

QString recovery_button_text(const QDate& day) {
    return QStringLiteral("Восстановить из автокопии от ") +
           day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString recovered_text(const QDate& day, const QString& damaged_kept_as) {
    QString text = QStringLiteral("Данные восстановлены из автокопии от ") +
                   day.toString(QStringLiteral("dd.MM.yyyy")) +
                   QStringLiteral(
                       ". Вы видите данные на этот день: изменения, сделанные позже, "
                       "в копию не вошли.");
    // The line with the path is added only when recover returned a name for the set-aside file.
    if (!damaged_kept_as.isEmpty())
        text += QStringLiteral("\n\nПовреждённый файл сохранён:\n") +
                QDir::toNativeSeparators(damaged_kept_as);
    return text;
}

void watch_for_damage(QWidget* window, AppContext& context, AutoCopyRunner* runner) {
    // The QPointers let the queued call see whether the window or the runner has been destroyed. A
    // destroyed runner arrives as null, and the wait is then skipped.
    QPointer<QWidget> guard(window);
    QPointer<AutoCopyRunner> copies(runner);
    database_damage::reset();
    database_damage::set_listener([guard, &context, copies](const QString&) {
        // Told after the failing call has unwound, never from inside the store.
        QTimer::singleShot(0, guard, [guard, &context, copies] {
            if (guard) offer_recovery_now(guard, context, copies);
        });
    });
    // The listener captures context by reference, so it is cleared when the window is destroyed.
    QObject::connect(window, &QObject::destroyed, [] { database_damage::set_listener({}); });
}

void offer_recovery_now(QWidget* window, AppContext& context, AutoCopyRunner* runner) {
    // No copy may be reading the file while it is closed and replaced.
    if (runner) runner->wait();
    Storage& storage = context.storage();
    const QString db_path = storage.db_path;
    const QString text =
        QStringLiteral(
            "Файл данных Кронлиста повреждён: SQLite не может прочитать часть записей. "
            "Изменения, сделанные сейчас, могут не сохраниться.\n\nФайл данных:\n") +
        QDir::toNativeSeparators(db_path);
    const std::optional<auto_copies::Found> found =
        auto_copies::newest_usable(auto_copies::folders_for_recovery(db_path));
    // Without a usable copy, only the message and the backup folder are shown; the store stays
    // open and untouched.
    if (!found) {
        prompt::critical(window, text +
                                     QStringLiteral("\n\nПригодной автокопии нет. Резервные "
                                                    "копии лежат в папке «07 резервные копии»:\n") +
                                     QDir::toNativeSeparators(app_paths().BACKUP_DIR));
        return;
    }
    const QString restore = recovery_button_text(found->day);
    const QString answer = prompt::choose(
        window, prompt::Icon::Critical, APP_NAME,
        text + QStringLiteral("\n\nПовреждённый файл будет сохранён рядом под другим именем."),
        {{restore, prompt::Role::Accept},
         {QStringLiteral("Продолжить без восстановления"), prompt::Role::Reject}},
        restore);
    // Any answer other than the restore button, including closing the box, leaves the data as they
    // are.
    if (answer != restore) return;
    // The connection is closed before recover so that the database file can be replaced.
    storage.close_connection();
    QString aside;
    try {
        aside = auto_copies::recover(found->path, db_path);
    } catch (const std::exception& e) {
        // recover failed, so the connection is reopened on the old file before the error is shown.
        storage.open_connection();
        prompt::critical(window, QStringLiteral("Не удалось восстановить данные из автокопии."),
                         APP_NAME, QString::fromUtf8(e.what()));
        return;
    }
    try {
        // init_schema runs on the restored file before record_restored writes into it.
        storage.open_connection();
        storage.init_schema();
        auto_copies::record_restored(storage, found->path);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Reopen after auto copy recovery failed: ") +
                       QString::fromUtf8(e.what()));
        prompt::critical(window,
                         QStringLiteral("Данные восстановлены, но открыть их не удалось. "
                                        "Перезапустите Кронлист."),
                         APP_NAME, QString::fromUtf8(e.what()));
        return;
    }
    // The damage state is reset only on this path; every failure path above returns without
    // resetting it.
    database_damage::reset();
    context.announce_data_replaced();
    prompt::information(window, recovered_text(found->day, aside));
}
