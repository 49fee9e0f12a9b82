#pragma once
// The window's side of the automatic copies: today's copy made on a worker thread once the
// window has painted (so the start and the window never wait for it), and the offer of the
// newest good copy when the database turns out damaged while the window runs.
#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

class AppContext;
class QThread;
class QWidget;

class AutoCopyRunner : public QObject {
    Q_OBJECT
public:
    AutoCopyRunner(AppContext& context, QWidget* window);
    // A copy still being made is stopped and its temporary file dropped; a finished one is
    // recorded. Never leaves a half file under the final name.
    ~AutoCopyRunner() override;

    // Starts today's copy when it is due and none is running; false otherwise.
    bool start_if_due();
    // Starts it once the window has painted its first frame.
    void start_after_first_paint();
    bool running() const;
    // Blocks until the running copy has ended and its outcome is recorded.
    void wait();

Q_SIGNALS:
    // After the outcome is stored in the settings (the card reads it from there).
    void finished();

private:
    struct Job;
    void worker_done();

    AppContext& context_;
    QWidget* window_;
    std::shared_ptr<Job> job_;
    QThread* thread_ = nullptr;
};

// "Восстановить из автокопии от DD.MM.YYYY".
QString recovery_button_text(const QDate& day);
// What the window says once a copy's data are in place.
QString recovered_text(const QDate& day, const QString& damaged_kept_as);

// Installs the damage listener for this window: the first damage SQLite reports is told at once
// (after the failing call has returned) with the offer of the newest good automatic copy.
void watch_for_damage(QWidget* window, AppContext& context, AutoCopyRunner* runner);
// The message and the offer; on "Восстановить…" the store is closed, the copy put in place, the
// store opened on it and every page told that the data were replaced.
void offer_recovery_now(QWidget* window, AppContext& context, AutoCopyRunner* runner);
