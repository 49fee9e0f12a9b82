#pragma once
// The client list: the clients of one mode (active or archived) from the last read, in name
// order, narrowed in memory by the search. Each client's search text is folded once per read;
// the texts of its jobs are added only when a search needs them.
#include <QAbstractListModel>
#include <QHash>
#include <vector>

#include "storage/records.h"

class ClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int CLIENT_ID_ROLE = Qt::UserRole;
    static const QString NO_CLIENTS_FOUND;

    using QAbstractListModel::QAbstractListModel;

    void set_clients(std::vector<ClientRecord> clients);
    bool has_job_texts() const { return job_texts_loaded_; }
    // Per client id: the texts of its jobs (work type, details, comment), as the store joins them.
    void set_job_texts(const QHash<long long, QString>& texts);
    void drop_job_texts();
    // After a job changed: the new texts of the clients it touched, when the texts are loaded.
    void update_job_texts(const QHash<long long, QString>& texts);
    // The search as typed (trimmed here).
    void set_search(const QString& search);

    const std::vector<ClientRecord>& clients() const { return clients_; }
    int shown_count() const { return int(shown_.size()); }
    // A search that finds nothing shows one row "Клиенты не найдены" that cannot be picked.
    bool nothing_found() const { return !needle_.isEmpty() && shown_.empty(); }
    int row_of(long long client_id) const;
    long long client_id_at(int row) const;  // 0 for the "not found" row

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void drop_search_texts();
    void ensure_search_texts();
    QString search_text(const ClientRecord& client) const;  // folded
    void refilter();

    std::vector<ClientRecord> clients_;
    std::vector<QString> search_texts_;  // folded, parallel to clients_
    std::vector<QString> phone_digits_;  // parallel to clients_
    QHash<long long, QString> job_texts_;
    bool job_texts_loaded_ = false;
    std::vector<int> shown_;
    QString needle_;
    QString needle_digits_;
};
