#pragma once
// Every message box, file dialog and input dialog of the program goes through here; nothing
// else calls QMessageBox, QFileDialog or QInputDialog. Tests script the answers instead of
// clicking real dialogs (see prompt::Script below).
//
// Using it from a page or dialog (title defaults to APP_NAME, "Кронлист"):
//
//   prompt::information(this, "Работа успешно сохранена.");
//   prompt::critical(this, "Не удалось сохранить клиента.\n\n" + error.message());
//   prompt::critical(this, "Не удалось сохранить фотографию ...", APP_NAME, technical_text);
//   if (!prompt::question(this, "Создать работу для этого клиента?")) return;   // Yes/No
//
//   // A destructive confirmation: the destructive button is the only one that goes on.
//   if (!prompt::confirm_destructive(this, "Удалить клиента навсегда?", "Удалить навсегда"))
//       return;
//
//   // Any set of buttons; the answer is the text of the button pressed, or "" when the box was
//   // closed or left with Escape and no button has the reject role.
//   const QString answer = prompt::choose(this, prompt::Icon::Warning, APP_NAME, text,
//       {{"Сохранить", prompt::Role::Accept}, {"Не сохранять", prompt::Role::Destructive},
//        {"Отмена", prompt::Role::Reject}}, "Сохранить");
//
//   const QStringList files = prompt::open_files(this, "Выберите фотографии участка",
//                                                QDir::homePath(), "Изображения (*.png *.jpg)");
//   const QString target = prompt::save_file(this, "Сохранить копию", suggested_path,
//                                            "Резервная копия (*.zip)");      // "" = cancelled
//   const std::optional<QString> name = prompt::get_text(this, "Новая категория", "Название:");
//
// In a test:
//
//   prompt::Script script;                 // while it lives, no dialog is ever shown
//   script.press("Отмена");                // next message box answers with this button
//   script.press_yes();                    // ... or the standard Yes (press_no, press_escape)
//   script.choose_files({"/tmp/a.jpg"});   // next open/save dialog picks these (empty = cancel)
//   script.enter_text("Полив");            // next input dialog (cancel_text() cancels it)
//   ... drive the window ...
//   QCOMPARE(script.asked().size(), 1);
//   QCOMPARE(script.asked()[0].text, "...");
//   QCOMPARE(script.unanswered(), 0);      // prompts that found no queued answer
//
// A box with a single button (information/warning/critical, recorded with the button OK) needs
// no queued answer and never takes one from the queue.
// A prompt that finds no queued answer behaves as if cancelled (Escape, no file, no text) and
// counts in unanswered(). Progress dialogs are not prompts: they go on unless
// cancel_progress() was queued, and are listed in progress_shown().
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/paths.h"

class QWidget;

namespace prompt {

enum class Icon { None, Information, Warning, Critical, Question };

// Roles as the message box knows them; Reject is also what Escape and closing the box choose.
enum class Role { Accept, Reject, Destructive, Yes, No, Action };

struct Button {
    QString text;
    Role role = Role::Accept;
};

// The texts scripted answers use for the standard Yes and No buttons of question().
inline const QString YES = QStringLiteral("Yes");
inline const QString NO = QStringLiteral("No");
inline const QString OK = QStringLiteral("OK");

enum class Kind { Message, OpenFile, OpenFiles, SaveFile, Folder, Text, Item };

// What the program asked, as a test reads it back.
struct Asked {
    Kind kind = Kind::Message;
    QString title;
    QString text;         // message text, or the label of an input dialog
    QString informative;  // message boxes: the informative text under it, "" if none
    QString details;  // critical boxes: the technical text behind "Подробнее", "" if none
    Icon icon = Icon::None;
    QStringList buttons;     // button texts in order (YES/NO for the standard ones)
    QString default_button;  // text of the default button, "" if none
    QString directory;       // file dialogs: start folder or suggested path
    QString filter;          // file dialogs: filter list
    QStringList items;       // get_item: the choices
    QString initial_text;    // get_text / get_item: the preset text or current item
    bool answered = true;    // false when no scripted answer was queued
};

// Message boxes. The title defaults to the product name.
void information(QWidget* parent, const QString& text, const QString& title = APP_NAME);
void warning(QWidget* parent, const QString& text, const QString& title = APP_NAME);
// details: the technical text (an SQL or system error) kept out of the main text and shown only
// on "Подробнее".
void critical(QWidget* parent, const QString& text, const QString& title = APP_NAME,
              const QString& details = QString());

// Standard Yes and No buttons; true only on Yes.
bool question(QWidget* parent, const QString& text, const QString& title = APP_NAME,
              bool default_yes = true);

// A warning box whose destructive button is the only one that goes on; the other button
// ("Отмена" by default) is the reject and default button, so Enter never destroys.
// informative: a second text shown under the first one, if not empty.
bool confirm_destructive(QWidget* parent, const QString& text, const QString& destructive_text,
                         const QString& cancel_text = QStringLiteral("Отмена"),
                         const QString& title = APP_NAME, const QString& informative = QString());

// Any buttons. Returns the text of the button pressed; Escape or closing the box picks the
// first Reject button, or "" when there is none. default_button names the default one.
QString choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
               const QList<Button>& buttons, const QString& default_button = QString(),
               const QString& informative = QString());

// File dialogs; an empty result means cancelled.
QString open_file(QWidget* parent, const QString& title, const QString& directory,
                  const QString& filter = QString());
QStringList open_files(QWidget* parent, const QString& title, const QString& directory,
                       const QString& filter = QString());
// With a suffix, a name chosen without it gets it (with_file_suffix), and a file of the name
// so made that exists already is replaced only after a Yes; "" when the user said No.
QString save_file(QWidget* parent, const QString& title, const QString& suggested_path,
                  const QString& filter = QString(), const QString& suffix = QString());
// A folder chooser; scripted with choose_file(folder).
QString choose_folder(QWidget* parent, const QString& title, const QString& directory);

// Input dialogs; nullopt means cancelled.
std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                const QString& text = QString());
std::optional<QString> get_item(QWidget* parent, const QString& title, const QString& label,
                                const QStringList& items, int current = 0, bool editable = false);

// A modal progress dialog for long work, shown while the object lives. report() is the store's
// progress callback (done, total); it answers false once the user pressed "Отмена". Without
// cancellable the dialog offers no button.
//
//   prompt::ProgressBox box(this, "Сохранение резервной копии…");
//   create_universal_backup(storage, path, true, box.report());
class ProgressBox {
public:
    ProgressBox(QWidget* parent, const QString& text, bool cancellable = true);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;
    std::function<bool(qint64, qint64)> report();

private:
    struct Impl;
    Impl* impl_;
};

// Test seam: while a Script exists, every prompt is answered from its queues and recorded.
class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void press(const QString& button_text);  // next message box: press this button
    void press_yes() { press(YES); }
    void press_no() { press(NO); }
    void press_escape();  // next message box: Escape / close
    void choose_file(const QString& path) { choose_files({path}); }
    void choose_files(const QStringList& paths);  // next file dialog; {} = cancel
    void enter_text(const QString& text);         // next get_text / get_item
    void cancel_text();
    // The next progress dialog answers "stop" from its first report on.
    void cancel_progress();
    // Texts of the progress dialogs shown, in order.
    const QStringList& progress_shown() const { return progress_shown_; }

    const QList<Asked>& asked() const { return asked_; }
    const Asked& last() const { return asked_.last(); }
    int unanswered() const;
    void clear_asked() { asked_.clear(); }

private:
    friend struct ScriptAccess;
    QList<std::optional<QString>> buttons_;  // nullopt = Escape
    QList<QStringList> files_;
    QList<std::optional<QString>> texts_;  // nullopt = cancel
    QList<Asked> asked_;
    QList<bool> progress_cancels_;
    QStringList progress_shown_;
    Script* previous_ = nullptr;
};

}  // namespace prompt
