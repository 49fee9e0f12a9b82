/*
 * Builds a settings card with two buttons and a checkbox. One button reads clients from a .vcf or
 * .csv file into the store, and the other writes the stored clients to a .vcf file. Each click
 * runs through run_page_action under its own action name, which calls import_clients or
 * export_contacts. Import goes in this order: choose a file, tell its kind from the path, read it,
 * preview it against the store, add the checked contacts under a progress box, then announce the
 * change through the context. resizeEvent switches the button row between side by side and
 * stacked, using the widths of the two buttons.
 */
#include "ui/pages/contacts_card.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/paths.h"
#include "exchange/contacts_export.h"
#include "exchange/contacts_import.h"
#include "ui/context/app_context.h"
#include "ui/dialogs/contacts_preview_dialog.h"
#include "ui/kit/error_kind.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/kit/wrap_label.h"

// The buttons and the checkbox are public fields; buttons_ is kept so that resizeEvent can later
// change the row's direction.
ContactsCard::ContactsCard(AppContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
    setObjectName(QStringLiteral("backupCard"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* title = new WrapLabel(QStringLiteral("Клиенты из телефона и таблиц"));
    title->setObjectName(QStringLiteral("sectionTitle"));
    box->addWidget(title);
    auto* text = new WrapLabel(QStringLiteral(
        "Добавьте клиентов из контактов телефона (файл .vcf) или из таблицы (.csv): перед "
        "добавлением программа покажет список и отметит тех, кто уже есть. Клиентов можно "
        "сохранить в телефон, чтобы звонок клиента показывал его имя."));
    text->setObjectName(QStringLiteral("muted"));
    box->addWidget(text);
    import_button = new QPushButton(QStringLiteral("Загрузить клиентов…"));
    import_button->setObjectName(QStringLiteral("importClients"));
    export_button = new QPushButton(QStringLiteral("Клиенты → в телефон"));
    export_button->setObjectName(QStringLiteral("exportContacts"));
    // This is a plain QBoxLayout rather than a QHBoxLayout, because its direction is switched at
    // run time.
    buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->addWidget(import_button);
    buttons_->addWidget(export_button);
    buttons_->addStretch(1);
    box->addLayout(buttons_);
    with_archived = new QCheckBox(QStringLiteral("Выгружать и архивных клиентов"));
    box->addWidget(with_archived);

    // The action name only labels the work; the import itself runs inside run_page_action.
    connect(import_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Contacts import"), [this] { import_clients(); });
    });
    connect(export_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Contacts export"), [this] { export_contacts(); });
    });
}

void ContactsCard::resizeEvent(QResizeEvent* event) {
    // The room needed is both preferred widths plus one spacing, for example 180 + 160 + 6 = 346.
    // At a width of 340 the buttons stack, and at 346 or more they sit side by side.
    const int needed = import_button->sizeHint().width() + export_button->sizeHint().width() +
                       buttons_->spacing();
    const auto direction =
        event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it differs, so an ordinary resize does not lay the buttons
    // out again.
    if (buttons_->direction() != direction) buttons_->setDirection(direction);
    QFrame::resizeEvent(event);
}

void ContactsCard::import_clients() {
    const QString path = prompt::open_file(
        this, QStringLiteral("Клиенты из телефона или таблицы"), QDir::homePath(),
        QStringLiteral("Контакты и таблицы (*.vcf *.csv);;Контакты телефона (*.vcf);;"
                       "Таблицы CSV (*.csv)"));
    // An empty path means the file dialog was cancelled, and nothing is read.
    if (path.isEmpty()) return;
    // The kind comes from the path alone; a path of no known kind gets a warning and is never
    // opened.
    const std::optional<ContactsKind> kind = contacts_kind(path);
    if (!kind) {
        prompt::warning(this, QStringLiteral("Выберите файл контактов .vcf или таблицу .csv."));
        return;
    }
    ContactsSource source;
    // If the file is refused, the path and the message are logged, the message is shown, and
    // nothing is added.
    try {
        source = read_contacts_file(path, *kind);
    } catch (const ContactsError& e) {
        diagnostic_log(QStringLiteral("Contacts file refused: path=") + path +
                       QStringLiteral("; error=") + e.message());
        prompt::critical(this, e.message());
        return;
    }
    // The dialog gets the store so it can mark clients who already exist; the read source is moved
    // into it.
    ContactsPreviewDialog dialog(this, context_.storage(), std::move(source));
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<Contact> chosen = dialog.chosen();
    // If the user accepts with nothing checked, the method ends with no progress box, no
    // announcement and no count.
    if (chosen.empty()) return;
    long long added = 0;
    try {
        // The progress box lives inside the try block, so it is destroyed before any error box or
        // the final count appears.
        prompt::ProgressBox box(this, QStringLiteral("Добавление клиентов…"));
        added = add_contacts(context_.storage(), chosen, box.report());
    } catch (const OperationCancelled&) {
        return;
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Contacts import failed: ") + error_kind_name(e) +
                       QStringLiteral(": ") + QString::fromStdString(e.what()));
        prompt::critical(this, QString::fromStdString(e.what()));
        return;
    }
    // The announcement is reached only after add_contacts returns normally.
    context_.announce_everything();
    prompt::information(this, QStringLiteral("Добавлено клиентов: %1.").arg(added));
}

void ContactsCard::export_contacts() {
    // The suggested name sits in the application's export folder.
    QString path = prompt::save_file(
        this, QStringLiteral("Клиенты → в телефон"),
        QDir(app_paths().EXPORT_DIR).filePath(QStringLiteral("Кронлист_клиенты.vcf")),
        QStringLiteral("Контакты vCard (*.vcf)"));
    if (path.isEmpty()) return;
    // The suffix check ignores case: "list.VCF" is kept as it is, "list.txt" becomes
    // "list.txt.vcf", and "list" becomes "list.vcf".
    if (QFileInfo(path).suffix().compare(QLatin1String("vcf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".vcf");
    // The checkbox decides whether archived clients are written; the returned count appears in the
    // message.
    const long long clients =
        export_contacts_vcard(context_.storage(), path, with_archived->isChecked());
    prompt::information(
        this, QStringLiteral("Контакты для телефона сохранены. Клиентов: %1.\n\nФайл: %2\n\n"
                             "Перенесите файл в телефон и откройте его там: телефон предложит "
                             "добавить контакты.")
                  .arg(clients)
                  .arg(QDir::toNativeSeparators(path)));
}
