// The user's list of work types offered by the job editor.
#include "app/clock.h"
#include "app/log.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"

QStringList Storage::work_types() const {
    QStringList names;
    for (const Row& r : sql_rows(conn, "SELECT name FROM work_types ORDER BY name COLLATE BINARY"))
        names << r.text(QStringLiteral("name"));
    return names;
}

bool Storage::add_work_type(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    const QString now = now_iso();
    Transaction tx(conn);
    // An existing entry is left as it is: adding a listed name succeeds and changes nothing.
    sql_exec(conn,
             "INSERT INTO work_types (name, uuid, created_at, updated_at) SELECT ?, ?, ?, ?"
             " WHERE NOT EXISTS (SELECT 1 FROM work_types WHERE name = ?)",
             {trimmed, portable_model::new_uuid(), now, now, trimmed});
    const QVariant id = sql_scalar(conn, "SELECT id FROM work_types WHERE name = ?", {trimmed});
    if (!id.isValid()) return false;
    tx.commit();
    diagnostic_log(QStringLiteral("Work type saved: id=") + id.toString());
    return true;
}

bool Storage::delete_work_type(const QString& name) {
    Transaction tx(conn);
    const QVariant id = sql_scalar(conn, "SELECT id FROM work_types WHERE name = ?", {name});
    if (!id.isValid()) return false;
    const QSqlQuery q = sql_exec(conn, "DELETE FROM work_types WHERE id = ?", {id});
    if (q.numRowsAffected() != 1 ||
        sql_scalar(conn, "SELECT 1 FROM work_types WHERE id = ?", {id}).isValid())
        return false;
    tx.commit();
    diagnostic_log(QStringLiteral("Work type deleted: id=") + id.toString());
    return true;
}
