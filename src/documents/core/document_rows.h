#pragma once
// Building the documents of the catalogue from the database: which rows each selects and how
// every cell reads. Widget-free; the builder dialog fills a DocumentChoice from its widgets.
#include <QString>
#include <QStringList>
#include <vector>

#include "documents/core/built_document.h"
#include "documents/core/catalogue.h"
#include "documents/core/document_reads.h"

class DocumentSource;
class Storage;

// What the builder's widgets hold when a document is built.
struct DocumentChoice {
    QString document = DOC_SEASONAL_CALLS;
    QString start;  // ISO dates, both included
    QString end;
    QString town;                    // a part of the client's town
    QString status = CHOICE_ALL;     // an item of DOCUMENT_STATUSES
    QString work_type = CHOICE_ALL;  // "Все" or a work type
    QString client_filter;           // a part of the client's name
    bool only_not_called = false;    // "Не звонили"
    bool only_due = false;           // "Срок наступил"
    QString client_kind = CLIENTS_ALL;
    QString operation_kind = OPERATIONS_ALL;
    // The checked columns in the list's order; empty builds every column in catalogue order.
    QStringList columns;
};

// The job filter of the job documents: period (an empty date always passes), town, work
// type, job status (the payment states do not narrow here) and client name.
bool row_passes(const DocumentJob& job, const DocumentChoice& choice);

// All of one client's jobs, unfiltered, newest first.
std::vector<DocumentJob> all_jobs_for_client(const Storage& storage, long long client_id);

// Builds the chosen document afresh from the database; today comes from the project clock.
// An unknown document name gives its title with no rows.
BuiltDocument build_rows(const Storage& storage, const DocumentChoice& choice);
// The same document from what the source has read (it reads what it lacks).
BuiltDocument build_rows(DocumentSource& source, const DocumentChoice& choice);

// "Кронлист" and the arborist's company, name and specialization joined by " · ", each left
// out when blank; an absent name setting counts as "Григорий".
ReportIdentity report_identity(const Storage& storage);

// "dd.mm.yyyy - dd.mm.yyyy" of the choice's period.
QString period_text(const QString& start, const QString& end);

// Everything an output writes for the choice: identity, the built document, the period text
// and today's date in the short display form.
PrintableDocument printable_document(const Storage& storage, const DocumentChoice& choice);
PrintableDocument printable_document(DocumentSource& source, const DocumentChoice& choice);

// value / total * 100, truncated toward zero; 0 when the total is 0.
long long share_percent(long long value, long long total);
