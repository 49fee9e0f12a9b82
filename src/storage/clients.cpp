// Clients: creation, edits with their own verification, archive, search and deletion.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "app/clock.h"
#include "app/log.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

long long Storage::add_client(const Fields& data) {
    QVariantList params;
    for (const QString& field : CLIENT_FIELDS) params << text_value(data.value(field));
    params << portable_model::new_uuid() << now_iso();
    Transaction tx(conn);
    const QSqlQuery q = sql_exec(conn,
                                 QStringLiteral("INSERT INTO clients (%1, uuid, updated_at) VALUES (%2)")
                                     .arg(CLIENT_FIELDS.join(QStringLiteral(", ")),
                                          QStringList(params.size(), QStringLiteral("?"))
                                              .join(QStringLiteral(", "))),
                                 params);
    const long long id = q.lastInsertId().toLongLong();
    const QString next_contact = text_value(data.value(QStringLiteral("next_contact")));
    if (!next_contact.isEmpty())
        portable_model::upsert_reminder(conn, id, std::nullopt, next_contact);
    tx.commit();
    return id;
}
