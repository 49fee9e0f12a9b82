#pragma once
// A document as every output sees it: a table of texts already formatted for people, and the
// lines printed around it. Nothing downstream formats a value again.
#include <QList>
#include <QString>
#include <QStringList>

struct BuiltDocument {
    QString title;             // the document name
    QStringList headers;       // the columns used, in order
    QList<QStringList> rows;   // one text per header, in the same order
    QString total;             // empty for every document but the income and expense statement
};

// The builder's identity header: the product name and the arborist's profile line.
struct ReportIdentity {
    QString title;
    QString subtitle;
};

// Everything an output writes: the identity lines, the document, the period text
// ("01.01.2026 - 31.01.2026") and the date it was made (short display form).
struct PrintableDocument {
    ReportIdentity identity;
    BuiltDocument document;
    QString period_text;
    QString made_on;
};
