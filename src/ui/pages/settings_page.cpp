/*
 * Builds the settings page in two equal halves. The left half holds the arborist's personal data
 * form, the seasonal call message template, the backup card, the daily auto copy and calendar file
 * switches, and an about card. The right half holds the work type chips, the expense categories
 * and a contacts card. Every button and switch runs its handler through run_page_action, either
 * directly or through act. refresh_settings loads every shown value from storage and rebuilds the
 * chips and the category list, and each handler writes to storage and then refreshes only the part
 * it touched.
 */
#include "ui/pages/settings_page.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <vector>

#include "app/log.h"
#include "app/paths.h"
#include "exchange/auto_calendar.h"
#include "documents/papers/paper.h"
#include "exchange/auto_copies.h"
#include "storage/storage.h"
#include "ui/flows/backup_commands.h"
#include "ui/flows/calendar_file.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/error_kind.h"
#include "ui/kit/wrap_label.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/logic/call_list.h"
#include "ui/logic/work_type_chip.h"
#include "ui/pages/contacts_card.h"

namespace {

// Buttons side by side while they fit the column, one under another when it is narrower (a
// 1280 px window leaves the left column about 400 px), so that no button's text is cut.
class ButtonRow : public QWidget {
public:
    // The buttons are kept so that resizeEvent can measure them again; the trailing stretch holds
    // them to the left while they sit side by side.
    ButtonRow(std::initializer_list<QPushButton*> buttons) : buttons_(buttons) {
        setObjectName(QStringLiteral("transparentBox"));
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* b : buttons_) layout_->addWidget(b);
        layout_->addStretch(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The width needed is the spacing between the buttons plus each button's size hint. For
        // example, buttons of 150 and 170 px with a spacing of 6 need 326 px, so a width of 320
        // stacks them and a width of 326 or more keeps them in a row.
        int needed = layout_->spacing() * int(buttons_.size() - 1);
        for (QPushButton* b : buttons_) needed += b->sizeHint().width();
        const auto direction =
            event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is set only when it changes, so a resize that stays on the same side of
        // the threshold does not relayout the row.
        if (layout_->direction() != direction) layout_->setDirection(direction);
        QWidget::resizeEvent(event);
    }

private:
    std::vector<QPushButton*> buttons_;
    QBoxLayout* layout_ = nullptr;
};

// With wrap set, a WrapLabel is made instead of a plain QLabel. The object name selects the style
// sheet rule, such as sectionTitle or muted.
QLabel* named_label(const QString& text, const QString& object_name, bool wrap = false) {
    auto* label = wrap ? new WrapLabel(text) : new QLabel(text);
    label->setObjectName(object_name);
    return label;
}

// An object name is given only when one is passed, so plain buttons are left unnamed.
QPushButton* button(const QString& text, const QString& object_name = QString()) {
    auto* b = new QPushButton(text);
    if (!object_name.isEmpty()) b->setObjectName(object_name);
    return b;
}

QFrame* half_panel() {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("panel"));
    // A zero minimum lets the panel become narrower than its content's hint.
    frame->setMinimumWidth(0);
    // The two halves stay equal whatever their content, so the page never scrolls sideways.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return frame;
}

// "&" on a button would turn into a shortcut mark.
QString button_text(const QString& text) {
    // For example, "Pruning & felling" becomes "Pruning && felling", which the button shows with a
    // single &.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

// A work type as a chip: its text fitted to the width the grid gives it, on two lines or cut
// with "…", never cut off mid-word by the button's edge; the whole name is the tool tip.
class WorkTypeChip : public QPushButton {
public:
    // name_ keeps the full name for fitting and for the tool tip. The whole escaped name is only
    // the first text, and it is replaced once the chip is resized or styled.
    explicit WorkTypeChip(const QString& name) : name_(name) {
        setToolTip(plain_tool_tip(name));
        setText(button_text(name));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base class handles the resize first, so fit measures the chip at its new size.
        QPushButton::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        // The style sheet sets the font and padding when the chip is polished.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
    }

private:
    // Room is the width of the contents rectangle that the style reports for the chip's current
    // option, which is the chip's width minus the style's frame and padding. The raw name is
    // fitted to that room with the chip's font, and only then are its ampersands doubled.
    void fit() {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room =
            style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        const QString fitted = button_text(fit_work_type_chip_text(name_, fontMetrics(), room));
        // The text is set only when it changes, so a resize that yields the same fitted text does
        // not ask for another layout.
        if (fitted != text()) setText(fitted);
    }
    QString name_;
};

}  // namespace

// Both halves get a stretch of 1 in one row, and their Ignored size policy makes those stretch
// factors alone decide the widths.
SettingsPage::SettingsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    layout = page(this, QStringLiteral("Настройки"));
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    row->addWidget(build_left(), 1);
    row->addWidget(build_right(), 1);
    layout->addLayout(row);
    // When an auto copy is recorded, only the auto copy card is refreshed. A failure while reading
    // is logged and leaves the card as it was, instead of letting the exception leave the slot.
    connect(&ctx, &AppContext::auto_copy_recorded, this, [this] {
        try {
            refresh_auto_copies();
        } catch (const std::exception& e) {
            diagnostic_log(QStringLiteral("Auto copies card not refreshed: ") +
                           QString::fromUtf8(e.what()));
        }
    });
}

// The left half is built top to bottom: form, template, save button, backup card, auto copy box
// and about card. The fields are filled by refresh_settings and written by save_arborist_settings
// under setting keys that match their names.
QWidget* SettingsPage::build_left() {
    QFrame* frame = half_panel();
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(18, 18, 18, 18);
    box->setSpacing(12);
    box->addWidget(named_label(QStringLiteral("Личные данные"), QStringLiteral("sectionTitle")));

    arborist_name = new QLineEdit;
    arborist_specialization = new QLineEdit;
    arborist_phone = new QLineEdit;
    arborist_city = new QLineEdit;
    arborist_company = new QLineEdit;
    arborist_inn = new QLineEdit;
    arborist_inn->setObjectName(QStringLiteral("arborist_inn"));
    arborist_requisites = new QPlainTextEdit;
    arborist_requisites->setObjectName(QStringLiteral("arborist_requisites"));
    arborist_requisites->setPlaceholderText(
        QStringLiteral("Банк, расчётный счёт, карта или телефон для быстрого платежа"));
    arborist_requisites->setMaximumHeight(90);
    arborist_note = new QPlainTextEdit;
    arborist_note->setMaximumHeight(110);
    auto* form = new QFormLayout;
    form->setSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Имя"), arborist_name);
    form->addRow(QStringLiteral("Специализация"), arborist_specialization);
    form->addRow(QStringLiteral("Телефон"), arborist_phone);
    form->addRow(QStringLiteral("Город / район"), arborist_city);
    form->addRow(QStringLiteral("Название / бренд"), arborist_company);
    form->addRow(QStringLiteral("ИНН"), arborist_inn);
    form->addRow(QStringLiteral("Реквизиты для оплаты"), arborist_requisites);
    form->addRow(QStringLiteral("Примечание для шаблонов"), arborist_note);
    box->addLayout(form);

    box->addWidget(named_label(QStringLiteral("Шаблон сообщения для сезонного обзвона"),
                               QStringLiteral("sectionTitle"), true));
    box->addWidget(
        named_label(QStringLiteral("Можно использовать: {Имя}, {ВидРаботы}, {Описание}, {Дата}"),
                    QStringLiteral("muted"), true));
    call_message_template = new QPlainTextEdit;
    call_message_template->setPlaceholderText(DEFAULT_CALL_MESSAGE_TEMPLATE);
    call_message_template->setMinimumHeight(120);
    box->addWidget(call_message_template);
    // With Tab moving the focus, these multi-line fields behave like the one-line fields around
    // them in the form, and their text wraps at the widget's width.
    for (QPlainTextEdit* edit : {arborist_requisites, arborist_note, call_message_template}) {
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }

    save_button = button(QStringLiteral("Сохранить личные данные"), QStringLiteral("primary"));
    box->addWidget(save_button, 0, Qt::AlignLeft);
    box->addSpacing(18);

    create_backup_button = button(QStringLiteral("Скачать копию базы"), QStringLiteral("primary"));
    restore_backup_button = button(QStringLiteral("Загрузить копию"));
    // The backup card's two buttons sit in a ButtonRow, so they stack one under the other in a
    // narrow column.
    box->addWidget(backup_card(
        QStringLiteral("Резервная копия"),
        named_label(QStringLiteral("Сохраните резервную копию базы на флешку, внешний диск или в "
                                   "облачную папку. При необходимости эту копию можно загрузить "
                                   "на этом или другом компьютере."),
                    QStringLiteral("muted"), true),
        create_backup_button, restore_backup_button));
    box->addWidget(auto_copies_box());

    about_info = named_label(QString(), QStringLiteral("muted"), true);
    check_updates_button = button(QStringLiteral("Проверить обновления"));
    about_backup_button = button(QStringLiteral("Резервная копия"));
    // The about card reuses the backup card layout under the application's name. Its text stays
    // empty until refresh_settings fills it with the tagline and the version.
    box->addWidget(backup_card(APP_NAME, about_info, check_updates_button, about_backup_button));
    box->addStretch(1);

    connect(save_button, &QPushButton::clicked, this, [this] {
        act(QStringLiteral("Settings save"), &SettingsPage::save_arborist_settings);
    });
    // The backup button in the backup card and the one in the about card start the same
    // create_backup flow.
    for (QPushButton* b : {create_backup_button, about_backup_button})
        connect(b, &QPushButton::clicked, this, [this] {
            run_page_action(this, QStringLiteral("Backup"),
                            [this] { create_backup(this, context); });
        });
    connect(restore_backup_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Restore"),
                        [this] { restore_backup(this, context, navigator); });
    });
    connect(check_updates_button, &QPushButton::clicked, this,
            [this] { act(QStringLiteral("Update check"), &SettingsPage::check_updates); });
    return frame;
}

// The card has no margins of its own and stacks the title, the given text label and the two
// buttons. The label and the buttons become children of the card once it is laid out.
QWidget* SettingsPage::backup_card(const QString& title, QLabel* text, QPushButton* first,
                                   QPushButton* second) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("backupCard"));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(named_label(title, QStringLiteral("sectionTitle")));
    box->addWidget(text);
    box->addWidget(new ButtonRow({first, second}));
    return card;
}

// Every label and check box here stays empty until refresh_auto_copies reads the stored settings
// into them.
QWidget* SettingsPage::auto_copies_box() {
    // Styled as the card above it, of which it is the second half.
    auto* holder = new QFrame;
    holder->setObjectName(QStringLiteral("backupCard"));
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 4, 0, 0);
    auto_copies_enabled = new QCheckBox(QStringLiteral("Автокопия каждый день"));
    box->addWidget(auto_copies_enabled);
    auto_copies_folder = named_label(QString(), QStringLiteral("muted"), true);
    // A folder path is shown as plain text and can be selected with the mouse, so it can be copied
    // but not edited.
    auto_copies_folder->setTextFormat(Qt::PlainText);
    auto_copies_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    choose_auto_copies_folder_button = button(QStringLiteral("Выбрать папку…"));
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(auto_copies_folder, 1);
    folder_row->addWidget(choose_auto_copies_folder_button, 0, Qt::AlignTop);
    box->addLayout(folder_row);
    auto_copies_last = named_label(QString(), QStringLiteral("muted"), true);
    auto_copies_last->setTextFormat(Qt::PlainText);
    box->addWidget(auto_copies_last);
    auto_calendar_enabled = new QCheckBox(QStringLiteral("Обновлять файл календаря в папке копий"));
    // The tool tip shows the name of the calendar file that is written into the copies folder.
    auto_calendar_enabled->setToolTip(auto_calendar::FILE_NAME);
    box->addWidget(auto_calendar_enabled);
    auto_calendar_last = named_label(QString(), QStringLiteral("muted"), true);
    auto_calendar_last->setTextFormat(Qt::PlainText);
    box->addWidget(auto_calendar_last);

    // clicked, not toggled: a refresh that sets the box must not write the setting back.
    connect(auto_copies_enabled, &QCheckBox::clicked, this, [this](bool on) {
        run_page_action(this, QStringLiteral("Auto copies switch"),
                        [this, on] { set_auto_copies_enabled(on); });
    });
    connect(auto_calendar_enabled, &QCheckBox::clicked, this, [this](bool on) {
        run_page_action(this, QStringLiteral("Calendar file switch"),
                        [this, on] { set_auto_calendar_enabled(on); });
    });
    connect(choose_auto_copies_folder_button, &QPushButton::clicked, this, [this] {
        act(QStringLiteral("Auto copies folder"), &SettingsPage::choose_auto_copies_folder);
    });
    return holder;
}

// The card is filled from storage each time this runs. setChecked does not emit clicked, so a
// refresh never writes a switch back. The folder is shown with native separators, so "C:/Copies"
// reads "C:\Copies" on Windows.
void SettingsPage::refresh_auto_copies() {
    const Storage& s = storage();
    const auto_copies::Settings settings = auto_copies::read_settings(s);
    auto_copies_enabled->setChecked(settings.enabled);
    auto_copies_folder->setText(QStringLiteral("Папка: ") +
                                QDir::toNativeSeparators(settings.folder));
    auto_copies_last->setText(auto_copies::status_text(s.setting(auto_copies::LAST_KEY)));
    auto_calendar_enabled->setChecked(auto_calendar::enabled(s));
    const QString calendar_last = auto_calendar::status_text(s.setting(auto_calendar::LAST_KEY));
    auto_calendar_last->setText(calendar_last);
    // The calendar status line is hidden while its status text is empty.
    auto_calendar_last->setVisible(!calendar_last.isEmpty());
}

// The switch is stored as "1" or "0". The refresh that follows makes the box and the status line
// show what storage now holds.
void SettingsPage::set_auto_copies_enabled(bool enabled) {
    storage().set_setting(auto_copies::ENABLED_KEY,
                          enabled ? QStringLiteral("1") : QStringLiteral("0"));
    refresh_auto_copies();
}

void SettingsPage::set_auto_calendar_enabled(bool enabled) {
    storage().set_setting(auto_calendar::ENABLED_KEY,
                          enabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Turning the switch on writes the calendar file at once; turning it off only stores the
    // setting.
    if (enabled) write_calendar_file();
    refresh_auto_copies();
}

// findChild searches every descendant of the window, not just its direct children.
void SettingsPage::write_calendar_file() {
    // The window keeps the runner; without one (a page alone) the switch is only stored. The
    // runner itself writes only while the switch is on.
    if (auto* runner = window()->findChild<CalendarFileRunner*>()) runner->start();
}

// An empty result means the folder dialog was cancelled, and nothing is stored. After a new folder
// is stored, the calendar file is written again so that it appears in the new folder.
void SettingsPage::choose_auto_copies_folder() {
    const QString folder = prompt::choose_folder(this, QStringLiteral("Папка для автокопий"),
                                                 auto_copies::read_settings(storage()).folder);
    if (folder.isEmpty()) return;
    // The default folder is stored as no choice, so it follows the data root if that moves.
    const bool is_default = QFileInfo(folder).absoluteFilePath() ==
                            QFileInfo(auto_copies::default_folder()).absoluteFilePath();
    // Choosing exactly the default folder stores an empty string; any other folder is stored as
    // chosen.
    storage().set_setting(auto_copies::FOLDER_KEY, is_default ? QString() : folder);
    write_calendar_file();
    refresh_auto_copies();
}

// The right half is built here. The chip grid has two columns of equal stretch and no minimum
// width, and refresh_settings fills it row by row.
QWidget* SettingsPage::build_right() {
    QFrame* frame = half_panel();
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(18, 18, 18, 18);
    box->setSpacing(12);
    box->addWidget(named_label(QStringLiteral("Справочник работ"), QStringLiteral("sectionTitle")));

    work_type_chips_widget = new QWidget;
    work_type_chips_widget->setObjectName(QStringLiteral("workTypesContent"));
    // The vertical policy is Fixed, so the chip holder keeps exactly the height of its rows.
    work_type_chips_widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    work_type_chips = new QGridLayout(work_type_chips_widget);
    work_type_chips->setContentsMargins(0, 0, 0, 0);
    work_type_chips->setSpacing(8);
    for (int column : {0, 1}) {
        work_type_chips->setColumnMinimumWidth(column, 0);
        work_type_chips->setColumnStretch(column, 1);
    }
    box->addWidget(work_type_chips_widget);

    new_work_type = new QLineEdit;
    new_work_type->setPlaceholderText(QStringLiteral("Новый вид работы"));
    add_work_type_button = button(QStringLiteral("Добавить"));
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(new_work_type, 1);
    type_row->addWidget(add_work_type_button);
    box->addLayout(type_row);
    box->addSpacing(16);

    box->addWidget(
        named_label(QStringLiteral("Категории расходов"), QStringLiteral("sectionTitle")));
    expense_categories_list = new QListWidget;
    expense_categories_list->setMaximumHeight(180);
    box->addWidget(expense_categories_list);
    new_expense_category = new QLineEdit;
    new_expense_category->setPlaceholderText(QStringLiteral("Новая категория"));
    add_category_button = button(QStringLiteral("Добавить"));
    rename_category_button = button(QStringLiteral("Переименовать"));
    delete_category_button = button(QStringLiteral("Удалить"));
    // The new name with its button, as for the work types; the two buttons that act on the
    // chosen category on their own row, so that no text is cut in a narrow column.
    auto* category_row = new QHBoxLayout;
    category_row->addWidget(new_expense_category, 1);
    category_row->addWidget(add_category_button);
    box->addLayout(category_row);
    auto* chosen_row = new QHBoxLayout;
    chosen_row->addWidget(rename_category_button);
    chosen_row->addWidget(delete_category_button);
    chosen_row->addStretch(1);
    box->addLayout(chosen_row);
    box->addSpacing(16);
    contacts_card = new ContactsCard(context);
    box->addWidget(contacts_card);
    box->addStretch(1);

    connect(add_work_type_button, &QPushButton::clicked, this,
            [this] { act(QStringLiteral("Work type add"), &SettingsPage::add_work_type); });
    // Pressing Enter in the field clicks the Add button, so both paths go through the same page
    // action.
    connect(new_work_type, &QLineEdit::returnPressed, add_work_type_button, &QPushButton::click);
    connect(add_category_button, &QPushButton::clicked, this, [this] {
        act(QStringLiteral("Expense category add"), &SettingsPage::add_expense_category);
    });
    connect(new_expense_category, &QLineEdit::returnPressed, add_category_button,
            &QPushButton::click);
    connect(rename_category_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Expense category rename"),
                        [this] { rename_selected_expense_category(); });
    });
    // A double click renames the item that was clicked rather than the current one, so the item is
    // passed on to the rename handler.
    connect(expense_categories_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) {
                run_page_action(this, QStringLiteral("Expense category rename"),
                                [this, item] { rename_selected_expense_category(item); });
            });
    connect(delete_category_button, &QPushButton::clicked, this, [this] {
        act(QStringLiteral("Expense category delete"),
            &SettingsPage::delete_selected_expense_category);
    });
    return frame;
}

// The member function is called on this page inside run_page_action under the given name, which
// keeps each connection to one line.
void SettingsPage::act(const QString& what, void (SettingsPage::*action)()) {
    run_page_action(this, what, [this, action] { (this->*action)(); });
}

void SettingsPage::refresh_settings() {
    const QList<QWidget*> fields = {arborist_name,        arborist_specialization, arborist_phone,
                                    arborist_city,        arborist_company,        arborist_note,
                                    call_message_template, arborist_inn, arborist_requisites};
    // The refresh counts as typing when any of these fields has focus. The about text, the auto
    // copy card, the chips and the categories are refreshed either way.
    bool typing = false;
    for (QWidget* field : fields) typing = typing || field->hasFocus();
    // While the user types in one of them, a refresh leaves all seven alone.
    if (!typing) {
        const Storage& s = storage();
        arborist_name->setText(s.setting(QStringLiteral("arborist_name")));
        arborist_specialization->setText(s.setting(QStringLiteral("arborist_specialization")));
        arborist_phone->setText(s.setting(QStringLiteral("arborist_phone")));
        arborist_city->setText(s.setting(QStringLiteral("arborist_city")));
        arborist_company->setText(s.setting(QStringLiteral("arborist_company")));
        arborist_note->setPlainText(s.setting(QStringLiteral("arborist_note")));
        arborist_inn->setText(s.setting(QStringLiteral("arborist_inn")));
        arborist_requisites->setPlainText(s.setting(QStringLiteral("arborist_requisites")));
        call_message_template->setPlainText(s.setting(QStringLiteral("call_message_template")));
    }
    about_info->setText(APP_TAGLINE + QStringLiteral("\nВерсия: ") + APP_VERSION);
    refresh_auto_copies();

    // The chips are rebuilt from scratch on each refresh: the old ones are cleared from the grid
    // and one chip is made per stored work type.
    clear_layout(work_type_chips);
    const QStringList types = storage().work_types();
    for (int i = 0; i < types.size(); ++i) {
        const QString name = types[i];
        auto* chip = new WorkTypeChip(name);
        chip->setObjectName(QStringLiteral("workTypeChip"));
        chip->setMinimumWidth(0);
        chip->setFixedHeight(58);
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The name is captured by value, so clicking a chip asks to delete exactly the type it was
        // made for, even after the list changes.
        connect(chip, &QPushButton::clicked, this, [this, name] {
            run_page_action(this, QStringLiteral("Work type delete"),
                            [this, name] { delete_work_type(name); });
        });
        // The chips fill the grid two per row: index 0 goes to (0,0), 1 to (0,1) and 2 to (1,0),
        // so a fifth type sits alone at (2,0).
        work_type_chips->addWidget(chip, i / 2, i % 2);
    }
    // The grid is invalidated and its holder resized at once, so the holder takes the height of
    // the new rows before the next paint.
    work_type_chips->invalidate();
    work_type_chips_widget->adjustSize();
    refresh_expense_categories();
}

void SettingsPage::refresh_expense_categories() {
    expense_categories_list->clear();
    // Each item keeps its category id in Qt::UserRole, which the rename and delete handlers read
    // back.
    for (const Row& category : storage().expense_categories()) {
        auto* item = new QListWidgetItem(category.text(QStringLiteral("name")));
        item->setData(Qt::UserRole, category.integer(QStringLiteral("id")));
        expense_categories_list->addItem(item);
    }
}

void SettingsPage::save_arborist_settings() {
    // A wrong ИНН would go onto every paper: nothing is saved until it is put right.
    const QString inn = arborist_inn->text().trimmed();
    // When inn_problem returns any text, it is shown as a warning, the focus moves to the ИНН
    // field and the method returns before anything is stored.
    if (const QString problem = inn_problem(inn); !problem.isEmpty()) {
        prompt::warning(this, problem);
        arborist_inn->setFocus();
        return;
    }
    Storage& s = storage();
    // One key at a time, in this order: a failure keeps the keys before it saved.
    s.set_setting(QStringLiteral("arborist_name"), arborist_name->text().trimmed());
    s.set_setting(QStringLiteral("arborist_specialization"),
                  arborist_specialization->text().trimmed());
    s.set_setting(QStringLiteral("arborist_phone"), arborist_phone->text().trimmed());
    s.set_setting(QStringLiteral("arborist_city"), arborist_city->text().trimmed());
    s.set_setting(QStringLiteral("arborist_company"), arborist_company->text().trimmed());
    s.set_setting(QStringLiteral("arborist_note"), arborist_note->toPlainText().trimmed());
    s.set_setting(QStringLiteral("arborist_inn"), inn);
    s.set_setting(QStringLiteral("arborist_requisites"),
                  arborist_requisites->toPlainText().trimmed());
    s.set_setting(QStringLiteral("call_message_template"),
                  call_message_template->toPlainText().trimmed());
    // The confirmation is reached only when every set_setting call above has returned.
    prompt::information(this, QStringLiteral("Личные данные сохранены."));
}

// The text is passed to storage untrimmed. An exception is logged with its kind and message and
// the user gets a warning; a false result leaves the field and the page unchanged.
void SettingsPage::add_work_type() {
    bool added = false;
    try {
        added = storage().add_work_type(new_work_type->text());
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Work type save failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::warning(this, QStringLiteral("Не удалось сохранить вид работы."));
        return;
    }
    if (!added) return;
    new_work_type->clear();
    // A successful add clears the field and runs the whole refresh, so the chip grid is rebuilt
    // with the new type.
    refresh_settings();
}

// An empty name does nothing. Otherwise the user is asked to confirm, and a false result from
// storage means no work type of that name was found.
void SettingsPage::delete_work_type(const QString& name) {
    if (name.isEmpty()) return;
    if (!prompt::question(this, QStringLiteral("Удалить вид работы «%1»?").arg(name))) return;
    bool deleted = false;
    try {
        deleted = storage().delete_work_type(name);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Work type delete failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::warning(this, QStringLiteral("Не удалось удалить вид работы."));
        return;
    }
    if (!deleted) {
        prompt::warning(this, QStringLiteral("Вид работы не найден в справочнике."));
        return;
    }
    // After a deletion the whole settings refresh runs, so the deleted type's chip disappears.
    refresh_settings();
}

// A false result from storage keeps the typed text and asks for a new, unique name. On success
// only the category list is refreshed.
void SettingsPage::add_expense_category() {
    if (!storage().add_expense_category(new_expense_category->text())) {
        prompt::warning(this, QStringLiteral("Введите новое, уникальное название категории."));
        return;
    }
    new_expense_category->clear();
    refresh_expense_categories();
}

// The item is either the one that was double-clicked or the list's current one, and with neither
// the method does nothing. A cancelled prompt gives no name and also ends it.
void SettingsPage::rename_selected_expense_category(QListWidgetItem* item) {
    if (!item) item = expense_categories_list->currentItem();
    if (!item) return;
    const long long id = item->data(Qt::UserRole).toLongLong();
    const std::optional<QString> name =
        prompt::get_text(this, APP_NAME, QStringLiteral("Название категории"), item->text());
    if (!name) return;
    // The category is renamed by its stored id, not by its shown text, and a false result shows a
    // warning asking the user to check the name.
    if (!storage().rename_expense_category(id, *name)) {
        prompt::warning(this,
                        QStringLiteral("Не удалось переименовать категорию. Проверьте название."));
        return;
    }
    refresh_expense_categories();
}

// Deletion works on the current item only after the user confirms. When storage returns false, the
// list stays as it is and no warning is shown.
void SettingsPage::delete_selected_expense_category() {
    QListWidgetItem* item = expense_categories_list->currentItem();
    if (!item) return;
    if (!prompt::question(this, QStringLiteral("Удалить категорию «%1»?").arg(item->text())))
        return;
    if (storage().delete_expense_category(item->data(Qt::UserRole).toLongLong()))
        refresh_expense_categories();
}

// The message puts the installed version into its text and uses its own window title.
void SettingsPage::check_updates() {
    prompt::information(
        this,
        QStringLiteral("Установлена версия %1.\n\nВ первой коммерческой версии обновление "
                       "выполняется вручную. Для получения новой версии обратитесь к "
                       "разработчику. Новая версия должна устанавливаться поверх старой без "
                       "замены базы.")
            .arg(APP_VERSION),
        QStringLiteral("Обновления Кронлист"));
}
