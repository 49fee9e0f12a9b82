/*
 * Each prompt function first checks active_script. While a Script exists, the function builds an
 * Asked record and takes its answer from ScriptAccess, which pops the Script's queues and appends
 * the record. Otherwise it shows the real Qt dialog. Message boxes pass through plain_texts, and
 * choose maps each Role to a box role, with the first Reject button as the escape answer.
 * ProgressBox keeps its dialog behind an Impl that report()'s callback captures.
 */
#include "ui/kit/prompt.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "app/file_names.h"

namespace prompt {

namespace {

// The Script whose queues answer prompts now, or null when real dialogs are shown; Script's
// constructor sets it and its destructor restores the one before.
Script* active_script = nullptr;

// Message texts often carry stored names and comments: never read them as markup.
void plain_texts(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // setTextFormat on the box covers only its main text, so its child labels, the informative
    // text among them, are switched one by one.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

QMessageBox::Icon box_icon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole box_role(Role role) {
    switch (role) {
        case Role::Accept:
            return QMessageBox::AcceptRole;
        case Role::Reject:
            return QMessageBox::RejectRole;
        case Role::Destructive:
            return QMessageBox::DestructiveRole;
        case Role::Yes:
            return QMessageBox::YesRole;
        case Role::No:
            return QMessageBox::NoRole;
        case Role::Action:
            return QMessageBox::ActionRole;
    }
    // Reached only by a value outside the enum.
    return QMessageBox::AcceptRole;
}

// The answer for Escape or closing the box: the first Reject button's text, or an empty string
// when no button rejects.
QString escape_answer(const QList<Button>& buttons) {
    for (const Button& b : buttons)
        if (b.role == Role::Reject) return b.text;
    return QString();
}

Asked message_asked(Icon icon, const QString& title, const QString& text,
                    const QList<Button>& buttons, const QString& default_button) {
    Asked a;
    a.kind = Kind::Message;
    a.title = title;
    a.text = text;
    a.icon = icon;
    // Only texts are kept, in order, so tests compare labels rather than roles.
    for (const Button& b : buttons) a.buttons << b.text;
    a.default_button = default_button;
    return a;
}

}  // namespace

// Reaches into the active script's queues; kept out of the header's public surface.
struct ScriptAccess {
    static Script* script() { return active_script; }

    // The button a scripted message box answers with; records the box.
    static QString button(Asked asked, const QList<Button>& buttons) {
        Script* s = active_script;
        // Starts as the escape answer, which is also what an empty queue, a scripted Escape
        // (nullopt) or an unknown text yields. Example: with buttons Сохранить, Не сохранять,
        // Отмена and Удалить queued, the entry is popped, the record is marked unanswered and
        // Отмена is returned.
        QString answer = escape_answer(buttons);
        if (buttons.size() == 1) {
            // A notice with a single button needs no answer and leaves the queue alone.
            answer = buttons.first().text;
        } else if (s->buttons_.isEmpty()) {
            // asked is a copy, so clearing answered here only marks the record appended below.
            asked.answered = false;
        } else {
            const std::optional<QString> next = s->buttons_.takeFirst();
            if (next) {
                if (asked.buttons.contains(*next))
                    answer = *next;
                else
                    asked.answered = false;  // scripted a button the box does not have
            }
        }
        // Every prompt is recorded, answered or not, in the order asked.
        s->asked_ << asked;
        return answer;
    }

    static QStringList files(Asked asked) {
        Script* s = active_script;
        QStringList answer;
        // A queued empty list is a cancel and still counts as answered; only an empty queue leaves
        // the record unanswered.
        if (s->files_.isEmpty())
            asked.answered = false;
        else
            answer = s->files_.takeFirst();
        s->asked_ << asked;
        return answer;
    }

    // Whether the next scripted progress dialog stops; records the dialog.
    static bool progress_stops(const QString& text) {
        Script* s = active_script;
        s->progress_shown_ << text;
        // Each dialog pops at most one queued cancel; with none queued it runs on.
        return !s->progress_cancels_.isEmpty() && s->progress_cancels_.takeFirst();
    }

    static std::optional<QString> text(Asked asked) {
        Script* s = active_script;
        std::optional<QString> answer;
        if (s->texts_.isEmpty())
            asked.answered = false;
        else
            answer = s->texts_.takeFirst();
        s->asked_ << asked;
        return answer;
    }
};

QString choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
               const QList<Button>& buttons, const QString& default_button,
               const QString& informative) {
    if (active_script) {
        Asked asked = message_asked(icon, title, text, buttons, default_button);
        asked.informative = informative;
        return ScriptAccess::button(asked, buttons);
    }

    QMessageBox box(box_icon(icon), title, text, QMessageBox::NoButton, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    plain_texts(box);
    // Buttons are added in their given order, so made holds each at the same index as in buttons.
    QList<QPushButton*> made;
    QPushButton* escape = nullptr;
    for (const Button& b : buttons) {
        QPushButton* button = box.addButton(b.text, box_role(b.role));
        made << button;
        if (b.text == default_button) box.setDefaultButton(button);
        // Only the first Reject button becomes the escape button, matching what escape_answer
        // returns when scripted.
        if (b.role == Role::Reject && !escape) escape = button;
    }
    if (escape) box.setEscapeButton(escape);
    box.exec();
    // When the clicked button is not among made, for instance none was pressed, the escape answer
    // is returned.
    const int index = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (index < 0) return escape_answer(buttons);
    return buttons.at(index).text;
}

namespace {

// Qt names the details button "Показать подробности..." and relabels it on every click; the
// program's own short name is put back each time.
void name_details_button(QMessageBox& box) {
    // notice adds only Ok, so the ActionRole button treated here is the one setDetailedText
    // brought.
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) != QMessageBox::ActionRole) continue;
        const QString show = QStringLiteral("Подробнее");
        const QString hide = QStringLiteral("Скрыть подробности");
        button->setText(show);
        // Shared by the lambda's copies so the shown state survives between clicks; it starts
        // hidden, matching the text just set.
        auto shown = std::make_shared<bool>(false);
        // Queued: Qt relabels the button in its own handler, which may run after this one.
        QObject::connect(
            button, &QAbstractButton::clicked, button,
            [button, shown, show, hide] {
                *shown = !*shown;
                button->setText(*shown ? hide : show);
            },
            Qt::QueuedConnection);
    }
}

void notice(QWidget* parent, Icon icon, const QString& text, const QString& title,
            const QString& details = QString()) {
    if (active_script) {
        // A single OK button: ScriptAccess returns it without touching the button queue, so a
        // notice never uses up a queued press.
        const QList<Button> ok = {{OK, Role::Accept}};
        Asked asked = message_asked(icon, title, text, ok, OK);
        asked.details = details;
        ScriptAccess::button(asked, ok);
        return;
    }
    QMessageBox box(box_icon(icon), title, text, QMessageBox::Ok, parent);
    plain_texts(box);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // Only after setDetailedText, since that call is what gives the box its details button.
        name_details_button(box);
    }
    box.exec();
}

}  // namespace

void information(QWidget* parent, const QString& text, const QString& title) {
    notice(parent, Icon::Information, text, title);
}

void warning(QWidget* parent, const QString& text, const QString& title) {
    notice(parent, Icon::Warning, text, title);
}

void critical(QWidget* parent, const QString& text, const QString& title, const QString& details) {
    notice(parent, Icon::Critical, text, title, details);
}

bool question(QWidget* parent, const QString& text, const QString& title, bool default_yes) {
    if (active_script) {
        const QList<Button> buttons = {{YES, Role::Yes}, {NO, Role::No}};
        const Asked asked =
            message_asked(Icon::Question, title, text, buttons, default_yes ? YES : NO);
        // No button here has the Reject role, so an empty queue or a scripted Escape yields an
        // empty string and so false, as pressing No would.
        return ScriptAccess::button(asked, buttons) == YES;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    plain_texts(box);
    box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // exec returns the standard button pressed; Escape picks No.
    return box.exec() == QMessageBox::Yes;
}

bool confirm_destructive(QWidget* parent, const QString& text, const QString& destructive_text,
                         const QString& cancel_text, const QString& title,
                         const QString& informative) {
    const QString answer =
        choose(parent, Icon::Warning, title, text,
               {{destructive_text, Role::Destructive}, {cancel_text, Role::Reject}}, cancel_text,
               informative);
    // The cancel button is both default and reject, so Enter, Escape or closing the box all give
    // cancel_text and false.
    return answer == destructive_text;
}

namespace {

QStringList scripted_files(Kind kind, const QString& title, const QString& directory,
                           const QString& filter) {
    Asked a;
    a.kind = kind;
    a.title = title;
    a.directory = directory;
    a.filter = filter;
    return ScriptAccess::files(a);
}

}  // namespace

QString open_file(QWidget* parent, const QString& title, const QString& directory,
                  const QString& filter) {
    // value(0) turns a cancelled, empty list into an empty string; further scripted paths are
    // ignored.
    if (active_script) return scripted_files(Kind::OpenFile, title, directory, filter).value(0);
    return QFileDialog::getOpenFileName(parent, title, directory, filter);
}

QStringList open_files(QWidget* parent, const QString& title, const QString& directory,
                       const QString& filter) {
    if (active_script) return scripted_files(Kind::OpenFiles, title, directory, filter);
    return QFileDialog::getOpenFileNames(parent, title, directory, filter);
}

QString save_file(QWidget* parent, const QString& title, const QString& suggested_path,
                  const QString& filter, const QString& suffix) {
    const QString chosen =
        active_script ? scripted_files(Kind::SaveFile, title, suggested_path, filter).value(0)
                      : QFileDialog::getSaveFileName(parent, title, suggested_path, filter);
    // Cancelled, or no suffix wanted: the name goes back as chosen.
    if (chosen.isEmpty() || suffix.isEmpty()) return chosen;
    const QString target = with_file_suffix(chosen, suffix);
    // The file dialog asked about the name typed, not this one.
    if (target != chosen && QFileInfo::exists(target) &&
        !question(parent, QStringLiteral("Файл с таким именем уже существует. Заменить его?"),
                  APP_NAME, false))
        return QString();
    return target;
}

QString choose_folder(QWidget* parent, const QString& title, const QString& directory) {
    // Answered from the file queue, first path only, which is why choose_file(folder) scripts it.
    if (active_script) return scripted_files(Kind::Folder, title, directory, QString()).value(0);
    return QFileDialog::getExistingDirectory(parent, title, directory);
}

std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                const QString& text) {
    if (active_script) {
        Asked a;
        a.kind = Kind::Text;
        a.title = title;
        a.text = label;
        // The label is recorded as the text, the preset as initial_text.
        a.initial_text = text;
        return ScriptAccess::text(a);
    }
    bool ok = false;
    const QString value = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> get_item(QWidget* parent, const QString& title, const QString& label,
                                const QStringList& items, int current, bool editable) {
    if (active_script) {
        Asked a;
        a.kind = Kind::Item;
        a.title = title;
        a.text = label;
        a.items = items;
        // value gives an empty string when current lies outside items; a scripted answer need not
        // be one of items.
        a.initial_text = items.value(current);
        return ScriptAccess::text(a);
    }
    bool ok = false;
    const QString value =
        QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
    if (!ok) return std::nullopt;
    return value;
}

struct ProgressBox::Impl {
    // Null when scripted, because only the real path builds it.
    std::unique_ptr<QProgressDialog> dialog;
    // Decided once, at construction, from the script's cancel queue.
    bool scripted_stop = false;
    bool scripted = false;
};

ProgressBox::ProgressBox(QWidget* parent, const QString& text, bool cancellable) : impl_(new Impl) {
    if (active_script) {
        impl_->scripted = true;
        impl_->scripted_stop = ScriptAccess::progress_stops(text);
        return;
    }
    impl_->dialog = std::make_unique<QProgressDialog>(
        text, cancellable ? QStringLiteral("Отмена") : QString(), 0, 1000, parent);
    QProgressDialog& d = *impl_->dialog;
    d.setWindowTitle(APP_NAME);
    d.setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // dialog, so it stays until the ProgressBox is destroyed.
    d.setAutoClose(false);
    d.setAutoReset(false);
    // The dialog appears only when the work is estimated to take longer than 400 ms.
    d.setMinimumDuration(400);
    d.setValue(0);
}

ProgressBox::~ProgressBox() {
    // Deleting Impl destroys the dialog too, which closes it.
    delete impl_;
}

std::function<bool(qint64, qint64)> ProgressBox::report() {
    // The callback holds impl_ itself, so it works only while this ProgressBox exists.
    return [impl = impl_](qint64 done, qint64 total) {
        if (impl->scripted) return !impl->scripted_stop;
        QProgressDialog& d = *impl->dialog;
        // A modal dialog's setValue also runs the events, so the window repaints and the
        // button answers while the work goes on.
        const int value = total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 999)) : 0;
        d.setValue(value);
        return !d.wasCanceled();
    };
}

Script::Script() : previous_(active_script) {
    // The Script that was active is kept in previous_ for the destructor, so scripts nest and the
    // newest one answers.
    active_script = this;
}

Script::~Script() {
    active_script = previous_;
}

void Script::press(const QString& button_text) {
    buttons_ << button_text;
}

void Script::press_escape() {
    // nullopt makes the next box answer as Escape would: with its first Reject button, or an empty
    // string.
    buttons_ << std::nullopt;
}

void Script::choose_files(const QStringList& paths) {
    // An empty list queued here is a cancel, not a missing answer.
    files_ << paths;
}

void Script::enter_text(const QString& text) {
    texts_ << text;
}

void Script::cancel_text() {
    texts_ << std::nullopt;
}

void Script::cancel_progress() {
    progress_cancels_ << true;
}

int Script::unanswered() const {
    int n = 0;
    // Counts prompts that found no usable answer: empty queues, and button texts the box did not
    // have.
    for (const Asked& a : asked_)
        if (!a.answered) ++n;
    return n;
}

}  // namespace prompt
