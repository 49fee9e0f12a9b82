#pragma once
#include "ui/pages/page_widget.h"

class QPushButton;

// "Клиенты": for now the page header with its "Назад к обзвону" button, which the window
// hides on every page change; the list and the client card come with their own work.
class ClientsPage : public PageWidget {
    Q_OBJECT
public:
    explicit ClientsPage(MainWindow& window);
    void refresh_clients();
    // Fills the card from the database (not built yet: does nothing).
    void load_client(long long client_id);
    // Writes the card; true on success. The window's unsaved-changes question calls it with
    // show_message false. Without a card there is nothing to write: reports failure.
    bool save_client(bool show_message = true);

    QPushButton* back_to_calls = nullptr;
};
