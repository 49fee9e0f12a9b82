#pragma once
// Drives modal dialogs that the code under test runs with exec(): while a DialogCatcher lives,
// every modal dialog shown is recorded and handed to `act` as soon as its own event loop runs;
// a dialog that `act` leaves open is then rejected, so a test never hangs on one it did not
// expect. Message boxes go through prompt::Script instead and are never shown.
//
//   DialogCatcher catcher([&](QDialog* d) { qobject_cast<JobDialog*>(d)->save_button->click(); });
//   window.open_job_dialog(job_id);
//   QCOMPARE(catcher.shown, QStringList({"JobDialog"}));
#include <QObject>
#include <QStringList>
#include <functional>

class QDialog;

class DialogCatcher : public QObject {
public:
    explicit DialogCatcher(std::function<void(QDialog*)> act = {});
    ~DialogCatcher() override;

    QStringList shown;  // class names of the dialogs shown, in order

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QDialog*)> act_;
};
