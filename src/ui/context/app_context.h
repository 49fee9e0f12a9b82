#pragma once
// What every page and dialog of the window shares: the one store, and the news that its data
// changed. Whoever changes data through the store announces it here; models and pages listen
// and bring themselves up to date (or note that they are stale), the window then refreshes
// what is on screen.
#include <QObject>
#include <memory>

#include "ui/context/data_change.h"

class Storage;

class AppContext : public QObject {
    Q_OBJECT
public:
    // Opens the database through Storage; a StorageError leaves the constructor.
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    Storage& storage() { return *storage_; }
    const Storage& storage() const { return *storage_; }

    // Tells every listener, in this order: changed (pages and models follow or go stale),
    // then settled (the window refreshes the visible page).
    void announce(const DataChange& change);
    void announce_everything() { announce({DataChange::EVERYTHING, 0}); }
    // The whole database was replaced (restore, import): data_replaced first, so that pages
    // drop what they hold by id, then everything is announced.
    void announce_data_replaced();
    // An automatic copy ended and its outcome is stored in the settings.
    void announce_auto_copy() { Q_EMIT auto_copy_recorded(); }

Q_SIGNALS:
    void changed(const DataChange& change);
    void settled(const DataChange& change);
    // A job was saved through the job editor for this client; the clients page follows it.
    // Sent before the change itself is announced.
    void job_saved(long long client_id);
    // The database was replaced or merged; ids held by pages may no longer exist.
    void data_replaced();
    // The settings hold a new automatic-copy outcome (the copies card shows it).
    void auto_copy_recorded();

private:
    std::unique_ptr<Storage> storage_;
};
