#include "ui/pages/clients_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "app/log.h"
#include "app/values.h"
#include "storage/storage.h"
#include "ui/kit/builders.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/models/client_list_model.h"
#include "ui/pages/client_card.h"

namespace {
QPushButton* button(const QString& text, const QString& object_name = QString()) {
    auto* b = new QPushButton(text);
    if (!object_name.isEmpty()) b->setObjectName(object_name);
    return b;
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

    card_ = new ClientCard(context, navigator);
    body->addWidget(card_, 4);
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
    connect(card_, &ClientCard::save_requested, this, [this] { save_client(true); });
    connect(card_, &ClientCard::archive_requested, this, [this] {
        run_page_action(this, QStringLiteral("Client archive"),
                        [this] { archive_current_client(); });
    });
    connect(card_, &ClientCard::restore_requested, this, [this] {
        run_page_action(this, QStringLiteral("Client restore"),
                        [this] { restore_current_client(); });
    });
    connect(card_, &ClientCard::delete_requested, this, [this] {
        run_page_action(this, QStringLiteral("Client delete"),
                        [this] { delete_client_permanently(); });
    });
    connect(card_, &ClientCard::add_job_requested, this, [this] {
        run_page_action(this, QStringLiteral("Client job add"),
                        [this] { navigator.open_job_dialog(std::nullopt, selected_client_id); });
    });
    // Whoever filled the card, the page's choice and the list's highlight follow it.
    connect(card_, &ClientCard::loaded, this, [this](long long client_id) {
        selected_client_id = client_id;
        // A client loaded while the list shows none (a new client next to an empty archive, or
        // one opened from another page over a search that finds nothing) still gets its card.
        card_->show();
        sync_highlight();
    });
    // Archived, restored or deleted: nothing is chosen until the list is read again.
    connect(card_, &ClientCard::moved_out, this, [this] { selected_client_id.reset(); });

    connect(&context, &AppContext::job_saved, this, &ClientsPage::follow_saved_job);
    connect(&context, &AppContext::data_replaced, this, [this] {
        // The client shown may no longer exist; the next refresh selects the first one.
        selected_client_id.reset();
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
    card_->setVisible(any);
    // A mode without any client says so instead of showing an empty list.
    const bool empty_mode = !any && search.isEmpty();
    client_list_empty->setText(client_archive_mode ? QStringLiteral("В архиве нет клиентов")
                                                   : QStringLiteral("Пока ничего нет"));
    client_list_empty->setVisible(empty_mode);
    client_table->setVisible(!empty_mode);

    if (any && !selected_client_id && search.isEmpty()) {
        selected_client_id = client_model->client_id_at(0);
        card_->load(*selected_client_id);
    } else if (selected_client_id && !card_->client_id() && !card_->is_dirty()) {
        // Chosen before the card was ever filled (a job saved before the page was first
        // shown): the card shows that client.
        card_->load(*selected_client_id);
    }
    sync_highlight();
}

void ClientsPage::sync_highlight() {
    // Set without the page reacting: only a user's pick loads a client.
    const std::optional<long long> shown = card_->client_id();
    const int row = shown ? client_model->row_of(*shown) : -1;
    const bool was_restoring = restoring_selection_;
    restoring_selection_ = true;
    if (row >= 0) {
        client_table->selectRow(row);
        client_table->scrollTo(client_model->index(row, 0));
    } else {
        client_table->clearSelection();
    }
    restoring_selection_ = was_restoring;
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

void ClientsPage::select_client_from_table() {
    if (restoring_selection_) return;
    const QModelIndexList picked = client_table->selectionModel()->selectedRows();
    if (picked.isEmpty()) return;
    const long long id = client_model->client_id_at(picked.first().row());
    if (id == 0) return;
    // Picking the client whose edited card is open would reload it and drop the edits.
    if (card_->is_dirty() && selected_client_id == id && card_->client_id() == id) return;
    if (selected_client_id && *selected_client_id != id && !confirm_client_navigation()) {
        // The highlight goes back to the edited client; the card keeps its edits.
        sync_highlight();
        return;
    }
    selected_client_id = id;
    card_->load(id);
}

// ---- Guard and the ways in ----

bool ClientsPage::confirm_client_navigation() {
    if (!card_->is_dirty() || !selected_client_id) return true;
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
        card_->drop_edits();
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
    card_->load(client_id);
    back_to_calls->setVisible(from_calls);
}

void ClientsPage::follow_saved_job(long long client_id) {
    // The card follows once the change is announced (keep_card_in_step): loaded there once,
    // its job history included, instead of here and then again.
    if (!card_->is_dirty()) selected_client_id = client_id;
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

// ---- The card ----

void ClientsPage::keep_card_in_step() {
    // Nothing selected is a state of its own (after archive, restore or delete with a search
    // text): the card keeps what it shows and a save makes a new client.
    if (!selected_client_id || !card_->client_id()) return;
    if (*selected_client_id != *card_->client_id()) {
        // A job saved for another client made that client the selected one. A clean card
        // follows it; a card with edits stays, and so does the selection.
        if (!card_->is_dirty()) card_->load(*selected_client_id);
        if (*selected_client_id != *card_->client_id()) {
            selected_client_id = card_->client_id();
        } else {
            return;  // loaded afresh, job history included
        }
    }
    // The job history may have changed (a job added, edited or deleted); it holds no edits.
    card_->refresh_history();
    sync_highlight();
}

void ClientsPage::start_new_client() {
    if (!new_client()) return;
    // Ready for the name to be typed over.
    card_->focus_name();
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
    card_->load(id);
    return true;
}

bool ClientsPage::save_client(bool show_message) {
    if (!selected_client_id) {
        // Nothing chosen (the card's client was archived, restored or deleted under a search
        // text, or the mode has no clients): the fields go to a new client.
        try {
            new_client();
        } catch (const std::exception& e) {
            card_->show_save_failure(0, e);
            return false;
        }
    }
    if (const std::optional<long long> shown = card_->client_id();
        shown && shown != selected_client_id) {
        // The card's fields belong to the client they were loaded from.
        diagnostic_log(QStringLiteral("Client save target corrected: selected=%1; card=%2")
                           .arg(selected_client_id.value_or(0))
                           .arg(*shown));
        selected_client_id = shown;
    }
    return card_->save(show_message);
}

void ClientsPage::archive_current_client() {
    if (!selected_client_id || !confirm_client_navigation()) return;
    card_->archive();
}

void ClientsPage::restore_current_client() {
    if (!selected_client_id || !confirm_client_navigation()) return;
    card_->restore();
}

void ClientsPage::delete_client_permanently() {
    if (selected_client_id) card_->delete_for_good();
}
