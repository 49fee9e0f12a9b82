#pragma once
// The system print dialog goes through here and nowhere else, like the message and file
// dialogs go through prompt: tests answer it from a script instead of a real dialog.
//
//   if (!print_prompt::ask(this, printer)) return;   // cancelled: print nothing
//   render(printer);
//
// In a test:
//
//   print_prompt::Script script;
//   script.accept(dir.filePath("printed.pdf"));  // as "print to file": the printer writes a PDF
//   script.cancel();                             // the next dialog is cancelled
//   ... press "Печать" ...
//   QCOMPARE(script.asked(), 1);
#include <QList>
#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace print_prompt {

// Shows the print dialog on printer; true when the user chose to print, the printer then holding
// the settings chosen there.
bool ask(QWidget* parent, QPrinter* printer);

// While a Script exists, print dialogs are answered from its queue; a dialog that finds no
// answer counts as cancelled and in unanswered().
class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Accept the next dialog; with a path the printer is set to write a PDF file there.
    void accept(const QString& pdf_path = QString());
    void cancel();

    int asked() const { return asked_; }
    int unanswered() const { return unanswered_; }

private:
    friend bool ask(QWidget*, QPrinter*);
    QList<std::optional<QString>> answers_;  // nullopt = cancel
    int asked_ = 0;
    int unanswered_ = 0;
    Script* previous_ = nullptr;
};

}  // namespace print_prompt
