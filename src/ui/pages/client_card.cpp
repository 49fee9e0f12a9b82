/*
 * Builds a scrollable client card of contact fields, site notes, job history cards, issued papers
 * and photos; the save, archive, restore, delete and add-job buttons only re-emit request signals.
 * load fills the fields under a loading guard so its own edits do not mark the card dirty, and
 * sets client_id_, the one client that save, archive, restore and delete act on. fill_job_history
 * compares text faces of the jobs with those shown and, when the count is unchanged, rebuilds only
 * cards that differ. After archive, restore or delete, let_go clears client_id_ and announces a
 * CLIENT change, as a successful save does.
 */
#include "ui/pages/client_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/values.h"
#include "editors/no_wheel.h"
#include "storage/papers.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/context/navigator.h"
#include "ui/flows/client_papers.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/logic/today_overview.h"
#include "ui/pages/card_frame.h"
#include "ui/pages/paper_register.h"

namespace {

QPushButton* button(const QString& text, const QString& object_name = QString()) {
    auto* b = new QPushButton(text);
    // An empty name leaves the object name unset.
    if (!object_name.isEmpty()) b->setObjectName(object_name);
    return b;
}

// A block title with a stretch and one button on the right.
QHBoxLayout* block_head(const QString& title, QPushButton* action) {
    auto* head = new QHBoxLayout;
    head->addWidget(block_title(title));
    head->addStretch(1);
    head->addWidget(action);
    return head;
}

QGridLayout* field_grid() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    return grid;
}

// A field named for tests and the screenshots' scripts.
template <class Field>
Field* named(Field* field, const char* name) {
    field->setObjectName(QLatin1String(name));
    return field;
}

// A card of the job history: the date and work, the details (or else the comment), the net.
QString job_card_title(const Row& job) {
    return readable_date(job.text(QStringLiteral("job_date"))) + QStringLiteral(" — ") +
           job.text(QStringLiteral("work_type"));
}

QString job_card_text(const Row& job) {
    const QString details = job.text(QStringLiteral("details"));
    // With both details and comment empty the text is empty, and job_card then omits its second
    // label.
    return details.isEmpty() ? job.text(QStringLiteral("comment")) : details;
}

// All that a job's card shows, and whose job it opens.
QString job_card_face(const Row& job) {
    // The id is part of the face, so a different job at the same position never compares equal.
    return QStringList{QString::number(job.integer(QStringLiteral("id"))), job_card_title(job),
                       job_card_text(job), display_money(job_net(job))}
        .join(u'\x1f');
}
}  // namespace

ClientCard::ClientCard(AppContext& context, Navigator& navigator, QWidget* parent)
    : QScrollArea(parent), context_(context), navigator_(navigator) {
    // build makes every widget before the connects below use them.
    build();

    connect(save_button_, &QPushButton::clicked, this, &ClientCard::save_requested);
    connect(archive_button_, &QPushButton::clicked, this, &ClientCard::archive_requested);
    connect(restore_button_, &QPushButton::clicked, this, &ClientCard::restore_requested);
    connect(delete_button_, &QPushButton::clicked, this, &ClientCard::delete_requested);
    connect(add_job_button_, &QPushButton::clicked, this, &ClientCard::add_job_requested);
    connect(add_photos_button_, &QPushButton::clicked, this, [this] { add_photos(); });
    connect(paper_button_, &QPushButton::clicked, this, [this] {
        // The fields may stay in sight after their client left the list (archived under a
        // search): they stand for no client, as with the photos.
        if (!client_id_) {
            prompt::warning(this, QStringLiteral("Сначала выберите клиента."));
            return;
        }
        make_paper_for_client(this, context_, *client_id_);
    });
    // Each edit field marks the card dirty; mark_dirty decides whether it counts.
    auto dirty = [this] { mark_dirty(); };
    for (QLineEdit* field : {name_, phone_, address_, town_, contact_details_})
        connect(field, &QLineEdit::textChanged, this, dirty);
    for (QPlainTextEdit* field : {note_, trees_})
        connect(field, &QPlainTextEdit::textChanged, this, dirty);
    connect(contact_, &QComboBox::currentTextChanged, this, dirty);

    connect(&context_, &AppContext::data_replaced, this, [this] {
        // The client shown may no longer exist.
        client_id_.reset();
        // Edits made before the replacement no longer count as unsaved.
        dirty_ = false;
    });
}

Storage& ClientCard::storage() {
    return context_.storage();
}

void ClientCard::build() {
    setObjectName(QStringLiteral("clientScroll"));
    // The content widget follows the viewport's width.
    setWidgetResizable(true);
    auto* content = new QWidget;
    // The card shows the scroll area's white surface, not the page colour of a plain widget.
    content->setObjectName(QStringLiteral("transparentBox"));
    auto* card = new QVBoxLayout(content);
    card->setContentsMargins(18, 18, 18, 18);
    card->setSpacing(14);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Карточка клиента"));
    title->setObjectName(QStringLiteral("sectionTitle"));
    head->addWidget(title);
    head->addStretch(1);
    card->addLayout(head);
    // The buttons sit in their own row under the title, so the card fits from 1280 px up.
    head = new QHBoxLayout;
    head->addStretch(1);
    archive_button_ = button(QStringLiteral("Переместить в архив"));
    restore_button_ = button(QStringLiteral("Вернуть из архива"));
    delete_button_ = button(QStringLiteral("Удалить навсегда"), QStringLiteral("danger"));
    save_button_ = button(QStringLiteral("Сохранить"), QStringLiteral("primary"));
    save_button_->setToolTip(shortcut_tip(save_button_->text(), QKeySequence::Save));
    for (QPushButton* b : {archive_button_, restore_button_, delete_button_, save_button_})
        head->addWidget(b);
    card->addLayout(head);
    // Starts with the buttons of a current client; load sets them for each client.
    show_archived(false);

    name_ = named(new QLineEdit, "client_name");
    phone_ = named(new QLineEdit, "client_phone");
    address_ = named(new QLineEdit, "client_address");
    town_ = named(new QLineEdit, "client_town");
    contact_ = named(new NoWheelComboBox, "client_contact");
    // load falls back to the first item when the stored method is not in this list.
    contact_->addItems(CONTACTS);
    contact_details_ = named(new QLineEdit, "client_contact_details");
    note_ = named(new QPlainTextEdit, "client_note");
    trees_ = named(new QPlainTextEdit, "client_trees");
    // Same height whatever the job history below holds.
    for (QPlainTextEdit* field : {note_, trees_}) {
        field->setFixedHeight(110);
        // Tab goes on to the next field, as everywhere else on the card.
        field->setTabChangesFocus(true);
    }

    card->addWidget(block_title(QStringLiteral("Контактные данные")));
    auto* contact = field_grid();
    contact->addWidget(field_box(QStringLiteral("Фамилия и имя"), name_), 0, 0);
    contact->addWidget(field_box(QStringLiteral("Телефон / Доп. телефон"), phone_), 0, 1);
    // Address, town and note span both columns.
    contact->addWidget(field_box(QStringLiteral("Адрес"), address_), 1, 0, 1, 2);
    contact->addWidget(field_box(QStringLiteral("Населенный пункт"), town_), 2, 0, 1, 2);
    contact->addWidget(field_box(QStringLiteral("Удобная связь"), contact_), 3, 0);
    contact->addWidget(field_box(QStringLiteral("Контакт для связи"), contact_details_), 3, 1);
    contact->addWidget(field_box(QStringLiteral("Примечание"), note_), 4, 0, 1, 2);
    card->addLayout(contact);

    card->addWidget(block_title(QStringLiteral("Информация об участке")));
    auto* site = field_grid();
    site->addWidget(field_box(QStringLiteral("Деревья и кустарники"), trees_), 0, 0, 1, 2);
    card->addLayout(site);

    add_job_button_ = button(QStringLiteral("Добавить работу"));
    add_job_button_->setToolTip(shortcut_tip(add_job_button_->text(), QKeySequence::New));
    card->addLayout(block_head(QStringLiteral("История работ"), add_job_button_));
    // On a row of its own: beside the other button it would widen the card past the page.
    paper_button_ = button(QStringLiteral("Документ для клиента"));
    paper_button_->setObjectName(QStringLiteral("clientPaperButton"));
    card->addWidget(paper_button_, 0, Qt::AlignRight);
    jobs_layout_ = new QVBoxLayout;
    jobs_layout_->setSpacing(10);
    card->addLayout(jobs_layout_);
    card->addWidget(block_title(QStringLiteral("Выданные документы")));
    // The register is filled per client by show_client in load and refresh_history.
    paper_register_ = new PaperRegister(context_);
    card->addWidget(paper_register_);

    add_photos_button_ = button(QStringLiteral("Выбрать файлы"));
    card->addLayout(block_head(QStringLiteral("Фотографии"), add_photos_button_));
    photo_grid_widget_ = new QWidget;
    photo_grid_widget_->setObjectName(QStringLiteral("photoGrid"));
    photo_grid_ = new QGridLayout(photo_grid_widget_);
    photo_grid_->setContentsMargins(0, 0, 0, 0);
    photo_grid_->setSpacing(12);
    card->addWidget(photo_grid_widget_);
    // The stretch keeps the blocks at the top when the card is shorter than the view.
    card->addStretch(1);

    setWidget(content);
}

void ClientCard::show_archived(bool archived) {
    // An archived client shows restore and delete; a current one shows only archive. Save always
    // stays.
    archive_button_->setVisible(!archived);
    restore_button_->setVisible(archived);
    delete_button_->setVisible(archived);
}

void ClientCard::mark_dirty() {
    // A card that stands for no client (its client archived, restored or deleted from here)
    // keeps no edits: a save would make a new client.
    if (!loading_ && client_id_) dirty_ = true;
}

bool ClientCard::load(long long client_id) {
    const OptRow client = storage().client(client_id);
    // An unknown id returns false and leaves the card as it was.
    if (!client) return false;
    show_archived(!client->text(QStringLiteral("archived_at")).isEmpty());
    // The guard clears loading_ on every exit, including an exception from a later storage read.
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);

    // Another client's card starts at its top, with the name field in view.
    if (client_id_ != client_id) verticalScrollBar()->setValue(0);
    // From here on the card holds this client: a save writes to it and nothing else.
    client_id_ = client_id;
    name_->setText(client->text(QStringLiteral("name")));
    // Both stored phones go into the one field; values() writes phone2 as empty.
    phone_->setText(combined_phone(client->text(QStringLiteral("phone")),
                                   client->text(QStringLiteral("phone2"))));
    address_->setText(client->text(QStringLiteral("address")));
    town_->setText(client->text(QStringLiteral("town")));
    QString method = client->text(QStringLiteral("contact_method"));
    // An empty method defaults to the first choice listed here, and a method not in the combo
    // falls back to index 0.
    if (method.isEmpty()) method = QStringLiteral("Звонок");
    const int index = contact_->findText(method);
    contact_->setCurrentIndex(index >= 0 ? index : 0);
    contact_details_->setText(client->text(QStringLiteral("contact_details")));
    note_->setPlainText(client->text(QStringLiteral("note")));
    trees_->setPlainText(client->text(QStringLiteral("trees")));

    fill_job_history(client_id);
    paper_register_->show_client(client_id);
    refresh_photos();
    // Also drops dirtiness left from a previous client.
    dirty_ = false;
    // Emitted while loading_ is still true, so field edits made by its receivers do not mark the
    // card dirty.
    Q_EMIT loaded(client_id);
    return true;
}

bool ClientCard::drop_edits() {
    // Cleared even when the card holds no client.
    dirty_ = false;
    // The dropped edits must not wait on the card for a later save.
    if (!client_id_) return false;
    try {
        // Reloading overwrites the fields with the stored client; a failure is logged and returns
        // false.
        return load(*client_id_);
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Client card reload failed: id=%1; error=%2")
                           .arg(*client_id_)
                           .arg(QString::fromStdString(e.what())));
        return false;
    }
}

void ClientCard::fill_job_history(long long client_id) {
    const Rows jobs = storage().jobs(client_id);
    std::vector<QString> faces;
    faces.reserve(std::size_t(jobs.size()));
    for (const Row& job : jobs) faces.push_back(job_card_face(job));
    // With five jobs shown and one edited, only that card is rebuilt. Cards are compared by index,
    // so a deletion plus an addition rebuilds every card from the first changed place. No jobs
    // always takes the else branch, which shows the empty label.
    if (!faces.empty() && faces.size() == shown_job_faces_.size()) {
        // The same number of jobs (a job edited): only the cards that now show something else
        // are made again, as a new card costs far more to style than to compare.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (faces[i] == shown_job_faces_[i]) continue;
            // Indexes match because a non-empty shown list means the layout holds only job cards,
            // never the empty label.
            QLayoutItem* item = jobs_layout_->takeAt(int(i));
            if (QWidget* old = item->widget()) {
                // Hidden and detached at once; deletion waits for the event loop, as the call may
                // come from the card's own double click.
                old->hide();
                old->setParent(nullptr);
                old->deleteLater();
            }
            delete item;
            jobs_layout_->insertWidget(int(i), job_card(jobs[qsizetype(i)]));
        }
    } else {
        clear_layout(jobs_layout_);
        for (const Row& job : jobs) jobs_layout_->addWidget(job_card(job));
        if (jobs.isEmpty()) jobs_layout_->addWidget(empty_today_label());
    }
    shown_job_faces_ = std::move(faces);
}

void ClientCard::refresh_history() {
    // Without a client nothing is read.
    if (!client_id_) return;
    fill_job_history(*client_id_);
    paper_register_->show_client(*client_id_);
}

Fields ClientCard::values() const {
    const QString name = name_->text().trimmed();
    // An empty name is saved as "Без имени"; every text is trimmed except the combo's.
    return {
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Без имени") : name},
        {QStringLiteral("phone"), phone_->text().trimmed()},
        // The one phone field carries both numbers.
        {QStringLiteral("phone2"), QStringLiteral("")},
        {QStringLiteral("address"), address_->text().trimmed()},
        {QStringLiteral("town"), town_->text().trimmed()},
        {QStringLiteral("contact_method"), contact_->currentText()},
        {QStringLiteral("contact_details"), contact_details_->text().trimmed()},
        {QStringLiteral("note"), note_->toPlainText().trimmed()},
        {QStringLiteral("trees"), trees_->toPlainText().trimmed()},
    };
}

QWidget* ClientCard::job_card(const Row& job) {
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("clientJobCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(5);
    text->addWidget(today_label(job_card_title(job), QStringLiteral("todayWork")));
    const QString more = job_card_text(job);
    if (!more.isEmpty()) text->addWidget(today_label(more));
    row->addLayout(text, 1);
    row->addWidget(
        today_label(display_money(job_net(job)), QStringLiteral("todayTableClient"), false), 0,
        Qt::AlignTop | Qt::AlignRight);
    // The id is captured by value, so both lambdas outlive the row.
    const long long id = job.integer(QStringLiteral("id"));
    // Under the texts, so the card keeps its width.
    auto* paper = new QPushButton(QStringLiteral("Документ для клиента"));
    paper->setObjectName(QStringLiteral("smallButton"));
    connect(paper, &QPushButton::clicked, this,
            [this, id] { make_paper_for_jobs(this, context_, {id}); });
    text->addWidget(paper, 0, Qt::AlignLeft);
    connect(card, &CardFrame::double_clicked, this, [this, id] {
        // A failure opening the dialog is reported by run_page_action.
        run_page_action(this, QStringLiteral("Open job"), [&] { navigator_.open_job_dialog(id); });
    });
    return card;
}

void ClientCard::focus_name() {
    name_->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets typing replace the name.
    name_->selectAll();
}

void ClientCard::show_save_failure(long long client_id, const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    diagnostic_log(
        QStringLiteral("Client save exception: id=%1; error=%2").arg(client_id).arg(text));
    prompt::critical(
        this, QStringLiteral("Не удалось сохранить карточку. Данные не записаны.\n\n") + text);
}

bool ClientCard::save(bool show_message) {
    // Without a client nothing is written and false is returned.
    if (!client_id_) return false;
    const long long id = *client_id_;
    try {
        storage().update_client(id, values());
    } catch (const std::exception& e) {
        show_save_failure(id, e);
        return false;
    }
    // Cleared only after a successful write, so a failed save keeps the edits marked.
    dirty_ = false;
    context_.announce({DataChange::CLIENT, id});
    if (show_message) prompt::information(this, QStringLiteral("Карточка клиента сохранена."));
    return true;
}

void ClientCard::let_go(long long client_id) {
    // The fields stay in sight (a search may still list other clients) but stand for no
    // client: a later save makes a new one.
    client_id_.reset();
    // The id is passed on because client_id_ is already reset.
    Q_EMIT moved_out(client_id);
    context_.announce({DataChange::CLIENT, client_id});
}

void ClientCard::archive() {
    if (!client_id_) return;
    // Declining leaves the client and the card unchanged.
    if (!prompt::question(this, QStringLiteral("Переместить клиента в архив?\n\n"
                                               "Работы, фотографии и история сохранятся.")))
        return;
    const long long id = *client_id_;
    storage().archive_client(id);
    // let_go runs only if the storage call returns.
    let_go(id);
}

void ClientCard::restore() {
    if (!client_id_) return;
    const long long id = *client_id_;
    storage().restore_client(id);
    let_go(id);
}

void ClientCard::delete_for_good() {
    if (!client_id_) return;
    const long long id = *client_id_;
    const QString informative = QStringLiteral(
        "Будут удалены карточка клиента, связанные работы, расходы, напоминания "
        "и записи фотографий. Восстановить их будет невозможно.");
    // The paper count chooses between the plain confirmation and the three-way choice.
    const size_t papers = client_papers(storage(), id).size();
    bool with_papers = false;
    if (papers == 0) {
        if (!prompt::confirm_destructive(this, QStringLiteral("Удалить клиента навсегда?"),
                                         QStringLiteral("Удалить навсегда"),
                                         QStringLiteral("Отмена"), APP_NAME, informative))
            return;
    } else {
        // Papers handed over stay readable from their own copy unless the user says otherwise.
        const QString keep = QStringLiteral("Удалить, документы оставить");
        const QString all = QStringLiteral("Удалить вместе с документами");
        const QString answer = prompt::choose(
            this, prompt::Icon::Warning, APP_NAME, QStringLiteral("Удалить клиента навсегда?"),
            {{keep, prompt::Role::Destructive},
             {all, prompt::Role::Destructive},
             {QStringLiteral("Отмена"), prompt::Role::Reject}},
            QStringLiteral("Отмена"),
            informative +
                QStringLiteral("\n\nВыданных клиенту документов: %1. Они останутся "
                               "сохранены с данными на день выдачи, и их номера не будут выданы "
                               "повторно, если не выбрать «%2».")
                    .arg(papers)
                    .arg(all));
        // Any other answer, the cancel button or closing the dialog, stops the deletion.
        if (answer != keep && answer != all) return;
        with_papers = answer == all;
    }
    // Only «Удалить вместе с документами» removes the client's papers too.
    if (with_papers)
        delete_client_with_papers(storage(), id);
    else
        storage().delete_client(id);
    let_go(id);
}
