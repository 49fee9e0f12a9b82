// Expense lines of a job, their categories, and the job totals that follow the lines.
#include "app/clock.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

void Storage::_set_legacy_expense(long long job_id, long long total_kopecks) {
    const OptRow legacy = sql_row(
        conn, "SELECT id FROM work_expenses WHERE job_id = ? AND comment = ? ORDER BY id LIMIT 1",
        {job_id, LEGACY_EXPENSE_COMMENT});
    const long long legacy_id = legacy ? legacy->integer(QStringLiteral("id")) : 0;
    // Everything but the legacy line itself, whatever its comment (even none).
    const long long others =
        sql_scalar(conn,
                   "SELECT ifnull(SUM(amount_kopecks), 0) FROM work_expenses"
                   " WHERE job_id = ? AND id <> ?",
                   {job_id, legacy_id})
            .toLongLong();
    const long long remainder = total_kopecks - others;
    if (remainder < 0)
        throw StorageError(QStringLiteral("Расходы меньше суммы отдельных записей"));
    const QString now = now_iso();
    if (legacy) {
        sql_exec(conn, "UPDATE work_expenses SET amount_kopecks = ?, updated_at = ? WHERE id = ?",
                 {remainder, now, legacy_id});
    } else if (remainder > 0) {
        sql_exec(conn,
                 "INSERT INTO work_expenses (uuid, job_id, category_id, amount_kopecks, comment,"
                 " created_at, updated_at)"
                 " VALUES (?, ?, (SELECT id FROM expense_categories WHERE name = ?), ?, ?, ?, ?)",
                 {portable_model::new_uuid(), job_id, OTHER_EXPENSE_CATEGORY, remainder,
                  LEGACY_EXPENSE_COMMENT, now, now});
    }
}
