/*
 * Issues papers by numbering them and storing them in the register, either on their own or
 * together with a written file. stored_paper takes the next number for the kind and for the year
 * of the paper's date, puts that number on the caller's paper before the snapshot so the stored
 * copy carries it, and stores it; if storing throws, the number goes back to 0. issue_paper_file
 * first writes the file under the expected number to target plus ".part", then moves it into place
 * inside the callback passed to store_issued_paper; after any failure the partial file is removed,
 * and so is the target if the move had already happened.
 */
#include "documents/papers/paper_issue.h"

#include <QDir>

#include "app/file_system.h"
#include "documents/core/document_outputs.h"

namespace {

IssuedPaper stored_paper(Storage& storage, Paper& paper, long long client_id,
                         const QList<long long>& job_ids,
                         const std::function<void()>& before_commit) {
    const int year = paper_year(paper.date);
    // A year of 0 means the date did not parse, and no number can be counted without one.
    if (year <= 0) throw StorageError(QStringLiteral("Неверная дата документа: ") + paper.date);
    IssuedPaper issued;
    issued.kind = paper_kind_key(paper.kind);
    issued.year = year;
    paper.number = next_paper_number(storage, issued.kind, year);
    issued.number = paper.number;
    issued.paper_date = paper.date;
    if (client_id > 0) issued.client_id = client_id;
    issued.job_ids = job_ids;
    issued.total_kopecks = paper.total_kopecks();
    issued.remainder_kopecks = paper.remainder_kopecks();
    issued.snapshot = paper_snapshot(paper);
    try {
        store_issued_paper(storage, issued, before_commit);
    } catch (...) {
        // Stops the caller's paper from keeping a number that the register does not hold.
        paper.number = 0;
        throw;
    }
    return issued;
}

}  // namespace

IssuedPaper issue_paper(Storage& storage, Paper& paper, long long client_id,
                        const QList<long long>& job_ids) {
    return stored_paper(storage, paper, client_id, job_ids, {});
}

IssuedPaper issue_paper_file(Storage& storage, Paper& paper, long long client_id,
                             const QList<long long>& job_ids, PaperFormat format,
                             const QString& target) {
    // The file carries the number it will be stored under; one writer at a time holds the
    // data folder, so the number read here is the one the store gives.
    const int year = paper_year(paper.date);
    if (year <= 0) throw StorageError(QStringLiteral("Неверная дата документа: ") + paper.date);
    // A copy, so the caller's paper gets its number only from stored_paper.
    Paper numbered = paper;
    numbered.number = next_paper_number(storage, paper_kind_key(paper.kind), year);
    const QString temp = target + QStringLiteral(".part");
    FileSystem& fs = file_system();
    try {
        write_paper(numbered, format, temp);
    } catch (...) {
        fs.remove_file(temp);
        throw;
    }
    bool moved = false;
    try {
        const IssuedPaper issued =
            stored_paper(storage, paper, client_id, job_ids, [&]() {
                // Compares the number stored_paper has just assigned with the one already printed
                // in the file; a mismatch stops the store.
                if (paper.number != numbered.number)
                    throw StorageError(QStringLiteral("Номер документа изменился. Документ не выдан."));
                if (!fs.rename(temp, target))
                    throw DocumentWriteError(
                        QStringLiteral("Не удалось записать файл %1.")
                            .arg(QDir::toNativeSeparators(target)));
                moved = true;
            });
        return issued;
    } catch (...) {
        fs.remove_file(temp);
        // Stored nothing: the file must not stand there with a number nobody holds.
        if (moved) fs.remove_file(target);
        throw;
    }
}

Paper issued_paper_content(const IssuedPaper& issued) {
    return paper_from_snapshot(issued.snapshot);
}
