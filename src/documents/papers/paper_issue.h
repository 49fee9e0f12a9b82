#pragma once
// Issuing a paper: it takes the next number of its kind and year and is stored in the register
// with its content as issued. With a file, the file is written first and moved into place inside
// the store's transaction, so a number is never used without its paper stored nor a paper
// stored whose file failed.
//
//   Paper paper = prefilled_paper(...);
//   const IssuedPaper issued = issue_paper_file(storage, paper, client_id, job_ids,
//                                               PaperFormat::Pdf, path);
#include <QList>
#include <QString>

#include "documents/papers/paper.h"
#include "documents/papers/paper_render.h"
#include "storage/papers.h"
#include "storage/storage.h"

// Sets paper.number and stores it. Throws StorageError (also for a date that is no date).
IssuedPaper issue_paper(Storage& storage, Paper& paper, long long client_id,
                        const QList<long long>& job_ids);

// The same, with the file at target written first; throws DocumentWriteError when the file
// cannot be written (nothing is issued then) and StorageError when storing fails (no file is
// left at target then).
IssuedPaper issue_paper_file(Storage& storage, Paper& paper, long long client_id,
                             const QList<long long>& job_ids, PaperFormat format,
                             const QString& target);

// The paper as it was issued, read from its snapshot (throws std::runtime_error when damaged).
Paper issued_paper_content(const IssuedPaper& issued);
