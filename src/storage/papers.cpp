// Issued papers: numbering per kind and year, issue, void and the register's reads.
#include <QJsonArray>
#include <QJsonDocument>

#include "app/clock.h"
#include "app/log.h"
#include "storage/papers.h"
#include "storage/portable_model.h"
#include "storage/safety_copy.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

namespace {

// client_name comes through a LEFT JOIN, so papers of a deleted client are still listed.
const QString PAPER_COLUMNS = QStringLiteral(
    "p.id, p.uuid, p.kind, p.year, p.number, p.paper_date, p.client_id, p.job_ids,"
    " p.total_kopecks, p.remainder_kopecks, p.voided, p.created_at, p.snapshot,"
    " c.name AS client_name");

// For example, ids 3 and 7 give "[3,7]".
QString job_ids_text(const QList<long long>& ids) {
    QJsonArray array;
    for (long long id : ids) array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

IssuedPaper paper_of(const Row& r) {
    IssuedPaper p;
    p.id = r.integer(QStringLiteral("id"));
    p.uuid = r.text(QStringLiteral("uuid"));
    p.kind = r.text(QStringLiteral("kind"));
    p.year = static_cast<int>(r.integer(QStringLiteral("year")));
    p.number = static_cast<int>(r.integer(QStringLiteral("number")));
    p.paper_date = r.text(QStringLiteral("paper_date"));
    // A NULL client_id, as left by ON DELETE SET NULL, leaves p.client_id unset.
    if (!r.is_null(QStringLiteral("client_id")))
        p.client_id = r.integer(QStringLiteral("client_id"));
    // Ids pass through double. Text that is not a JSON array gives an empty array and no ids.
    for (const QJsonValue v :
         QJsonDocument::fromJson(r.text(QStringLiteral("job_ids")).toUtf8()).array())
        p.job_ids << static_cast<long long>(v.toDouble());
    p.total_kopecks = r.integer(QStringLiteral("total_kopecks"));
    p.remainder_kopecks = r.integer(QStringLiteral("remainder_kopecks"));
    p.voided = r.integer(QStringLiteral("voided")) != 0;
    p.created_at = r.text(QStringLiteral("created_at"));
    p.snapshot = r.text(QStringLiteral("snapshot"));
    p.client_name = r.text(QStringLiteral("client_name"));
    return p;
}

}  // namespace

// If both tables exist, it does nothing. If client_papers is missing, an existing file is copied
// first and both tables are created. If only paper_numbers is missing, it alone is created, with
// no copy. IF NOT EXISTS keeps the existing table.
void ensure_papers_table(const QSqlDatabase& conn, const QString& db_path,
                         const QString& backup_dir, bool new_database) {
    const bool older = !table_exists(conn, QStringLiteral("client_papers"));
    // Both tables or neither: a file that has the papers without their numbers (made before
    // the two were created together) gets the numbers too.
    if (!older && table_exists(conn, QStringLiteral("paper_numbers"))) return;
    // A new file has nothing to keep; an older one is copied before it changes.
    if (older && !new_database)
        make_safety_copy(conn, db_path, backup_dir, QStringLiteral("before_schema_1_0_5_"));
    Transaction tx(conn);
    // The client may be deleted and its papers kept: they read from their snapshot then.
    sql_exec_plain(conn,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS client_papers ("
                                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  " uuid TEXT NOT NULL,"
                                  " kind TEXT NOT NULL,"
                                  " year INTEGER NOT NULL,"
                                  " number INTEGER NOT NULL,"
                                  " paper_date TEXT NOT NULL,"
                                  " client_id INTEGER REFERENCES clients(id) ON DELETE SET NULL,"
                                  " job_ids TEXT NOT NULL DEFAULT '[]',"
                                  " total_kopecks INTEGER NOT NULL DEFAULT 0,"
                                  " remainder_kopecks INTEGER NOT NULL DEFAULT 0,"
                                  " voided INTEGER NOT NULL DEFAULT 0,"
                                  " voided_at TEXT,"
                                  " created_at TEXT NOT NULL,"
                                  " snapshot TEXT NOT NULL,"
                                  " UNIQUE (kind, year, number))"));
    sql_exec_plain(conn, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_client_papers_client"
                                        " ON client_papers(client_id)"));
    // The largest number each kind and year has given: papers deleted with their client take
    // their rows with them, never their numbers.
    sql_exec_plain(conn, QStringLiteral("CREATE TABLE IF NOT EXISTS paper_numbers ("
                                        " kind TEXT NOT NULL,"
                                        " year INTEGER NOT NULL,"
                                        " last_number INTEGER NOT NULL DEFAULT 0,"
                                        " PRIMARY KEY (kind, year))"));
    tx.commit();
}

// The next number is one above the larger of the highest stored number and last_number. For
// example, papers 1 to 4 kept and last_number 6 give 7. With neither, the result is 1.
int next_paper_number(const Storage& storage, const QString& kind, int year) {
    return static_cast<int>(
               sql_scalar(storage.conn,
                          "SELECT max(ifnull((SELECT max(number) FROM client_papers"
                          " WHERE kind = ? AND year = ?), 0), ifnull((SELECT last_number"
                          " FROM paper_numbers WHERE kind = ? AND year = ?), 0))",
                          {kind, year, kind, year})
                   .toLongLong()) +
           1;
}

// The number is checked inside the transaction, so a number already taken is refused before any
// insert. before_commit runs inside the same transaction: an exception from it leaves both inserts
// uncommitted. The paper's id, uuid, created_at and voided are set only after commit.
void store_issued_paper(Storage& storage, IssuedPaper& paper,
                        const std::function<void()>& before_commit) {
    const QSqlDatabase& conn = storage.conn;
    Transaction tx(conn);
    if (paper.number != next_paper_number(storage, paper.kind, paper.year))
        throw StorageError(QStringLiteral("Номер %1 уже выдан другому документу этого года. "
                                          "Документ не выдан.")
                               .arg(paper.number));
    const QString uuid = portable_model::new_uuid();
    const QString now = now_iso();
    const QSqlQuery q = sql_exec(
        conn,
        "INSERT INTO client_papers (uuid, kind, year, number, paper_date, client_id, job_ids,"
        " total_kopecks, remainder_kopecks, voided, created_at, snapshot)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
        {uuid, paper.kind, paper.year, paper.number, nonnull(paper.paper_date),
         paper.client_id ? QVariant(*paper.client_id) : sql_null(), job_ids_text(paper.job_ids),
         paper.total_kopecks, paper.remainder_kopecks, now, nonnull(paper.snapshot)});
    const long long id = q.lastInsertId().toLongLong();
    // The upsert records the number just issued. Since that number passed the check, last_number
    // never goes down.
    sql_exec(conn,
             "INSERT INTO paper_numbers (kind, year, last_number) VALUES (?, ?, ?)"
             " ON CONFLICT (kind, year) DO UPDATE SET last_number = excluded.last_number",
             {paper.kind, paper.year, paper.number});
    if (before_commit) before_commit();
    tx.commit();
    paper.id = id;
    paper.uuid = uuid;
    paper.created_at = now;
    paper.voided = false;
    diagnostic_log(QStringLiteral("Paper issued: id=%1; kind=%2; year=%3; number=%4")
                       .arg(id)
                       .arg(paper.kind)
                       .arg(paper.year)
                       .arg(paper.number));
}

void void_paper(Storage& storage, long long id) {
    const QSqlDatabase& conn = storage.conn;
    Transaction tx(conn);
    // voided = 0 in the WHERE keeps the first voided_at when a paper is voided twice.
    const QSqlQuery q = sql_exec(conn,
                                 "UPDATE client_papers SET voided = 1, voided_at = ?"
                                 " WHERE id = ? AND voided = 0",
                                 {now_iso(), id});
    // Zero rows with the paper present means it was already voided, which counts as success. Only
    // a missing id throws.
    if (q.numRowsAffected() == 0 &&
        !sql_row(conn, "SELECT id FROM client_papers WHERE id = ?", {id}))
        throw StorageError(QStringLiteral("Документ не найден."));
    tx.commit();
    diagnostic_log(QStringLiteral("Paper voided: id=%1").arg(id));
}

// A client_id of 0 lists every paper, including those whose client is gone. Newest date comes
// first, then highest id.
std::vector<IssuedPaper> client_papers(const Storage& storage, long long client_id) {
    const QString sql = QStringLiteral("SELECT ") + PAPER_COLUMNS +
                        QStringLiteral(
                            " FROM client_papers p LEFT JOIN clients c ON c.id = "
                            "p.client_id") +
                        (client_id ? QStringLiteral(" WHERE p.client_id = ?") : QString()) +
                        QStringLiteral(" ORDER BY p.paper_date DESC, p.id DESC");
    std::vector<IssuedPaper> out;
    for (const Row& r :
         sql_rows(storage.conn, sql, client_id ? QVariantList{client_id} : QVariantList{}))
        out.push_back(paper_of(r));
    return out;
}

std::optional<IssuedPaper> client_paper(const Storage& storage, long long id) {
    const OptRow r =
        sql_row(storage.conn,
                QStringLiteral("SELECT ") + PAPER_COLUMNS +
                    QStringLiteral(" FROM client_papers p LEFT JOIN clients c ON c.id ="
                                   " p.client_id WHERE p.id = ?"),
                {id});
    if (!r) return std::nullopt;
    return paper_of(*r);
}

// The papers are deleted in the client's transaction, before the client row, so both go or both
// stay. Their numbers remain in paper_numbers.
void delete_client_with_papers(Storage& storage, long long client_id) {
    storage.delete_client(client_id, [&] {
        sql_exec(storage.conn, "DELETE FROM client_papers WHERE client_id = ?", {client_id});
    });
}
