#pragma once
// The register of papers issued to clients (estimates, acts, invoices): numbering per kind and
// year, issue, void and the reads. Each changing operation is one transaction, like the store's
// own.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Storage;

// A paper as the register keeps it; snapshot is the content as handed over (JSON), so the paper
// reads the same however its jobs change later.
struct IssuedPaper {
    long long id = 0;
    QString uuid;
    QString kind;  // "estimate", "act" or "invoice"
    int year = 0;  // of paper_date: numbers run per kind and year
    int number = 0;
    QString paper_date;                  // ISO
    std::optional<long long> client_id;  // none once the client was deleted
    QList<long long> job_ids;
    long long total_kopecks = 0;
    long long remainder_kopecks = 0;
    bool voided = false;
    QString created_at;
    QString snapshot;
    QString client_name;  // read with the paper; empty when the client is gone
};

// The schema step of the register: creates the table when it is missing, after a safety copy
// ("before_schema_1_0_5_…") unless the database was created just now. Throws StorageError.
void ensure_papers_table(const QSqlDatabase& conn, const QString& db_path,
                         const QString& backup_dir, bool new_database);

// One above the largest number ever issued for the kind and year, voided ones included.
int next_paper_number(const Storage& storage, const QString& kind, int year);
// Stores the paper under paper.number, which must be next_paper_number (StorageError
// otherwise); fills id, uuid and created_at. before_commit runs inside the transaction (the
// caller moves a written file into place there); when it throws, nothing is stored.
void store_issued_paper(Storage& storage, IssuedPaper& paper,
                        const std::function<void()>& before_commit = {});
void void_paper(Storage& storage, long long id);
// Newest date first, then the latest issued first; client 0: every paper.
std::vector<IssuedPaper> client_papers(const Storage& storage, long long client_id = 0);
std::optional<IssuedPaper> client_paper(const Storage& storage, long long id);
// Deletes the client (Storage::delete_client) and the papers it had, which otherwise stay
// without their client, in one transaction: a failure deletes neither.
void delete_client_with_papers(Storage& storage, long long client_id);
