#pragma once
#include <optional>

#include "storage/row.h"
#include "storage/storage.h"
#include "ui/pages/page_widget.h"

class QDialog;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QLabel;
class QTableView;
class ClientListModel;
class NoWheelComboBox;
class PaperRegister;

// "Клиенты": the list of active or archived clients with its search, and the card of one
// client (contact data, note, trees, job history, photos) edited in place. selected_client_id
// names the client whose card is shown; the card remembers which client its fields came from,
// so a save never lands on another one.
class ClientsPage : public PageWidget {
    Q_OBJECT
public:
    // Starts a new client from anywhere in the window. Qt has no standard key for it.
    static constexpr auto NEW_CLIENT_KEYS = Qt::CTRL | Qt::SHIFT | Qt::Key_N;

    ClientsPage(AppContext& context, Navigator& navigator);

    // List and card.
    // Reads the clients of the current mode again, then filters and shows them.
    void refresh_clients();
    void refresh() override { refresh_clients(); }
    QLineEdit* search_field() const override { return client_search; }
    bool apply_change(const DataChange& change) override;
    // Leaving with unsaved edits on the card asks whether to save them.
    bool can_leave() override { return confirm_client_navigation(); }

    // The card's state.
    std::optional<long long> selected_client_id;
    bool client_archive_mode = false;
    bool client_dirty = false;
    bool loading_client = false;
    // Set while the list's selection is put back after a refused change of client.
    bool restoring_selection = false;
    void mark_client_dirty();
    // The unsaved-changes question ("Сохранить" / "Не сохранять" / "Отмена"); true when the
    // user may go on. "Не сохранять" drops the edits: the card shows the stored client again.
    bool confirm_client_navigation();
    // Shows that client's card (the page is visible); from the call list the card offers the
    // way back there.
    void show_client(long long client_id, bool from_calls);
    // Filters the kept clients by the search field (no database read) and shows them.
    void filter_clients();
    // Puts the list's highlight on the client whose card is shown (none when it is not listed).
    void sync_highlight();
    void set_client_archive_mode(bool archived);
    void update_client_action_buttons(bool archived);
    void select_client_from_table();
    // Fills the card from the database; an id that no longer exists is ignored.
    void load_client(long long client_id);
    Fields client_values() const;
    QWidget* client_job_card(const Row& job);
    // Creates a client and shows it; false when the question about the card shown kept it.
    bool new_client();
    // The button and Ctrl+Shift+N: a new client, its name selected for typing over.
    void start_new_client();
    // Writes the card; true on success. The unsaved-changes question calls it with
    // show_message false.
    bool save_client(bool show_message = true);
    void archive_current_client();
    void restore_current_client();
    void delete_client_permanently();
    void add_job_for_client();
    // The client whose fields the card holds, if it was ever filled.
    std::optional<long long> card_client_id() const { return card_client_id_; }

    // Photos of the client shown.
    void refresh_client_photos(long long client_id);
    // Columns for a photo area of that width: 1 below 560 px, 2 below 820 px, else 3; a
    // width of 0 (not laid out yet) gives 3.
    static int photo_columns_for_width(int width);
    int photo_columns() const;
    QWidget* photo_thumb(const Row& photo);
    void view_photo(const QString& path);
    // The viewer of view_photo, not yet shown; nullptr when the file is not a picture.
    QDialog* make_photo_viewer(const QString& path);
    void delete_client_photo(long long photo_id);
    void add_client_photos();

    QPushButton* back_to_calls = nullptr;
    QLineEdit* client_search = nullptr;
    QPushButton* add_client_button = nullptr;
    QPushButton* active_clients_button = nullptr;
    QPushButton* archived_clients_button = nullptr;
    QTableView* client_table = nullptr;
    ClientListModel* client_model = nullptr;
    // Shown instead of the list when the mode has no clients at all.
    QLabel* client_list_empty = nullptr;
    QScrollArea* client_form_scroll = nullptr;
    QPushButton* save_client_button = nullptr;
    QPushButton* archive_client_button = nullptr;
    QPushButton* restore_client_button = nullptr;
    QPushButton* delete_client_forever_button = nullptr;
    QPushButton* add_job_button = nullptr;
    QPushButton* client_paper_button = nullptr;  // one paper for several jobs of the client
    PaperRegister* paper_register = nullptr;     // the client's issued papers
    QPushButton* add_photos_button = nullptr;
    QLineEdit* client_name = nullptr;
    QLineEdit* client_phone = nullptr;
    QLineEdit* client_address = nullptr;
    QLineEdit* client_town = nullptr;
    NoWheelComboBox* client_contact = nullptr;
    QLineEdit* client_contact_details = nullptr;
    QPlainTextEdit* client_note = nullptr;
    QPlainTextEdit* client_trees = nullptr;
    QVBoxLayout* client_jobs_layout = nullptr;
    QWidget* photo_grid_widget = nullptr;
    QGridLayout* photo_grid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // After a job was saved through the editor: the selection moves to the job's client
    // together with the card, unless the card holds unsaved edits.
    void follow_saved_job(long long client_id);
    void build_card();
    void fill_job_history(long long client_id);
    // After every change of data: a job saved elsewhere may have made another client
    // the selected one; bring the card and the selection back into step.
    void keep_card_in_step();
    void set_tabs_checked();

    std::optional<long long> card_client_id_;
    // Changes came while the page was hidden: the card catches up when it is shown.
    bool card_behind_ = false;
};
