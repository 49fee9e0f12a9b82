#pragma once
// The window's side of the phone calendar kept in the automatic copies' folder: the file is
// written on a worker thread (the window never waits for it) after the day's automatic copy,
// when the switch is turned on, and once more when the window closes after a change.
#include <QObject>
#include <memory>

class AppContext;
class QThread;
class QWidget;

class CalendarFileRunner : public QObject {
    Q_OBJECT
public:
    // parent: the window, where the settings page finds the runner.
    CalendarFileRunner(AppContext& context, QObject* parent = nullptr);
    // Waits for a write still running (it is short) and records it.
    ~CalendarFileRunner() override;

    // Starts writing the file when the switch is on. While a write runs, one more is made
    // after it, so the file ends with the latest data. False when nothing was started.
    bool start();
    bool running() const;
    // Blocks until the running write (and one asked for meanwhile) has ended and is recorded.
    void wait();
    // Something changed since the last write began.
    bool changed() const { return changed_; }
    // On closing: when the switch is on and the data changed since the last write, the file
    // is written again; returns once it is done.
    void write_on_close();

Q_SIGNALS:
    // After the outcome is stored in the settings (the card reads it from there).
    void finished();

private:
    struct Job;
    void worker_done();

    AppContext& context_;
    std::shared_ptr<Job> job_;
    QThread* thread_ = nullptr;
    bool changed_ = false;
    bool again_ = false;
};
