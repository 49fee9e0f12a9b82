// Clients: creation, edits with their own verification, archive, search and deletion.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/clock.h"
#include "app/log.h"
#include "app/search_fold.h"
#include "app/values.h"
#include "storage/photo_files.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

// Writes one value for every CLIENT_FIELDS entry, followed by uuid and updated_at. A field missing
// from data is still written, as whatever text_value makes of an empty value. The placeholder
// count is taken from params, so the column list and values stay in step only while exactly these
// two extra columns follow CLIENT_FIELDS.
long long Storage::add_client(const Fields& data) {
    QVariantList params;
    for (const QString& field : CLIENT_FIELDS) params << text_value(data.value(field));
    params << portable_model::new_uuid() << now_iso();
    Transaction tx(conn);
    const QSqlQuery q = sql_exec(
        conn,
        QStringLiteral("INSERT INTO clients (%1, uuid, updated_at) VALUES (%2)")
            .arg(CLIENT_FIELDS.join(QStringLiteral(", ")),
                 QStringList(params.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        params);
    // The new row's id is needed as the reminder's client, and it is the value the caller gets
    // back.
    const long long id = q.lastInsertId().toLongLong();
    const QString next_contact = text_value(data.value(QStringLiteral("next_contact")));
    // A non-empty date gets a reminder with no job id, inside the same transaction. An exception
    // here leaves commit unreached, together with the client insert.
    if (!next_contact.isEmpty())
        portable_model::upsert_reminder(conn, id, std::nullopt, next_contact);
    tx.commit();
    return id;
}

// A partial update: only keys present in data are written. After commit, the stored card is read
// back and compared with what was asked.
void Storage::update_client(long long id, const Fields& data) {
    const QString sid = QString::number(id);
    diagnostic_log(QStringLiteral("Client save start: id=") + sid + QStringLiteral("; db=") +
                   db_path);
    QStringList fields;
    for (const QString& field : CLIENT_FIELDS)
        if (data.contains(field)) fields << field;
    // With no known field in data, nothing is written and updated_at stays as it was.
    if (fields.isEmpty()) return;

    QStringList sets;
    QVariantList params;
    for (const QString& field : fields) {
        sets << field + QStringLiteral(" = ?");
        params << text_value(data.value(field));
    }
    // The order must match the SQL: the field values, then updated_at, then the id for WHERE.
    params << now_iso() << id;
    {
        Transaction tx(conn);
        const QSqlQuery q =
            sql_exec(conn,
                     QStringLiteral("UPDATE clients SET %1, updated_at = ? WHERE id = ?")
                         .arg(sets.join(QStringLiteral(", "))),
                     params);
        const int changed = q.numRowsAffected();
        diagnostic_log(
            QStringLiteral("Client save update rows: id=%1; rows=%2").arg(sid).arg(changed));
        // Zero rows means no client has this id. The throw skips commit, so the reminder step
        // below never runs.
        if (changed != 1) {
            diagnostic_log(QStringLiteral("Client save failed: id=%1; update affected %2 rows")
                               .arg(sid)
                               .arg(changed));
            throw StorageError(QStringLiteral("Клиент не найден в базе. Данные не записаны."));
        }
        // The key only has to be present, so an empty next_contact is passed to upsert_reminder
        // too.
        if (data.contains(QStringLiteral("next_contact")))
            portable_model::upsert_reminder(conn, id, std::nullopt,
                                            text_value(data.value(QStringLiteral("next_contact"))));
        tx.commit();
    }

    // This check runs after commit. A failure here throws, but the update is already stored.
    const OptRow stored = client(id);
    if (!stored) {
        diagnostic_log(QStringLiteral("Client save failed after commit: id=") + sid +
                       QStringLiteral("; client not found"));
        throw StorageError(QStringLiteral("Не удалось проверить сохранение карточки."));
    }
    QStringList differing;
    // Each written field is compared as text with text_value of the requested value. For example,
    // a stored name "Ann" against a requested "Ann" passes.
    for (const QString& field : fields)
        if (stored->text(field) != text_value(data.value(field)))
            differing << QLatin1Char('\'') + field + QLatin1Char('\'');
    if (!differing.isEmpty()) {
        diagnostic_log(QStringLiteral("Client save verification failed: id=") + sid +
                       QStringLiteral("; fields=[") + differing.join(QStringLiteral(", ")) +
                       QLatin1Char(']'));
        throw StorageError(QStringLiteral("Не удалось проверить сохранение карточки."));
    }
    diagnostic_log(QStringLiteral("Client save commit ok: id=") + sid);
}

// inside runs first within this transaction, so the caller's own deletes commit or roll back
// together with the client row. Photo paths are read before the delete so they outlive it. Files
// are touched only after commit: a failed delete loses no file, and file errors are logged, never
// thrown.
void Storage::delete_client(long long id, const std::function<void()>& inside) {
    QStringList paths;
    {
        Transaction tx(conn);
        if (inside) inside();
        for (const Row& r : sql_rows(conn,
                                     "SELECT file_path FROM photos WHERE client_id = ?"
                                     " OR job_id IN (SELECT id FROM jobs WHERE client_id = ?)",
                                     {id, id}))
            paths << r.text(QStringLiteral("file_path"));
        sql_exec(conn, "DELETE FROM clients WHERE id = ?", {id});
        tx.commit();
    }
    auto failed = [id](const QString& error) {
        diagnostic_log(
            QStringLiteral("Permanent client photo cleanup failed: client_id=%1; error=").arg(id) +
            error);
    };
    // A stored path whose file lies outside the photo folder but exists is skipped along with its
    // thumbnail. If such a file does not exist, the code goes on to remove the thumbnail.
    for (const QString& stored : paths) {
        const QString file = photo_path(stored);
        const QString inside = resolved_photo_file(file);
        if (inside.isEmpty() && QFileInfo::exists(file)) {
            // Never delete a file of the user's own that a row happened to point at.
            failed(QStringLiteral("photo outside ") + app_paths().PHOTO_DIR + QStringLiteral(": ") +
                   file);
            continue;
        }
        if (!inside.isEmpty()) {
            QFile photo(inside);
            // A failed remove of a file that is already gone counts as done. A file that remains
            // skips its thumbnail.
            if (!photo.remove() && photo.exists()) {
                failed(photo.errorString() + QStringLiteral(": ") + inside);
                continue;
            }
        }
        QFile thumbnail(thumbnail_path(stored));
        if (thumbnail.exists() && !thumbnail.remove())
            failed(thumbnail.errorString() + QStringLiteral(": ") + thumbnail.fileName());
    }
}

// archived_at and updated_at get the same timestamp.
void Storage::archive_client(long long id) {
    const QString now = now_iso();
    Transaction tx(conn);
    sql_exec(conn, "UPDATE clients SET archived_at = ?, updated_at = ? WHERE id = ?",
             {now, now, id});
    tx.commit();
}

// NULL archived_at puts the client back among the active list that clients(search, false) reads.
void Storage::restore_client(long long id) {
    Transaction tx(conn);
    sql_exec(conn, "UPDATE clients SET archived_at = NULL, updated_at = ? WHERE id = ?",
             {now_iso(), id});
    tx.commit();
}

long long Storage::client_count() const {
    return sql_scalar(conn, "SELECT COUNT(*) FROM clients").toLongLong();
}

OptRow Storage::client(long long id) const {
    return sql_row(conn, "SELECT * FROM clients WHERE id = ?", {id});
}

Rows Storage::clients(const QString& search, bool archived) const {
    // NULL and '' both count as not archived.
    const QString state = archived ? QStringLiteral("ifnull(c.archived_at, '') <> ''")
                                   : QStringLiteral("ifnull(c.archived_at, '') = ''");
    // The texts of every client's jobs come from one grouped subquery, not a query per client.
    // Code-point order: no language rules, whatever collation an older file declared.
    const Rows found = sql_rows(
        conn,
        QStringLiteral("SELECT c.*, ifnull(js.texts, '') AS job_search FROM clients c"
                       " LEFT JOIN (SELECT client_id, group_concat(ifnull(work_type, '') || ' ' ||"
                       "   ifnull(details, '') || ' ' || ifnull(comment, ''), ' ') AS texts"
                       "   FROM jobs GROUP BY client_id) js ON js.client_id = c.id"
                       " WHERE %1 ORDER BY c.name COLLATE BINARY")
            .arg(state));
    // An empty or all-space search returns every client of the chosen state, unfiltered.
    const QString folded = fold_for_search(search.trimmed());
    if (folded.isEmpty()) return found;
    const QString digits = digits_only(folded);
    static const QStringList searched = {"name",        "phone",           "phone2", "town",
                                         "address",     "contact_details", "trees",  "note",
                                         "site_access", "job_search"};
    Rows kept;
    for (const Row& r : found) {
        QStringList texts;
        for (const QString& column : searched) texts << r.text(column);
        // A row is kept when the folded text of all searched columns, joined by spaces, contains
        // the folded query, or when phone and phone2 (joined by '/') match the query's digits.
        if (fold_for_search(texts.join(QLatin1Char(' '))).contains(folded) ||
            phone_digits_match(
                phone_search_digits(r.text(QStringLiteral("phone")) + QLatin1Char('/') +
                                    r.text(QStringLiteral("phone2"))),
                digits))
            kept.append(r);
    }
    return kept;
}
