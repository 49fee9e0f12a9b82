/*
 * Writes the calendar file on a worker thread and records its outcome on the window's thread.
 * start() copies what the write needs into a Job that the runner and the thread share, then starts
 * the thread. worker_done() deletes the thread and records the outcome. It is reached from the
 * thread's finished signal, or directly from wait() and the destructor. A request made during a
 * write sets again_, and one more write follows the current one. changed_ is set by any context
 * change and cleared when a write begins.
 */
#include "ui/flows/calendar_file.h"

#include <QThread>
#include <exception>

#include "app/clock.h"
#include "app/log.h"
#include "exchange/auto_calendar.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"

// Its inputs are copied on the window's thread before the start, so the worker never reaches the
// context. The worker only fills outcome, which is read once the thread has ended.
struct CalendarFileRunner::Job {
    QString db_path;
    QString path;
    QDateTime now;
    auto_calendar::Outcome outcome;
};

CalendarFileRunner::CalendarFileRunner(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {
    connect(&context_, &AppContext::changed, this, [this] { changed_ = true; });
}

CalendarFileRunner::~CalendarFileRunner() {
    // Cleared first, so that worker_done below starts no further write while the runner is being
    // destroyed.
    again_ = false;
    if (!thread_) return;
    thread_->wait();
    worker_done();
}

bool CalendarFileRunner::running() const {
    return thread_ != nullptr;
}

bool CalendarFileRunner::start() {
    if (thread_) {
        // Only noted here: worker_done starts it after the current write, and any number of
        // requests made meanwhile become one write.
        again_ = true;
        return false;
    }
    try {
        const Storage& storage = context_.storage();
        if (!auto_calendar::enabled(storage)) return false;
        job_ = std::make_shared<Job>();
        job_->db_path = storage.db_path;
        job_->path = auto_calendar::path(storage);
        job_->now = clock_::now();
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Calendar file not started: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // The file holds the data as of this moment; a later change asks for the next write.
    changed_ = false;
    // The thread holds its own reference, so worker_done can move job_ away without touching the
    // worker's Job.
    std::shared_ptr<Job> job = job_;
    thread_ = QThread::create(
        [job] { job->outcome = auto_calendar::write(job->db_path, job->path, job->now); });
    thread_->setObjectName(QStringLiteral("calendar file"));
    connect(thread_, &QThread::finished, this, &CalendarFileRunner::worker_done);
    thread_->start(QThread::LowPriority);
    return true;
}

void CalendarFileRunner::wait() {
    // A loop because worker_done may start the write asked for meanwhile, which makes thread_
    // non-null again.
    while (thread_) {
        thread_->wait();
        worker_done();
    }
}

void CalendarFileRunner::write_on_close() {
    wait();
    // Read after the first wait: a write made during that wait clears the flag again.
    if (changed_) start();
    wait();
}

void CalendarFileRunner::worker_done() {
    // Returns when the thread was already handled by an earlier call, or is still working.
    if (!thread_ || thread_->isRunning()) return;
    delete thread_;
    thread_ = nullptr;
    const std::shared_ptr<Job> job = std::move(job_);
    try {
        // A failure here is only logged, so finished is still emitted and a pending write still
        // starts.
        auto_calendar::record(context_.storage(), job->outcome);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Calendar file outcome not stored: ") +
                       QString::fromUtf8(e.what()));
    }
    // The copies card shows the calendar file's outcome beside the copy's.
    context_.announce_auto_copy();
    Q_EMIT finished();
    if (again_) {
        again_ = false;
        start();
    }
}
