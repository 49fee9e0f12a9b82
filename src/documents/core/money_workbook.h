#pragma once
// The money export as an Excel workbook: the same columns and jobs as the money CSV, with
// amounts as rouble numbers and dates as date cells.
#include <QVector>

#include "documents/core/built_document.h"
#include "storage/money.h"

class Storage;

// The jobs as a document with the money CSV's columns, amounts in display form (the workbook
// writer turns them into numbers again).
BuiltDocument money_document(const QVector<MoneyJob>& jobs);

// Writes every job of the database to path as a workbook. Throws StorageError (reading) or
// DocumentWriteError (writing).
void export_money_xlsx(const Storage& storage, const QString& path);
