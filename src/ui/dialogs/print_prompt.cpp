/*
 * Answers print dialogs from the innermost live Script, or shows a real QPrintDialog when there is
 * none. Scripts nest as a stack through previous_, so they must be destroyed in the reverse order
 * of their creation.
 */
#include "ui/dialogs/print_prompt.h"

#include <QPrintDialog>
#include <QPrinter>

namespace print_prompt {

namespace {
Script* active_script = nullptr;
}

Script::Script() : previous_(active_script) {
    active_script = this;
}

Script::~Script() {
    active_script = previous_;
}

void Script::accept(const QString& pdf_path) {
    answers_ << std::optional<QString>(pdf_path);
}

void Script::cancel() {
    answers_ << std::nullopt;
}

bool ask(QWidget* parent, QPrinter* printer) {
    if (Script* script = active_script) {
        ++script->asked_;
        if (script->answers_.isEmpty()) {
            ++script->unanswered_;
            return false;
        }
        const std::optional<QString> answer = script->answers_.takeFirst();
        if (!answer) return false;
        // An empty answer accepts without touching the printer, so printing goes ahead with
        // whatever settings the printer already had.
        if (!answer->isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(*answer);
        }
        return true;
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace print_prompt
