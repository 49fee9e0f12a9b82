// Jobs: money held in roubles and kopecks, next-contact dates, deletion guarded by photos.
#include "app/clock.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

namespace {

// The order matters: add_job and update_job write the kopeck twins in this order, as
// price_kopecks, paid_kopecks, expenses_kopecks.
const QStringList MONEY_FIELDS = {"price", "paid", "expenses"};

// The 13 base fields as they are written: figures whole, texts never null. An amount beyond
// the largest one is refused: every sum of it would be nonsense.
QVariantList base_values(const Fields& data, bool default_repeat_rule) {
    // Gives one value per JOB_FIELDS entry in that order, so base.at(JOB_FIELDS.indexOf(f)) finds
    // field f. Money figures outside plus or minus MAX_AMOUNT_ROUBLES throw. The repeat_rule
    // default applies only when asked for and only when the key is absent.
    QVariantList values;
    for (const QString& field : JOB_FIELDS) {
        if (MONEY_FIELDS.contains(field)) {
            const long long roubles = whole_number(data.value(field));
            if (roubles > MAX_AMOUNT_ROUBLES || roubles < -MAX_AMOUNT_ROUBLES)
                throw StorageError(QStringLiteral("Сумма больше 999 999 999,99 ₽ не сохраняется"));
            values << roubles;
        } else if (field == QLatin1String("client_id"))
            values << whole_number(data.value(field));
        else if (field == QLatin1String("repeat_rule") && default_repeat_rule &&
                 !data.contains(field))
            values << QStringLiteral("Однократно");
        else
            values << text_value(data.value(field));
    }
    return values;
}

// NULL when no work type has this name or its uuid is NULL.
QVariant work_type_uuid(const QSqlDatabase& conn, const QString& work_type) {
    const QVariant uuid =
        sql_scalar(conn, "SELECT uuid FROM work_types WHERE name = ?", {work_type});
    return uuid.isValid() && !uuid.isNull() ? uuid : sql_null();
}

QString placeholders(qsizetype n) {
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

}  // namespace

// The params follow the column list: the base fields, uuid, the three kopeck figures (roubles
// times 100, so a price of 1500 becomes 150000), reason, work_type_uuid, updated_at.
long long Storage::add_job(const Fields& data) {
    const QVariantList base = base_values(data, true);
    const long long client_id = base.at(JOB_FIELDS.indexOf("client_id")).toLongLong();
    const QString next_contact = base.at(JOB_FIELDS.indexOf("next_contact")).toString();
    const QString reason = text_value(data.value(QStringLiteral("next_contact_reason")));
    const long long expenses = base.at(JOB_FIELDS.indexOf("expenses")).toLongLong();

    Transaction tx(conn);
    QVariantList params = base;
    params << portable_model::new_uuid();
    for (const QString& field : MONEY_FIELDS)
        params << base.at(JOB_FIELDS.indexOf(field)).toLongLong() * 100;
    params << reason << work_type_uuid(conn, base.at(JOB_FIELDS.indexOf("work_type")).toString())
           << now_iso();
    const QSqlQuery q = sql_exec(
        conn,
        QStringLiteral("INSERT INTO jobs (%1, uuid, price_kopecks, paid_kopecks, expenses_kopecks,"
                       " next_contact_reason, work_type_uuid, updated_at) VALUES (%2)")
            .arg(JOB_FIELDS.join(QStringLiteral(", ")), placeholders(params.size())),
        params);
    const long long id = q.lastInsertId().toLongLong();
    // Only a positive expense figure becomes a legacy expense line, so the lines add up to the
    // job's expenses.
    if (expenses > 0) _set_legacy_expense(id, expenses * 100);
    // A non-empty date sets the reminder for this client and job, and copies the date onto the
    // client.
    if (!next_contact.isEmpty()) {
        portable_model::upsert_reminder(conn, client_id, id, next_contact, reason);
        sql_exec(conn, "UPDATE clients SET next_contact = ? WHERE id = ?",
                 {next_contact, client_id});
    }
    tx.commit();
    return id;
}

// Every JOB_FIELDS column is rewritten, so a key missing from data is overwritten from an empty
// value, not kept. repeat_rule gets no default here.
void Storage::update_job(long long id, const Fields& data) {
    Transaction tx(conn);
    const OptRow stored = sql_row(conn, "SELECT * FROM jobs WHERE id = ?", {id});
    if (!stored) throw StorageError(QStringLiteral("Работа не найдена"));
    const QVariantList base = base_values(data, false);
    const long long client_id = base.at(JOB_FIELDS.indexOf("client_id")).toLongLong();
    const QString next_contact = base.at(JOB_FIELDS.indexOf("next_contact")).toString();

    // A rouble figure left as it was keeps its precise kopecks; a changed one is re-derived.
    QVariantList kopecks;
    for (const QString& field : MONEY_FIELDS) {
        const long long roubles = base.at(JOB_FIELDS.indexOf(field)).toLongLong();
        const QVariant old_kopecks = stored->value(field + QStringLiteral("_kopecks"));
        // For example, a stored price of 1500 with price_kopecks 150050 keeps 150050 when 1500
        // comes back; 1600 gives 160000. A NULL kopeck column is always re-derived.
        const bool unchanged = roubles == whole_number(stored->value(field)) &&
                               old_kopecks.isValid() && !old_kopecks.isNull();
        kopecks << (unchanged ? whole_number(old_kopecks) : roubles * 100);
    }
    // The reason is kept from the stored row unless data carries the key.
    const QString reason = data.contains(QStringLiteral("next_contact_reason"))
                               ? text_value(data.value(QStringLiteral("next_contact_reason")))
                               : stored->text(QStringLiteral("next_contact_reason"));
    const QString now = now_iso();

    QStringList sets;
    for (const QString& field : JOB_FIELDS) sets << field + QStringLiteral(" = ?");
    QVariantList params = base;
    params << kopecks << reason
           << work_type_uuid(conn, base.at(JOB_FIELDS.indexOf("work_type")).toString()) << now
           << id;
    sql_exec(conn,
             QStringLiteral("UPDATE jobs SET %1, price_kopecks = ?, paid_kopecks = ?,"
                            " expenses_kopecks = ?, next_contact_reason = ?, work_type_uuid = ?,"
                            " updated_at = ? WHERE id = ?")
                 .arg(sets.join(QStringLiteral(", "))),
             params);
    const long long expenses_kopecks = kopecks.at(MONEY_FIELDS.indexOf("expenses")).toLongLong();
    // Expense lines are adjusted only when the kopeck total changed; otherwise they stay
    // untouched.
    if (expenses_kopecks != stored->integer(QStringLiteral("expenses_kopecks")))
        _set_legacy_expense(id, expenses_kopecks);
    // The reminder is upserted even for an empty date. The client's next_contact is only ever set
    // here, never cleared.
    portable_model::upsert_reminder(conn, client_id, id, next_contact, reason, now);
    if (!next_contact.isEmpty())
        sql_exec(conn, "UPDATE clients SET next_contact = ? WHERE id = ?",
                 {next_contact, client_id});
    tx.commit();
}

void Storage::delete_job(long long id) {
    Transaction tx(conn);
    // The photo check and the delete share one transaction. A job with photos throws and stays.
    if (sql_scalar(conn, "SELECT COUNT(*) FROM photos WHERE job_id = ?", {id}).toLongLong() > 0)
        throw StorageError(
            QStringLiteral("У работы есть фотографии. Удалите их после подтверждения."));
    sql_exec(conn, "DELETE FROM jobs WHERE id = ?", {id});
    tx.commit();
}

namespace {
// The inner join drops any job whose client row is missing.
const QString JOB_SELECT = QStringLiteral(
    "SELECT j.*, c.name AS client_name, c.phone AS phone, c.address AS address, c.town AS town,"
    " c.trees AS trees FROM jobs j JOIN clients c ON c.id = j.client_id");
}

// A client_id of 0 means all jobs; rows come newest date first, then highest id first.
Rows Storage::jobs(long long client_id) const {
    if (client_id != 0)
        return sql_rows(conn,
                        JOB_SELECT + QStringLiteral(" WHERE j.client_id = ?"
                                                    " ORDER BY j.job_date DESC, j.id DESC"),
                        {client_id});
    return sql_rows(conn, JOB_SELECT + QStringLiteral(" ORDER BY j.job_date DESC, j.id DESC"));
}

OptRow Storage::job(long long id) const {
    return sql_row(conn, JOB_SELECT + QStringLiteral(" WHERE j.id = ?"), {id});
}
