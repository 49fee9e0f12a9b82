#pragma once
// The money CSV for a spreadsheet: every job with its rouble figures, newest first.
#include <QString>
#include <QVector>

#include "exchange/csv_writer.h"
#include "storage/money.h"

class Storage;

inline const QStringList MONEY_CSV_HEADER = {"Дата",      "Клиент",   "Работа",       "Статус",
                                             "Стоимость", "Получено", "Чистый доход", "Оплата"};

// The file's records (header first) for these jobs, in their order.
CsvWriter money_csv(const QVector<MoneyJob>& jobs);

// Writes every job of the database to path, replacing a file there only when the new one is
// complete. Throws StorageError (reading) or CsvWriteError (writing).
void export_money_csv(const Storage& storage, const QString& path);
