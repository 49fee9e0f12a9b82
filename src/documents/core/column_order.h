#pragma once
// The builder's column list per document: the order the user gave is kept in the setting
// "columns_" + document name as a JSON array of titles (["Клиент", "Телефон"]).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Storage;

struct ColumnItem {
    QString title;
    bool checked = true;
    bool operator==(const ColumnItem&) const = default;
};

QString columns_setting_key(const QString& document);

// ["a", "b"]: ", " between items, non-ASCII letters written as themselves.
QString columns_json(const QStringList& titles);
// The titles of a JSON array of texts; nothing when the text is not one.
std::optional<QStringList> parse_columns_json(const QString& text);

// The list the builder shows: the stored titles that belong to the document, in stored order
// and checked (each once), then the document's other titles in catalogue order, unchecked.
// No stored value, or one that cannot be read, gives the catalogue order, all checked.
QList<ColumnItem> column_items(const Storage& storage, const QString& document);

// Stores the titles' order for the document. Throws StorageError when the write fails.
void store_column_order(Storage& storage, const QString& document, const QStringList& titles);

// Stores the order of all items, then gives the checked titles in that order (the headers of
// the next build; none checked means every column). Throws StorageError when the write fails.
QStringList chosen_columns(Storage& storage, const QString& document,
                           const QList<ColumnItem>& items);
