#pragma once
// The few ways a page leads the user elsewhere. The window implements them; a page knows only
// this interface, never the window.
#include <QMap>
#include <QString>
#include <optional>

class Navigator {
public:
    // Side-bar rows, in their order.
    enum Page { TODAY = 0, CLIENTS, CALENDAR, JOBS, CALLS, MONEY, REPORTS, SETTINGS };

    virtual ~Navigator() = default;

    // Shows the page as a click on its side-bar entry does (the unsaved-card question first).
    virtual void show_page(Page page) = 0;
    // Shows that client on the clients page; asks nothing about unsaved edits. With
    // from_calls the card offers the way back to the call list.
    virtual void open_today_client_id(long long client_id, bool from_calls = false) = 0;
    // Runs the job editor for a stored job (job_id), or a new job with the client and the
    // preset values (keys as the editor's fields, e.g. "job_date"), and applies its result.
    virtual void open_job_dialog(std::optional<long long> job_id = std::nullopt,
                                 std::optional<long long> client_id = std::nullopt,
                                 const QMap<QString, QString>& defaults = {}) = 0;
    // The client whose card the clients page shows, if any.
    virtual std::optional<long long> selected_client_id() const = 0;
};
