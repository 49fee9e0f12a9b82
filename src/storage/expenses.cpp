// Expense lines of a job, their categories, and the job totals that follow the lines.
#include "app/clock.h"
#include "app/values.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

void Storage::_set_legacy_expense(long long job_id, long long total_kopecks) {
    const OptRow legacy = sql_row(
        conn, "SELECT id FROM work_expenses WHERE job_id = ? AND comment = ? ORDER BY id LIMIT 1",
        {job_id, LEGACY_EXPENSE_COMMENT});
    // The first legacy line by id, or 0 when there is none. The sum below then takes every line
    // with a nonzero id.
    const long long legacy_id = legacy ? legacy->integer(QStringLiteral("id")) : 0;
    // Everything but the legacy line itself, whatever its comment (even none).
    const long long others = sql_scalar(conn,
                                        "SELECT ifnull(SUM(amount_kopecks), 0) FROM work_expenses"
                                        " WHERE job_id = ? AND id <> ?",
                                        {job_id, legacy_id})
                                 .toLongLong();
    const long long remainder = total_kopecks - others;
    // Other lines already above the total cannot be undone here; the throw leaves the caller's
    // transaction uncommitted.
    if (remainder < 0) throw StorageError(QStringLiteral("Расходы меньше суммы отдельных записей"));
    const QString now = now_iso();
    // An existing legacy line is kept even when its remainder is 0. A missing one is created only
    // for a positive remainder.
    if (legacy) {
        sql_exec(conn, "UPDATE work_expenses SET amount_kopecks = ?, updated_at = ? WHERE id = ?",
                 {remainder, now, legacy_id});
    } else if (remainder > 0) {
        // The category comes by name; if no category has that name, the subquery yields NULL.
        sql_exec(conn,
                 "INSERT INTO work_expenses (uuid, job_id, category_id, amount_kopecks, comment,"
                 " created_at, updated_at)"
                 " VALUES (?, ?, (SELECT id FROM expense_categories WHERE name = ?), ?, ?, ?, ?)",
                 {portable_model::new_uuid(), job_id, OTHER_EXPENSE_CATEGORY, remainder,
                  LEGACY_EXPENSE_COMMENT, now, now});
    }
}

Rows Storage::expense_categories(bool include_archived) const {
    return sql_rows(conn, include_archived
                              ? QStringLiteral("SELECT * FROM expense_categories"
                                               " ORDER BY sort_order, name COLLATE BINARY")
                              : QStringLiteral("SELECT * FROM expense_categories WHERE archived = 0"
                                               " ORDER BY sort_order, name COLLATE BINARY"));
}

// Returns false for a blank name or a name already active. An archived category of that name is
// revived instead of duplicated.
bool Storage::add_expense_category(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    const QString now = now_iso();
    Transaction tx(conn);
    const OptRow existing =
        sql_row(conn, "SELECT id, archived FROM expense_categories WHERE name = ?", {trimmed});
    if (existing) {
        // The early return leaves the transaction uncommitted; nothing was written.
        if (existing->integer(QStringLiteral("archived")) == 0) return false;
        // Brought back under its old id and sort order.
        sql_exec(conn, "UPDATE expense_categories SET archived = 0, updated_at = ? WHERE id = ?",
                 {now, existing->integer(QStringLiteral("id"))});
    } else {
        // sort_order is the number of active categories. For example, with three active it gets 3,
        // after them if they hold 0 to 2.
        sql_exec(
            conn,
            "INSERT INTO expense_categories (uuid, name, sort_order, archived, created_at, "
            "updated_at)"
            " VALUES (?, ?, (SELECT COUNT(*) FROM expense_categories WHERE archived = 0), 0, ?, ?)",
            {portable_model::new_uuid(), trimmed, now, now});
    }
    tx.commit();
    return true;
}

bool Storage::rename_expense_category(long long id, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    Transaction tx(conn);
    // The unique name would refuse the change; asking first keeps real database errors apart.
    if (sql_scalar(conn, "SELECT 1 FROM expense_categories WHERE name = ? AND id <> ?",
                   {trimmed, id})
            .isValid())
        return false;
    const QSqlQuery q =
        sql_exec(conn, "UPDATE expense_categories SET name = ?, updated_at = ? WHERE id = ?",
                 {trimmed, now_iso(), id});
    // No category with this id gives false without commit.
    if (q.numRowsAffected() != 1) return false;
    tx.commit();
    return true;
}

// Archives instead of deleting, so lines keep their category_id and their category name. An
// already archived category still matches the WHERE, so the call returns true.
bool Storage::delete_expense_category(long long id) {
    Transaction tx(conn);
    const QSqlQuery q =
        sql_exec(conn, "UPDATE expense_categories SET archived = 1, updated_at = ? WHERE id = ?",
                 {now_iso(), id});
    if (q.numRowsAffected() != 1) return false;
    tx.commit();
    return true;
}

// A line with no category, or one whose category row is missing, reads OTHER_EXPENSE_CATEGORY as
// its name.
Rows Storage::work_expenses(long long job_id) const {
    return sql_rows(conn,
                    "SELECT e.*, ifnull(c.name, ?) AS category_name FROM work_expenses e"
                    " LEFT JOIN expense_categories c ON c.id = e.category_id"
                    " WHERE e.job_id = ? ORDER BY e.id",
                    {OTHER_EXPENSE_CATEGORY, job_id});
}

namespace {
// Runs before any transaction, so a refused amount writes nothing. The allowed range is 0 to
// MAX_AMOUNT_KOPECKS inclusive.
void refuse_negative(long long amount_kopecks) {
    if (amount_kopecks < 0)
        throw StorageError(QStringLiteral("Сумма расхода не может быть отрицательной"));
    if (amount_kopecks > MAX_AMOUNT_KOPECKS)
        throw StorageError(QStringLiteral("Сумма больше 999 999 999,99 ₽ не сохраняется"));
}

QVariant category_value(std::optional<long long> category_id) {
    return category_id ? QVariant(*category_id) : sql_null();
}
}  // namespace

// The line insert and the job total refresh share one transaction, so after commit the job's
// totals agree with its lines.
long long Storage::add_work_expense(long long job_id, long long amount_kopecks,
                                    std::optional<long long> category_id, const QString& comment) {
    refuse_negative(amount_kopecks);
    const QString now = now_iso();
    Transaction tx(conn);
    const QSqlQuery q = sql_exec(
        conn,
        "INSERT INTO work_expenses (uuid, job_id, category_id, amount_kopecks, comment, created_at,"
        " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {portable_model::new_uuid(), job_id, category_value(category_id), amount_kopecks,
         nonnull(comment.trimmed()), now, now});
    const long long id = q.lastInsertId().toLongLong();
    _refresh_job_expenses(job_id);
    tx.commit();
    return id;
}

bool Storage::update_work_expense(long long expense_id, long long job_id, long long amount_kopecks,
                                  std::optional<long long> category_id, const QString& comment) {
    refuse_negative(amount_kopecks);
    Transaction tx(conn);
    const QSqlQuery q = sql_exec(
        conn,
        "UPDATE work_expenses SET category_id = ?, amount_kopecks = ?, comment = ?, updated_at = ?"
        " WHERE id = ? AND job_id = ?",
        {category_value(category_id), amount_kopecks, nonnull(comment.trimmed()), now_iso(),
         expense_id, job_id});
    // The WHERE also needs job_id: a line of another job is left alone, and false comes back
    // without a refresh or commit.
    if (q.numRowsAffected() == 0) return false;
    _refresh_job_expenses(job_id);
    tx.commit();
    return true;
}

bool Storage::delete_work_expense(long long expense_id, long long job_id) {
    Transaction tx(conn);
    const QSqlQuery q = sql_exec(conn, "DELETE FROM work_expenses WHERE id = ? AND job_id = ?",
                                 {expense_id, job_id});
    if (q.numRowsAffected() == 0) return false;
    _refresh_job_expenses(job_id);
    tx.commit();
    return true;
}

// Sums every line of the job, writes the sum in kopecks and as whole roubles, and returns the
// kopecks.
long long Storage::_refresh_job_expenses(long long job_id) {
    const long long total =
        sql_scalar(conn,
                   "SELECT ifnull(SUM(amount_kopecks), 0) FROM work_expenses WHERE job_id = ?",
                   {job_id})
            .toLongLong();
    // Whole roubles rounded down, also for a (never written here) negative sum.
    const long long roubles = total >= 0 ? total / 100 : -((-total + 99) / 100);
    sql_exec(conn,
             "UPDATE jobs SET expenses_kopecks = ?, expenses = ?, updated_at = ? WHERE id = ?",
             {total, roubles, now_iso(), job_id});
    return total;
}
