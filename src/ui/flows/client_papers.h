#pragma once
// The ways to a client paper: from one job (the job editor, a job card of the client card), from
// several jobs of a client (the client card), and the register's open and void.
#include <QList>
#include <optional>

#include "documents/papers/paper.h"

class AppContext;
class QWidget;

// "Смета", "Акт выполненных работ" or "Счёт на оплату"; nullopt when cancelled.
std::optional<PaperKind> choose_paper_kind(QWidget* parent);
// Asks the kind, then opens the paper dialog for these jobs (of one client).
void make_paper_for_jobs(QWidget* parent, AppContext& context, const QList<long long>& job_ids);
// Asks the kind and which of the client's jobs, then opens the paper dialog.
void make_paper_for_client(QWidget* parent, AppContext& context, long long client_id);
// Opens an issued paper as it was handed over.
void open_issued_paper(QWidget* parent, AppContext& context, long long paper_id);
// Asks, then voids the paper; true when voided.
bool void_issued_paper(QWidget* parent, AppContext& context, long long paper_id);
