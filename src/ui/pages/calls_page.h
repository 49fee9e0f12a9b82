#pragma once
#include <QString>
#include <QTimer>

#include "storage/storage.h"
#include "ui/models/call_card.h"
#include "ui/pages/page_widget.h"

class QLabel;
class QLineEdit;
class QListView;
class CallsModel;
class CallCardDelegate;
class NoWheelComboBox;

// "Сезонный обзвон": every call reminder as a card with the ready-made message, the outcome of
// the call, its removal from the list and the way to the client's card. The list is read on
// refresh, the first screen at once and the rest in pieces from the event loop; the search and
// the status filter work over that read as it arrives.
class CallsPage : public PageWidget {
    Q_OBJECT
public:
    CallsPage(AppContext& context, Navigator& navigator);
    void refresh_calls();
    void refresh() override { refresh_calls(); }
    QLineEdit* search_field() const override { return call_search; }
    // A changed job or client, a recorded outcome or a removal: only their reminders are read
    // again.
    bool apply_change(const DataChange& change) override;

    QString call_message(const CallReminder& reminder) const;
    void copy_call_message(const CallReminder& reminder);
    // Records the status of the pressed button; pressing the active one again clears it.
    void set_call_status(const CallReminder& reminder, const QString& status);
    void remove_call_reminder(const CallReminder& reminder);
    void open_call_client(long long client_id);
    // A card's button, pressed for the reminder of that row of the list.
    void run_card_action(int row, CallCard::Action action);
    // Whether reminders of the last refresh are still being read.
    bool loading() const { return load_timer_.isActive(); }

    // Reminders read for the first screen and for each later piece.
    int first_screen_rows = 60;
    int chunk_rows = 400;

    QLineEdit* call_search = nullptr;
    NoWheelComboBox* call_status_filter = nullptr;
    QListView* calls_list = nullptr;
    CallsModel* calls_model = nullptr;
    CallCardDelegate* calls_delegate = nullptr;
    QLabel* calls_empty = nullptr;

protected:
    // The focused card's actions on their keys (CallCard::action_keys).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read_next_chunk();
    // Adds a piece of `asked` rows at most; ends the read or asks for the next piece.
    void take_piece(std::vector<CallReminder> piece, int asked);
    void apply_filter();
    // "Пока ничего нет" in place of the list when no reminder is shown.
    void show_empty_state();

    QTimer load_timer_;
    TextPool pool_;  // texts of the read under way, shared across its pieces
};
