/*
 * Keeps the per-computer settings, the auto_copies keys listed in machine_keys, across a restore.
 * They can be read through the open store or straight from a database file with the SQLite C API.
 * Both reads give every key an entry: its text, or nullopt when the row is missing or NULL.
 * keep_machine_settings writes such a map back into the store.
 */
#include "exchange/machine_settings.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "exchange/auto_copies.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {

// A function-local static, so the list is built once on the first call.
const QStringList& machine_keys() {
    static const QStringList keys = {auto_copies::ENABLED_KEY, auto_copies::FOLDER_KEY,
                                     auto_copies::LAST_KEY};
    return keys;
}

}  // namespace

MachineSettings read_machine_settings(Storage& storage) {
    MachineSettings kept;
    for (const QString& key : machine_keys()) {
        const QVariant value = sql_scalar(
            storage.conn, QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
        // No row gives an invalid QVariant and a NULL value gives a null one; both become nullopt,
        // so "absent" and "stored NULL" are treated the same.
        kept[key] = value.isValid() && !value.isNull() ? std::optional(value.toString())
                                                       : std::nullopt;
    }
    return kept;
}

std::optional<MachineSettings> read_machine_settings(const QString& db_file) {
    if (!QFileInfo(db_file).isFile()) return std::nullopt;
    sqlite3* db = nullptr;
    const QByteArray name = QDir::toNativeSeparators(db_file).toUtf8();
    std::optional<MachineSettings> kept;
    // sqlite3_close_v2 runs even when the open fails, since SQLite may give back a handle then
    // too; closing a null handle does nothing.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        MachineSettings read;
        bool ok = true;
        for (const QString& key : machine_keys()) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray k = key.toUtf8();
            // Once any step fails, ok stays false: later keys skip prepare, rc becomes
            // SQLITE_ERROR, and finalizing a null statement does nothing.
            ok = ok &&
                 sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &stmt,
                                    nullptr) == SQLITE_OK &&
                 sqlite3_bind_text(stmt, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT) ==
                     SQLITE_OK;
            const int rc = ok ? sqlite3_step(stmt) : SQLITE_ERROR;
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                read[key] = text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
            } else if (rc == SQLITE_DONE) {
                read[key] = std::nullopt;
            } else {
                ok = false;
            }
            sqlite3_finalize(stmt);
        }
        // The read is all or nothing. If any key fails, for example because the file has no
        // settings table, the whole result is nullopt.
        if (ok) kept = read;
    }
    sqlite3_close_v2(db);
    return kept;
}

// A key held as nullopt is deleted rather than set, so the store ends up matching the map key by
// key.
void keep_machine_settings(Storage& storage, const MachineSettings& kept) {
    for (const auto& [key, value] : kept) {
        if (value)
            storage.set_setting(key, *value);
        else
            sql_exec(storage.conn, QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    }
}
