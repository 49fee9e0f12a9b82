#pragma once
// Common ground of the eight pages: a widget that reads the store through the context, follows
// the context's news of changes, and leads elsewhere through the navigator.
#include <QWidget>
#include <functional>

#include "ui/context/app_context.h"
#include "ui/context/data_change.h"
#include "ui/context/navigator.h"

class QLineEdit;
class QTimer;
class QVBoxLayout;
class Storage;

class PageWidget : public QWidget {
    Q_OBJECT
public:
    PageWidget(AppContext& context, Navigator& navigator);

    // Refills the page from the database (the page's own refresh_... operation). The window
    // calls it for the visible page at once and for a hidden page when it is next shown.
    virtual void refresh() = 0;
    // Brings what the page keeps up to date with one change, cheaply and exactly as a full
    // refresh would; false when the page cannot, and it is then stale.
    virtual bool apply_change(const DataChange&) { return false; }
    // Asked before the user leaves the page (another page, the window closed); a page holding
    // unsaved edits asks about them, and false keeps the user here.
    virtual bool can_leave() { return true; }
    // The page's search field, where Ctrl+F puts the cursor; nullptr when it has none.
    virtual QLineEdit* search_field() const { return nullptr; }
    // True when the database changed since the page's last refresh.
    bool stale = true;

protected:
    AppContext& context;
    Navigator& navigator;
    Storage& storage() { return context.storage(); }
    const Storage& storage() const { return context.storage(); }
    // The page's vertical layout, header already in it (kit's page()).
    QVBoxLayout* layout = nullptr;
    // For a list read in pieces: each time `timer` (single shot, zero interval) fires,
    // `read_piece` reads the next piece. A piece that fails, or falls due while the database
    // is closed (a restore replaces the file; the news of the new data follows), leaves the
    // page stale, to be read again when next shown.
    void read_pieces_on(QTimer& timer, const QString& action, std::function<void()> read_piece);

private:
    void follow(const DataChange& change);
};
