#pragma once
// A database row read by column name. Rows of one result share their column index.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

class Row {
public:
    using Columns = QHash<QString, int>;

    Row() = default;
    Row(std::shared_ptr<const Columns> columns, QVector<QVariant> values)
        : columns_(std::move(columns)), values_(std::move(values)) {}

    bool contains(const QString& column) const { return columns_ && columns_->contains(column); }
    // Null/invalid QVariant when the column is missing.
    QVariant value(const QString& column) const {
        if (!columns_) return {};
        auto it = columns_->constFind(column);
        return it == columns_->constEnd() ? QVariant() : values_.at(*it);
    }
    QVariant operator[](const QString& column) const { return value(column); }
    // Text of a column; missing or NULL gives empty text.
    QString text(const QString& column) const {
        const QVariant v = value(column);
        return v.isNull() ? QString() : v.toString();
    }
    // Whole number of a column; missing, NULL or non-numeric gives 0. A fraction is rounded
    // (QVariant's rule): rouble columns go through whole_number (app/values.h), which cuts.
    long long integer(const QString& column) const {
        const QVariant v = value(column);
        return v.isNull() ? 0 : v.toLongLong();
    }
    bool is_null(const QString& column) const { return value(column).isNull(); }
    // Sets a column, adding it when missing (the column index is copied then).
    void set(const QString& column, const QVariant& v) {
        if (columns_) {
            auto it = columns_->constFind(column);
            if (it != columns_->constEnd()) {
                values_[*it] = v;
                return;
            }
        }
        auto cols = columns_ ? std::make_shared<Columns>(*columns_) : std::make_shared<Columns>();
        cols->insert(column, values_.size());
        values_.append(v);
        columns_ = std::move(cols);
    }
    QStringList columns() const {
        QStringList names(values_.size());
        if (columns_)
            for (auto it = columns_->constBegin(); it != columns_->constEnd(); ++it)
                names[it.value()] = it.key();
        return names;
    }
    bool empty() const { return values_.isEmpty(); }

private:
    std::shared_ptr<const Columns> columns_;
    QVector<QVariant> values_;
};

using Rows = QVector<Row>;
using OptRow = std::optional<Row>;
