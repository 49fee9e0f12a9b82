#pragma once
#include <optional>

#include "ui/pages/page_widget.h"

class QLineEdit;
class QPushButton;
class QLabel;
class QTableView;
class ClientCard;
class ClientListModel;

// "Клиенты": the list of active or archived clients with its search, beside the card of one
// client (ClientCard). selected_client_id names the client the page has chosen; the card knows
// which client its fields came from and whether they hold edits. The page asks the
// unsaved-changes question before the card is left and keeps the list's highlight on the card's
// client.
class ClientsPage : public PageWidget {
    Q_OBJECT
public:
    // Starts a new client from anywhere in the window. Qt has no standard key for it.
    static constexpr auto NEW_CLIENT_KEYS = Qt::CTRL | Qt::SHIFT | Qt::Key_N;

    ClientsPage(AppContext& context, Navigator& navigator);

    // Reads the clients of the current mode again, then filters and shows them.
    void refresh_clients();
    void refresh() override { refresh_clients(); }
    QLineEdit* search_field() const override { return client_search; }
    bool apply_change(const DataChange& change) override;
    // Leaving with unsaved edits on the card asks whether to save them.
    bool can_leave() override { return confirm_client_navigation(); }

    ClientCard* card() const { return card_; }
    // The client chosen on the page; set from outside before the page is shown to open it
    // with that client's card.
    std::optional<long long> selected_client_id;
    bool client_archive_mode = false;
    // The unsaved-changes question ("Сохранить" / "Не сохранять" / "Отмена"); true when the
    // user may go on. "Не сохранять" drops the edits: the card shows the stored client again.
    bool confirm_client_navigation();
    // Shows that client's card (the page is visible); from the call list the card offers the
    // way back there.
    void show_client(long long client_id, bool from_calls);
    // Filters the kept clients by the search field (no database read) and shows them.
    void filter_clients();
    void set_client_archive_mode(bool archived);
    // Creates a client and shows it; false when the question about the card shown kept it.
    bool new_client();
    // The button and Ctrl+Shift+N: a new client, its name selected for typing over.
    void start_new_client();
    // Writes the card onto the client its fields came from; true on success. With no client
    // chosen the fields go to a new one. The unsaved-changes question calls it with
    // show_message false.
    bool save_client(bool show_message = true);

    QPushButton* back_to_calls = nullptr;
    QLineEdit* client_search = nullptr;
    QPushButton* add_client_button = nullptr;
    QPushButton* active_clients_button = nullptr;
    QPushButton* archived_clients_button = nullptr;
    QTableView* client_table = nullptr;
    ClientListModel* client_model = nullptr;
    // Shown instead of the list when the mode has no clients at all.
    QLabel* client_list_empty = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void select_client_from_table();
    // Puts the list's highlight on the client whose card is shown (none when it is not listed).
    void sync_highlight();
    // After a job was saved through the editor: the selection moves to the job's client
    // together with the card, unless the card holds unsaved edits.
    void follow_saved_job(long long client_id);
    // After every change of data: a job saved elsewhere may have made another client
    // the selected one; bring the card and the selection back into step.
    void keep_card_in_step();
    void set_tabs_checked();
    // The card's archive, restore and delete buttons: the chosen client's card, asked about
    // first where it may hold edits.
    void archive_current_client();
    void restore_current_client();
    void delete_client_permanently();

    ClientCard* card_ = nullptr;
    // Set while the list's selection is put back after a refused change of client.
    bool restoring_selection_ = false;
    // Changes came while the page was hidden: the card catches up when it is shown.
    bool card_behind_ = false;
};
