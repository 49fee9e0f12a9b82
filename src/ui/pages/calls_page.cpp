/*
 * Shows the seasonal call list as cards painted by a delegate over CallsModel, with a search field
 * and a status filter on top and an empty-state label in the list's place when nothing shows.
 * refresh_calls reads the first screen at once, then load_timer_ drives read_next_chunk, and each
 * piece passes through take_piece into the model until a short piece ends the read and releases
 * the shared TextPool. apply_change updates only the reminders of a changed job, client or call,
 * except while a read is still under way. Card buttons and keyboard keys both end in
 * run_card_action, which dispatches on a copy of the row's reminder; status changes and removals
 * announce a CALL change.
 */
#include "ui/pages/calls_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/log.h"
#include "app/values.h"
#include "editors/no_wheel.h"
#include "ui/kit/builders.h"
#include "ui/kit/page_action.h"
#include "ui/kit/prompt.h"
#include "ui/logic/call_list.h"
#include "ui/models/call_card_delegate.h"
#include "ui/models/calls_model.h"
#include "ui/pages/clients_page.h"

CallsPage::CallsPage(AppContext& ctx, Navigator& nav) : PageWidget(ctx, nav) {
    call_search = new QLineEdit;
    call_search->setPlaceholderText(QStringLiteral("Поиск по клиенту, телефону, работе, описанию"));
    // The returned layout receives the filter row and the card panel below.
    layout = page(this, QStringLiteral("Сезонный обзвон"), {{call_search, 2}});

    auto* filters = new QHBoxLayout;
    call_status_filter = new NoWheelComboBox;
    // The model is filtered by the combo's current text, not its index (see apply_filter).
    call_status_filter->addItems(CALL_STATUS_FILTERS);
    filters->addWidget(new QLabel(QStringLiteral("Статус")));
    filters->addWidget(call_status_filter);
    filters->addStretch(1);
    layout->addLayout(filters);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    auto* panel_layout = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Пора предложить работу"));
    title->setObjectName(QStringLiteral("sectionTitle"));
    panel_layout->addWidget(title);

    // Thousands of reminders on a long-running business: the cards are painted by a delegate
    // over the model, only those in view.
    calls_model = new CallsModel(this);
    calls_list = new QListView;
    calls_list->setObjectName(QStringLiteral("transparentBox"));
    calls_list->setFrameShape(QFrame::NoFrame);
    calls_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached by Tab; the arrows move between cards and Enter opens the client.
    calls_list->setFocusPolicy(Qt::StrongFocus);
    // With uniform sizes the view takes one card's size for every row, so thousands of rows need
    // no per-row size query.
    calls_list->setUniformItemSizes(true);
    calls_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    calls_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    calls_list->setModel(calls_model);
    // Parented to the list, so the delegate is destroyed with it.
    calls_delegate = new CallCardDelegate(calls_list);
    calls_list->setItemDelegate(calls_delegate);
    panel_layout->addWidget(calls_list, 1);
    // The label shares the panel with the list; show_empty_state shows exactly one of the two.
    calls_empty = empty_today_label();
    panel_layout->addWidget(calls_empty);
    panel_layout->addStretch(0);
    layout->addWidget(panel, 1);

    connect(call_search, &QLineEdit::textChanged, this, [this] { apply_filter(); });
    connect(call_status_filter, &QComboBox::currentTextChanged, this, [this] { apply_filter(); });
    // The delegate's signal carries the row and the action, so it connects straight to
    // run_card_action.
    connect(calls_delegate, &CallCardDelegate::action_triggered, this, &CallsPage::run_card_action);
    open_on_enter(calls_list, [this](const QModelIndex& index) {
        run_card_action(index.row(), CallCard::OpenClient);
    });
    // The filter sees the list's key events before the list does; see eventFilter.
    calls_list->installEventFilter(this);
    // Ties load_timer_ to read_next_chunk, so each start() in take_piece schedules one more piece.
    read_pieces_on(load_timer_, QStringLiteral("Call list read"), [this] { read_next_chunk(); });
}

void CallsPage::refresh_calls() {
    // Returns without reading when the model is not made yet.
    if (!calls_model) return;
    // The model keeps the filter of the widgets and applies it to the new read.
    load_timer_.stop();
    pool_.clear();
    calls_model->begin_reminders();
    // A null position reads from the start; with the default of 60 rows the first cards show
    // before the rest arrives.
    take_piece(storage().call_reminders_after(nullptr, first_screen_rows, pool_),
               first_screen_rows);
}

void CallsPage::read_next_chunk() {
    // A timeout after the read finished does nothing.
    if (calls_model->complete()) return;
    // Continues after the last reminder the model already holds.
    take_piece(storage().call_reminders_after(&calls_model->last_read(), chunk_rows, pool_),
               chunk_rows);
}

void CallsPage::take_piece(std::vector<CallReminder> piece, int asked) {
    // A piece shorter than asked for is the last one.
    const bool done = int(piece.size()) < asked;
    calls_model->add_read(std::move(piece));
    if (done) {
        calls_model->finish_reminders();
        // No later piece will share the pool's texts, so it is released.
        pool_ = TextPool();
    } else {
        // loading() stays true until a short piece arrives.
        load_timer_.start();
    }
    // Runs after every piece, so the empty label can appear only once the last piece is in.
    show_empty_state();
}

bool CallsPage::apply_change(const DataChange& change) {
    if (loading()) {
        // Part of the list is not read yet and the held reminders are not in their places:
        // the page reads again (the window refreshes it when shown).
        load_timer_.stop();
        return false;
    }
    // A job or client change reads all reminders of that id again; by_client tells the model which
    // id the reminders match.
    if (change.kind == DataChange::JOB || change.kind == DataChange::CLIENT) {
        const bool by_client = change.kind == DataChange::CLIENT;
        Storage& store = storage();
        calls_model->replace_reminders(change.id, by_client,
                                       by_client ? store.call_reminders_of_client(change.id)
                                                 : store.call_reminders_of_job(change.id));
        show_empty_state();
        return true;
    }
    if (change.kind != DataChange::CALL) return false;
    // A CALL change carries a job id; the first held reminder of that job is the one updated.
    const auto it = std::find_if(calls_model->all().begin(), calls_model->all().end(),
                                 [&](const CallReminder& r) { return r.job_id == change.id; });
    if (it == calls_model->all().end()) return false;
    CallReminder updated = *it;
    // The saved status is keyed by the held reminder's kind, client, job and date.
    const OptRow saved =
        storage().call_status(updated.kind, updated.client_id, updated.job_id, updated.date);
    if (!saved) return false;
    // A hidden status (set by remove_call_reminder) passes nullopt and drops the card; otherwise
    // the copy with these five fields refreshed replaces it.
    const bool hidden = saved->integer(QStringLiteral("hidden")) != 0;
    updated.call_status = saved->text(QStringLiteral("status"));
    updated.processed_at = saved->text(QStringLiteral("processed_at"));
    updated.last_call_at = saved->text(QStringLiteral("last_call_at"));
    updated.result = saved->text(QStringLiteral("result"));
    updated.comment = saved->text(QStringLiteral("comment"));
    if (!calls_model->replace_reminder(
            change.id, hidden ? std::nullopt : std::optional<CallReminder>(updated)))
        return false;
    show_empty_state();
    return true;
}

void CallsPage::apply_filter() {
    // The model applies the filter; both texts are read together on either widget's change.
    calls_model->set_filter(call_status_filter->currentText(), call_search->text());
    show_empty_state();
}

void CallsPage::show_empty_state() {
    // While the list is read, reminders held for later places may still show up.
    const bool empty = calls_model->rowCount() == 0 && calls_model->complete();
    calls_list->setVisible(!empty);
    calls_empty->setVisible(empty);
}

bool CallsPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses and shortcut overrides on the list are handled here; all else goes to the
    // base class.
    if (watched != calls_list ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return PageWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Digits of the keypad count as well.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QModelIndex current = calls_list->currentIndex();
    // Enter is open_on_enter's; a key without a card leaves the list its own handling.
    for (CallCard::Action action :
         {CallCard::Copy, CallCard::NotProcessed, CallCard::Booked, CallCard::Declined,
          CallCard::Remove}) {
        // Without a current card the key falls through to the base class.
        if (pressed != CallCard::action_keys(action) || !current.isValid()) continue;
        // Taken before any shortcut of the window, and kept from the list's own Ctrl+C.
        event->accept();
        // A ShortcutOverride is only accepted; the action runs on the KeyPress that follows, so
        // one press runs it once.
        if (event->type() == QEvent::KeyPress) run_card_action(current.row(), action);
        return true;
    }
    return PageWidget::eventFilter(watched, event);
}

void CallsPage::run_card_action(int row, CallCard::Action action) {
    // A row outside the model, such as one from a delegate after the list shrank, is ignored.
    if (row < 0 || row >= calls_model->rowCount()) return;
    // A copy: the list is read again while the action runs.
    const CallReminder reminder = calls_model->reminder(row);
    switch (action) {
        case CallCard::OpenClient:
            open_call_client(reminder.client_id);
            break;
        case CallCard::Copy:
            copy_call_message(reminder);
            break;
        case CallCard::NotProcessed:
            // An empty status clears the recorded outcome.
            set_call_status(reminder, QString());
            break;
        case CallCard::Booked:
            set_call_status(reminder, CALL_BOOKED);
            break;
        case CallCard::Declined:
            set_call_status(reminder, CALL_DECLINED);
            break;
        case CallCard::Remove:
            remove_call_reminder(reminder);
            break;
    }
}

QString CallsPage::call_message(const CallReminder& reminder) const {
    // The template is read from storage on each call, so a changed template applies to the next
    // copy.
    return ::call_message(call_message_template(storage()), reminder);
}

void CallsPage::copy_call_message(const CallReminder& reminder) {
    // run_page_action returns whether the clipboard write finished; the notice shows only then.
    const bool copied = run_page_action(this, QStringLiteral("Call message copy"), [&] {
        QGuiApplication::clipboard()->setText(call_message(reminder));
    });
    if (copied) prompt::information(this, QStringLiteral("Сообщение скопировано."));
}

void CallsPage::set_call_status(const CallReminder& reminder, const QString& status) {
    // The toggle: a reminder already Booked with Booked pressed gets an empty status; with
    // Declined pressed it gets Declined.
    const QString next = reminder.call_status == status ? QString() : status;
    const bool saved = run_page_action(this, QStringLiteral("Call status save"),
                                       [&] { storage().set_call_status(reminder, next); });
    if (!saved) return;
    // The CALL change names the job, which apply_change looks up by job_id.
    context.announce({DataChange::CALL, reminder.job_id});
    // A job is offered only when the new status is booked and the user agrees; clearing a booked
    // status asks nothing.
    if (next != CALL_BOOKED ||
        !prompt::question(this, QStringLiteral("Создать работу для этого клиента?")))
        return;
    // The reminder's date is used when it parses as ISO, else today's date.
    const QString job_date = parse_iso(reminder.date) ? reminder.date : today_iso();
    // nullopt opens a new job, prefilled for this client with the reminder's title and details.
    navigator.open_job_dialog(std::nullopt, reminder.client_id,
                              {{QStringLiteral("job_date"), job_date},
                               {QStringLiteral("work_type"), reminder.title},
                               {QStringLiteral("details"), reminder.details}});
}

void CallsPage::remove_call_reminder(const CallReminder& reminder) {
    if (!prompt::confirm_destructive(
            this, QStringLiteral("Удалить эту запись из сезонного обзвона?"),
            QStringLiteral("Удалить из обзвона"), QStringLiteral("Отмена"), APP_NAME,
            QStringLiteral("Клиент и его работы останутся в базе.")))
        return;
    const bool hidden = run_page_action(this, QStringLiteral("Call reminder hide"),
                                        [&] { storage().hide_call_reminder(reminder); });
    // Announced as a CALL change; apply_change then finds the saved status hidden and drops the
    // card.
    if (hidden) context.announce({DataChange::CALL, reminder.job_id});
}

void CallsPage::open_call_client(long long client_id) {
    bool exists = false;
    // The lookup runs inside run_page_action so a storage failure is reported there and stops
    // here.
    if (!run_page_action(this, QStringLiteral("Call client lookup"),
                         [&] { exists = storage().client(client_id).has_value(); }))
        return;
    if (!exists) {
        prompt::warning(this, QStringLiteral("Клиент этой записи больше не найден в базе."));
        return;
    }
    navigator.open_today_client_id(client_id, /*from_calls=*/true);
}
