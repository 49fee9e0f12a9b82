#include "ui/pages/clients_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/values.h"
#include "editors/no_wheel.h"
#include "ui/kit/builders.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/logic/today_overview.h"
#include "ui/models/client_list_model.h"
#include "storage/papers.h"
#include "ui/flows/client_papers.h"
#include "ui/pages/card_frame.h"
#include "ui/pages/paper_register.h"

namespace {

QPushButton* button(const QString& text, const QString& object_name = QString()) {
    auto* b = new QPushButton(text);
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
}  // namespace

ClientsPage::ClientsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    back_to_calls = button(QStringLiteral("Назад к обзвону"));
    back_to_calls->hide();
    client_search = new QLineEdit;
    client_search->setPlaceholderText(QStringLiteral("Найти клиента"));
    add_client_button = button(QStringLiteral("Добавить клиента"), QStringLiteral("primary"));
    add_client_button->setToolTip(
        shortcut_tip(add_client_button->text(), QKeySequence(NEW_CLIENT_KEYS)));
    layout = page(this, QStringLiteral("Клиенты"),
                  {{back_to_calls, 0}, {client_search, 2}, {add_client_button, 0}});

    auto* body = new QHBoxLayout;
    auto* list_column = new QVBoxLayout;
    list_column->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    active_clients_button = button(QStringLiteral("Активные"), QStringLiteral("archiveTab"));
    archived_clients_button = button(QStringLiteral("Архив"), QStringLiteral("archiveTab"));
    for (QPushButton* tab : {active_clients_button, archived_clients_button}) {
        tab->setCheckable(true);
        tabs->addWidget(tab);
    }
    active_clients_button->setChecked(true);
    tabs->addStretch(1);
    list_column->addLayout(tabs);
    client_model = new ClientListModel(this);
    client_table = new QTableView;
    client_table->setModel(client_model);
    setup_table_view(client_table);
    client_table->verticalHeader()->hide();
    client_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The one column always fills the list, "Клиенты не найдены" included.
    client_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_column->addWidget(client_table, 1);
    client_list_empty = empty_today_label();
    client_list_empty->setWordWrap(true);
    client_list_empty->hide();
    list_column->addWidget(client_list_empty, 1);
    body->addLayout(list_column, 2);

    build_card();
    body->addWidget(client_form_scroll, 4);
    layout->addLayout(body, 1);

    // The search filters the kept clients in memory; only the first search after a read
    // fetches the texts of the clients' jobs.
    connect(client_search, &QLineEdit::textChanged, this, [this] {
        run_page_action(this, QStringLiteral("Client search"), [this] { filter_clients(); });
    });
    connect(add_client_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client add"), [this] { start_new_client(); });
    });
    connect(back_to_calls, &QPushButton::clicked, this,
            [this] { navigator.show_page(Navigator::CALLS); });
    connect(active_clients_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client list mode"),
                        [this] { set_client_archive_mode(false); });
    });
    connect(archived_clients_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client list mode"),
                        [this] { set_client_archive_mode(true); });
    });
    connect(client_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        run_page_action(this, QStringLiteral("Client pick"),
                        [this] { select_client_from_table(); });
    });
    connect(save_client_button, &QPushButton::clicked, this, [this] { save_client(true); });
    connect(archive_client_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client archive"),
                        [this] { archive_current_client(); });
    });
    connect(restore_client_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client restore"),
                        [this] { restore_current_client(); });
    });
    connect(delete_client_forever_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client delete"),
                        [this] { delete_client_permanently(); });
    });
    connect(add_job_button, &QPushButton::clicked, this, [this] {
        run_page_action(this, QStringLiteral("Client job add"), [this] { add_job_for_client(); });
    });
    connect(add_photos_button, &QPushButton::clicked, this, [this] { add_client_photos(); });
    connect(client_paper_button, &QPushButton::clicked, this, [this] {
        if (card_client_id_) make_paper_for_client(this, context, *card_client_id_);
    });
    auto dirty = [this] { mark_client_dirty(); };
    for (QLineEdit* field :
         {client_name, client_phone, client_address, client_town, client_contact_details})
        connect(field, &QLineEdit::textChanged, this, dirty);
    for (QPlainTextEdit* field : {client_note, client_trees})
        connect(field, &QPlainTextEdit::textChanged, this, dirty);
    connect(client_contact, &QComboBox::currentTextChanged, this, dirty);

    connect(&context, &AppContext::job_saved, this, &ClientsPage::follow_saved_job);
    connect(&context, &AppContext::data_replaced, this, [this] {
        // The client shown may no longer exist; the next refresh selects the first one.
        selected_client_id.reset();
        card_client_id_.reset();
        client_dirty = false;
    });
    connect(&context, &AppContext::settled, this, [this] {
        // A card nobody sees is brought into step when it is next shown, not after every save.
        if (!isVisibleTo(window())) {
            card_behind_ = true;
            return;
        }
        run_page_action(this, QStringLiteral("Client card sync"), [this] { keep_card_in_step(); });
    });
}

void ClientsPage::build_card() {
    client_form_scroll = new QScrollArea;
    client_form_scroll->setObjectName(QStringLiteral("clientScroll"));
    client_form_scroll->setWidgetResizable(true);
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
    archive_client_button = button(QStringLiteral("Переместить в архив"));
    restore_client_button = button(QStringLiteral("Вернуть из архива"));
    delete_client_forever_button =
        button(QStringLiteral("Удалить навсегда"), QStringLiteral("danger"));
    save_client_button = button(QStringLiteral("Сохранить"), QStringLiteral("primary"));
    save_client_button->setToolTip(shortcut_tip(save_client_button->text(), QKeySequence::Save));
    for (QPushButton* b : {archive_client_button, restore_client_button,
                           delete_client_forever_button, save_client_button})
        head->addWidget(b);
    card->addLayout(head);
    update_client_action_buttons(false);

    client_name = new QLineEdit;
    client_phone = new QLineEdit;
    client_address = new QLineEdit;
    client_town = new QLineEdit;
    client_contact = new NoWheelComboBox;
    client_contact->addItems(CONTACTS);
    client_contact_details = new QLineEdit;
    client_note = new QPlainTextEdit;
    client_trees = new QPlainTextEdit;
    // Same height whatever the job history below holds.
    for (QPlainTextEdit* field : {client_note, client_trees}) {
        field->setFixedHeight(110);
        // Tab goes on to the next field, as everywhere else on the card.
        field->setTabChangesFocus(true);
    }

    card->addWidget(block_title(QStringLiteral("Контактные данные")));
    auto* contact = field_grid();
    contact->addWidget(field_box(QStringLiteral("Фамилия и имя"), client_name), 0, 0);
    contact->addWidget(field_box(QStringLiteral("Телефон / Доп. телефон"), client_phone), 0, 1);
    contact->addWidget(field_box(QStringLiteral("Адрес"), client_address), 1, 0, 1, 2);
    contact->addWidget(field_box(QStringLiteral("Населенный пункт"), client_town), 2, 0, 1, 2);
    contact->addWidget(field_box(QStringLiteral("Удобная связь"), client_contact), 3, 0);
    contact->addWidget(field_box(QStringLiteral("Контакт для связи"), client_contact_details), 3,
                       1);
    contact->addWidget(field_box(QStringLiteral("Примечание"), client_note), 4, 0, 1, 2);
    card->addLayout(contact);

    card->addWidget(block_title(QStringLiteral("Информация об участке")));
    auto* site = field_grid();
    site->addWidget(field_box(QStringLiteral("Деревья и кустарники"), client_trees), 0, 0, 1, 2);
    card->addLayout(site);

    add_job_button = button(QStringLiteral("Добавить работу"));
    add_job_button->setToolTip(shortcut_tip(add_job_button->text(), QKeySequence::New));
    card->addLayout(block_head(QStringLiteral("История работ"), add_job_button));
    // On a row of its own: beside the other button it would widen the card past the page.
    client_paper_button = button(QStringLiteral("Документ для клиента"));
    client_paper_button->setObjectName(QStringLiteral("clientPaperButton"));
    card->addWidget(client_paper_button, 0, Qt::AlignRight);
    client_jobs_layout = new QVBoxLayout;
    client_jobs_layout->setSpacing(10);
    card->addLayout(client_jobs_layout);
    card->addWidget(block_title(QStringLiteral("Выданные документы")));
    paper_register = new PaperRegister(context);
    card->addWidget(paper_register);

    add_photos_button = button(QStringLiteral("Выбрать файлы"));
    card->addLayout(block_head(QStringLiteral("Фотографии"), add_photos_button));
    photo_grid_widget = new QWidget;
    photo_grid_widget->setObjectName(QStringLiteral("photoGrid"));
    photo_grid = new QGridLayout(photo_grid_widget);
    photo_grid->setContentsMargins(0, 0, 0, 0);
    photo_grid->setSpacing(12);
    card->addWidget(photo_grid_widget);
    card->addStretch(1);

    client_form_scroll->setWidget(content);
}

// ---- List ----

void ClientsPage::refresh_clients() {
    client_model->set_clients(storage().client_records(client_archive_mode));
    filter_clients();
}

bool ClientsPage::apply_change(const DataChange& change) {
    if (change.kind != DataChange::JOB) return false;
    // A job changes no client row, only what the clients are found by: the texts of the
    // clients it touched are read again, or all of them at the next search when not known.
    if (change.client_id && client_model->has_job_texts()) {
        QList<long long> touched = {change.client_id};
        if (change.former_client_id && change.former_client_id != change.client_id)
            touched.append(change.former_client_id);
        client_model->update_job_texts(storage().client_job_texts(touched));
    } else {
        client_model->drop_job_texts();
    }
    if (!client_search->text().trimmed().isEmpty()) filter_clients();
    return true;
}

void ClientsPage::filter_clients() {
    const QString search = client_search->text().trimmed();
    if (!search.isEmpty() && !client_model->has_job_texts())
        client_model->set_job_texts(storage().client_job_texts());
    client_model->set_search(search);

    const bool any = client_model->shown_count() > 0;
    client_form_scroll->setVisible(any);
    // A mode without any client says so instead of showing an empty list.
    const bool empty_mode = !any && search.isEmpty();
    client_list_empty->setText(client_archive_mode ? QStringLiteral("В архиве нет клиентов")
                                                   : QStringLiteral("Пока ничего нет"));
    client_list_empty->setVisible(empty_mode);
    client_table->setVisible(!empty_mode);

    if (any && !selected_client_id && search.isEmpty()) {
        selected_client_id = client_model->client_id_at(0);
        load_client(*selected_client_id);
    } else if (selected_client_id && !card_client_id_ && !client_dirty) {
        // Chosen before the card was ever filled (a job saved before the page was first
        // shown): the card shows that client.
        load_client(*selected_client_id);
    }
    sync_highlight();
}

void ClientsPage::sync_highlight() {
    // Set without the page reacting: only a user's pick loads a client.
    const int row = card_client_id_ ? client_model->row_of(*card_client_id_) : -1;
    const bool was_restoring = restoring_selection;
    restoring_selection = true;
    if (row >= 0) {
        client_table->selectRow(row);
        client_table->scrollTo(client_model->index(row, 0));
    } else {
        client_table->clearSelection();
    }
    restoring_selection = was_restoring;
}

void ClientsPage::set_tabs_checked() {
    active_clients_button->setChecked(!client_archive_mode);
    archived_clients_button->setChecked(client_archive_mode);
}

void ClientsPage::set_client_archive_mode(bool archived) {
    // A click on the active tab would otherwise leave it unchecked.
    if (archived == client_archive_mode || !confirm_client_navigation()) {
        set_tabs_checked();
        return;
    }
    client_archive_mode = archived;
    set_tabs_checked();
    {
        // Cleared without filtering the old list: that would select one of its clients and
        // load its card before the new list is read.
        const QSignalBlocker quiet(client_search);
        client_search->clear();
    }
    selected_client_id.reset();
    refresh_clients();
}

void ClientsPage::update_client_action_buttons(bool archived) {
    archive_client_button->setVisible(!archived);
    restore_client_button->setVisible(archived);
    delete_client_forever_button->setVisible(archived);
}

void ClientsPage::select_client_from_table() {
    if (restoring_selection) return;
    const QModelIndexList picked = client_table->selectionModel()->selectedRows();
    if (picked.isEmpty()) return;
    const long long id = client_model->client_id_at(picked.first().row());
    if (id == 0) return;
    // Picking the client whose edited card is open would reload it and drop the edits.
    if (client_dirty && selected_client_id == id && card_client_id_ == id) return;
    if (selected_client_id && *selected_client_id != id && !confirm_client_navigation()) {
        // The highlight goes back to the edited client; the card keeps its edits.
        sync_highlight();
        return;
    }
    selected_client_id = id;
    load_client(id);
}

// ---- Guard and the ways in ----

void ClientsPage::mark_client_dirty() {
    if (!loading_client && selected_client_id) client_dirty = true;
}

bool ClientsPage::confirm_client_navigation() {
    if (!client_dirty || !selected_client_id) return true;
    const QString save = QStringLiteral("Сохранить");
    const QString discard = QStringLiteral("Не сохранять");
    const QString cancel = QStringLiteral("Отмена");
    const QString answer = prompt::choose(
        this, prompt::Icon::Warning, APP_NAME,
        QStringLiteral("В карточке клиента есть несохраненные изменения. Сохранить их?"),
        {{save, prompt::Role::Accept},
         {discard, prompt::Role::Destructive},
         {cancel, prompt::Role::Reject}},
        save);
    if (answer == save) return save_client(false);
    if (answer == discard) {
        client_dirty = false;
        // The dropped edits must not wait on the card for a later save.
        if (card_client_id_) {
            try {
                load_client(*card_client_id_);
            } catch (const std::exception& e) {
                diagnostic_log(QStringLiteral("Client card reload failed: id=%1; error=%2")
                                   .arg(*card_client_id_)
                                   .arg(QString::fromStdString(e.what())));
            }
        }
        return true;
    }
    return false;
}

void ClientsPage::show_client(long long client_id, bool from_calls) {
    if (from_calls) client_search->clear();
    selected_client_id = client_id;
    // The page is visible and so up to date (a stale page was read when shown): only the
    // list's filter may have changed, not its rows.
    filter_clients();
    load_client(client_id);
    back_to_calls->setVisible(from_calls);
}

void ClientsPage::follow_saved_job(long long client_id) {
    // The card follows once the change is announced (keep_card_in_step): loaded there once,
    // its job history included, instead of here and then again.
    if (!client_dirty) selected_client_id = client_id;
}

void ClientsPage::showEvent(QShowEvent* event) {
    if (card_behind_) {
        card_behind_ = false;
        run_page_action(this, QStringLiteral("Client card sync"), [this] { keep_card_in_step(); });
    }
    PageWidget::showEvent(event);
}

void ClientsPage::hideEvent(QHideEvent* event) {
    // Another page was chosen: the way back to the call list is offered only right after it.
    if (!event->spontaneous()) back_to_calls->hide();
    PageWidget::hideEvent(event);
}

// ---- Card ----

void ClientsPage::load_client(long long client_id) {
    const OptRow client = storage().client(client_id);
    if (!client) return;
    update_client_action_buttons(!client->text(QStringLiteral("archived_at")).isEmpty());
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_client);

    // Another client's card starts at its top, with the name field in view.
    if (card_client_id_ != client_id) client_form_scroll->verticalScrollBar()->setValue(0);
    // From here on the card holds this client: a save writes to it and nothing else.
    card_client_id_ = client_id;
    selected_client_id = client_id;
    client_name->setText(client->text(QStringLiteral("name")));
    client_phone->setText(combined_phone(client->text(QStringLiteral("phone")),
                                         client->text(QStringLiteral("phone2"))));
    client_address->setText(client->text(QStringLiteral("address")));
    client_town->setText(client->text(QStringLiteral("town")));
    QString method = client->text(QStringLiteral("contact_method"));
    if (method.isEmpty()) method = QStringLiteral("Звонок");
    const int index = client_contact->findText(method);
    client_contact->setCurrentIndex(index >= 0 ? index : 0);
    client_contact_details->setText(client->text(QStringLiteral("contact_details")));
    client_note->setPlainText(client->text(QStringLiteral("note")));
    client_trees->setPlainText(client->text(QStringLiteral("trees")));

    fill_job_history(client_id);
    paper_register->show_client(client_id);
    refresh_client_photos(client_id);
    client_dirty = false;
    // A client loaded while the list shows none (a new client next to an empty archive, or
    // one opened from another page over a search that finds nothing) still gets its card.
    client_form_scroll->show();
    sync_highlight();
}

void ClientsPage::fill_job_history(long long client_id) {
    clear_layout(client_jobs_layout);
    const Rows jobs = storage().jobs(client_id);
    for (const Row& job : jobs) client_jobs_layout->addWidget(client_job_card(job));
    if (jobs.isEmpty()) client_jobs_layout->addWidget(empty_today_label());
}

Fields ClientsPage::client_values() const {
    const QString name = client_name->text().trimmed();
    return {
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Без имени") : name},
        {QStringLiteral("phone"), client_phone->text().trimmed()},
        // The one phone field carries both numbers.
        {QStringLiteral("phone2"), QStringLiteral("")},
        {QStringLiteral("address"), client_address->text().trimmed()},
        {QStringLiteral("town"), client_town->text().trimmed()},
        {QStringLiteral("contact_method"), client_contact->currentText()},
        {QStringLiteral("contact_details"), client_contact_details->text().trimmed()},
        {QStringLiteral("note"), client_note->toPlainText().trimmed()},
        {QStringLiteral("trees"), client_trees->toPlainText().trimmed()},
    };
}

QWidget* ClientsPage::client_job_card(const Row& job) {
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("clientJobCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(5);
    text->addWidget(today_label(readable_date(job.text(QStringLiteral("job_date"))) +
                                    QStringLiteral(" — ") + job.text(QStringLiteral("work_type")),
                                QStringLiteral("todayWork")));
    QString more = job.text(QStringLiteral("details"));
    if (more.isEmpty()) more = job.text(QStringLiteral("comment"));
    if (!more.isEmpty()) text->addWidget(today_label(more));
    row->addLayout(text, 1);
    row->addWidget(
        today_label(display_money(job_net(job)), QStringLiteral("todayTableClient"), false), 0,
        Qt::AlignTop | Qt::AlignRight);
    const long long id = job.integer(QStringLiteral("id"));
    // Under the texts, so the card keeps its width.
    auto* paper = new QPushButton(QStringLiteral("Документ для клиента"));
    paper->setObjectName(QStringLiteral("smallButton"));
    connect(paper, &QPushButton::clicked, this,
            [this, id] { make_paper_for_jobs(this, context, {id}); });
    text->addWidget(paper, 0, Qt::AlignLeft);
    connect(card, &CardFrame::double_clicked, this, [this, id] {
        run_page_action(this, QStringLiteral("Open job"), [&] { navigator.open_job_dialog(id); });
    });
    return card;
}

void ClientsPage::keep_card_in_step() {
    // Nothing selected is a state of its own (after archive, restore or delete with a search
    // text): the card keeps what it shows and a save makes a new client.
    if (!selected_client_id || !card_client_id_) return;
    if (*selected_client_id != *card_client_id_) {
        // A job saved for another client made that client the selected one. A clean card
        // follows it; a card with edits stays, and so does the selection.
        if (!client_dirty) load_client(*selected_client_id);
        if (*selected_client_id != *card_client_id_) {
            selected_client_id = card_client_id_;
        } else {
            return;  // loaded afresh, job history included
        }
    }
    // The job history may have changed (a job added, edited or deleted); it holds no edits.
    fill_job_history(*card_client_id_);
    paper_register->show_client(*card_client_id_);
    sync_highlight();
}

void ClientsPage::start_new_client() {
    if (!new_client()) return;
    // Ready for the name to be typed over.
    client_name->setFocus(Qt::OtherFocusReason);
    client_name->selectAll();
}

bool ClientsPage::new_client() {
    // The card shown before may hold edits: ask first, as when leaving it.
    if (!confirm_client_navigation()) return false;
    Fields values;
    for (const QString& field : CLIENT_FIELDS) values.insert(field, QStringLiteral(""));
    values.insert(QStringLiteral("name"), QStringLiteral("Новый клиент"));
    values.insert(QStringLiteral("contact_method"), QStringLiteral("Звонок"));
    const long long id = storage().add_client(values);
    selected_client_id = id;
    context.announce({DataChange::CLIENT, id});
    load_client(id);
    return true;
}

bool ClientsPage::save_client(bool show_message) {
    long long id = 0;
    try {
        if (!selected_client_id) new_client();
        id = *selected_client_id;
        if (card_client_id_ && *card_client_id_ != id) {
            // The card's fields belong to the client they were loaded from.
            diagnostic_log(QStringLiteral("Client save target corrected: selected=%1; card=%2")
                               .arg(id)
                               .arg(*card_client_id_));
            id = *card_client_id_;
            selected_client_id = id;
        }
        storage().update_client(id, client_values());
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Client save exception: id=%1; error=%2").arg(id).arg(text));
        prompt::critical(
            this, QStringLiteral("Не удалось сохранить карточку. Данные не записаны.\n\n") + text);
        return false;
    }
    client_dirty = false;
    context.announce({DataChange::CLIENT, id});
    if (show_message) prompt::information(this, QStringLiteral("Карточка клиента сохранена."));
    return true;
}

void ClientsPage::archive_current_client() {
    if (!selected_client_id || !confirm_client_navigation()) return;
    if (!prompt::question(this, QStringLiteral("Переместить клиента в архив?\n\n"
                                               "Работы, фотографии и история сохранятся.")))
        return;
    const long long id = *selected_client_id;
    storage().archive_client(id);
    selected_client_id.reset();
    context.announce({DataChange::CLIENT, id});
}

void ClientsPage::restore_current_client() {
    if (!selected_client_id || !confirm_client_navigation()) return;
    const long long id = *selected_client_id;
    storage().restore_client(id);
    selected_client_id.reset();
    context.announce({DataChange::CLIENT, id});
}

void ClientsPage::delete_client_permanently() {
    if (!selected_client_id) return;
    const QString informative =
        QStringLiteral("Будут удалены карточка клиента, связанные работы, расходы, напоминания "
                       "и записи фотографий. Восстановить их будет невозможно.");
    const size_t papers = client_papers(storage(), *selected_client_id).size();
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
        if (answer != keep && answer != all) return;
        with_papers = answer == all;
    }
    const long long id = *selected_client_id;
    if (with_papers)
        delete_client_with_papers(storage(), id);
    else
        storage().delete_client(id);
    selected_client_id.reset();
    context.announce({DataChange::CLIENT, id});
}

void ClientsPage::add_job_for_client() {
    navigator.open_job_dialog(std::nullopt, selected_client_id);
}
