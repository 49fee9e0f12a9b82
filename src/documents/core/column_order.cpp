/*
 * Keeps each document's chosen column order as a stored setting holding a JSON array of titles.
 * column_items reads that setting and merges it with the document's catalogue of titles.
 * chosen_columns writes the full order back and returns the checked titles.
 */
#include "documents/core/column_order.h"

#include <QSet>
#include <nlohmann/json.hpp>

#include "documents/core/catalogue.h"
#include "storage/storage.h"

QString columns_setting_key(const QString& document) {
    return QStringLiteral("columns_") + document;
}

QString columns_json(const QStringList& titles) {
    // Written item by item: the library's own dump puts no blank after the comma.
    std::string out = "[";
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (i > 0) out += ", ";
        // Each title is dumped as its own JSON string, which quotes and escapes it; the items are
        // then joined with ", ".
        out += nlohmann::json(titles.at(i).toStdString()).dump();
    }
    out += "]";
    return QString::fromStdString(out);
}

std::optional<QStringList> parse_columns_json(const QString& text) {
    // Passing false asks for no exception: text that does not parse comes back as a discarded
    // value instead.
    const nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    QStringList titles;
    for (const nlohmann::json& item : parsed) {
        // A single non-string item rejects the whole array, so the caller falls back to the
        // catalogue.
        if (!item.is_string()) return std::nullopt;
        titles << QString::fromStdString(item.get<std::string>());
    }
    return titles;
}

QList<ColumnItem> column_items(const Storage& storage, const QString& document) {
    const QStringList catalogue = document_columns(document);
    const QString stored_text = storage.setting(columns_setting_key(document));
    // An empty setting means nothing was stored yet. A setting that fails to parse gives nothing,
    // and value_or below then uses the catalogue.
    const std::optional<QStringList> stored = stored_text.isEmpty()
                                                  ? std::optional<QStringList>(catalogue)
                                                  : parse_columns_json(stored_text);
    QList<ColumnItem> items;
    QSet<QString> shown;
    for (const QString& title : stored.value_or(catalogue)) {
        // Drops titles the catalogue no longer has, and repeats. With stored ["B","X","B"] and
        // catalogue [A,B,C], the result is B checked, then A and C unchecked.
        if (!catalogue.contains(title) || shown.contains(title)) continue;
        shown.insert(title);
        items.append({title, true});
    }
    for (const QString& title : catalogue)
        if (!shown.contains(title)) items.append({title, false});
    return items;
}

void store_column_order(Storage& storage, const QString& document, const QStringList& titles) {
    storage.set_setting(columns_setting_key(document), columns_json(titles));
}

QStringList chosen_columns(Storage& storage, const QString& document,
                           const QList<ColumnItem>& items) {
    QStringList order, checked;
    for (const ColumnItem& item : items) {
        order << item.title;
        if (item.checked) checked << item.title;
    }
    // The order of every item, checked or not, is stored before the checked titles are returned. A
    // throwing write returns nothing.
    store_column_order(storage, document, order);
    return checked;
}
