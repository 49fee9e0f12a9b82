/*
 * Holds the client records, an optional map of job texts per client id, folded search texts and
 * phone digits built only when a search needs them, and shown_, the indices of the clients
 * matching the folded search. Loading clients or job texts clears the search texts and refilters
 * inside a model reset. With an empty search every client is shown in order. When nothing_found()
 * holds, the model reports one row that carries only the placeholder text, centred, and has no
 * item flags.
 */
#include "ui/models/client_list_model.h"

#include <numeric>

#include "app/search_fold.h"
#include "app/values.h"
#include "ui/kit/display_text.h"

const QString ClientListModel::NO_CLIENTS_FOUND = QStringLiteral("Клиенты не найдены");

void ClientListModel::set_clients(std::vector<ClientRecord> clients) {
    beginResetModel();
    clients_ = std::move(clients);
    job_texts_.clear();
    job_texts_loaded_ = false;
    drop_search_texts();
    refilter();
    endResetModel();
}

void ClientListModel::set_job_texts(const QHash<long long, QString>& texts) {
    beginResetModel();
    job_texts_ = texts;
    job_texts_loaded_ = true;
    drop_search_texts();
    refilter();
    endResetModel();
}

void ClientListModel::drop_job_texts() {
    job_texts_.clear();
    job_texts_loaded_ = false;
}

void ClientListModel::drop_search_texts() {
    // Folded when a search first needs them: a list read and shown without a search (a page's
    // first visit, a refresh) folds nothing.
    search_texts_.clear();
    phone_digits_.clear();
}

void ClientListModel::ensure_search_texts() {
    // The sizes match only once the texts are built for the present clients, so no separate flag
    // is kept.
    if (search_texts_.size() == clients_.size()) return;
    search_texts_.clear();
    phone_digits_.clear();
    search_texts_.reserve(clients_.size());
    phone_digits_.reserve(clients_.size());
    for (const ClientRecord& c : clients_) {
        search_texts_.push_back(search_text(c));
        // Both phones in one string, split by a slash, so the needle's digits can match either
        // one.
        phone_digits_.push_back(phone_search_digits(c.phone + QLatin1Char('/') + c.phone2));
    }
}

QString ClientListModel::search_text(const ClientRecord& c) const {
    // The fields searched, joined by single blanks, the texts of the client's jobs last.
    return fold_for_search(QStringList{c.name, c.phone, c.phone2, c.town, c.address,
                                       c.contact_details, c.trees, c.note, c.site_access,
                                       job_texts_.value(c.id)}
                               .join(QLatin1Char(' ')));
}

void ClientListModel::update_job_texts(const QHash<long long, QString>& texts) {
    // Before a full set_job_texts the search texts are folded without any job texts.
    if (!job_texts_loaded_) return;  // read whole at the next search
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // An empty text removes the client's entry rather than storing an empty string.
        if (it.value().isEmpty())
            job_texts_.remove(it.key());
        else
            job_texts_.insert(it.key(), it.value());
    }
    // Refolds only the clients named in the update, and only if the texts were already built.
    if (search_texts_.size() == clients_.size())
        for (int i = 0; i < int(clients_.size()); ++i)
            if (texts.contains(clients_[i].id)) search_texts_[i] = search_text(clients_[i]);
    // With no search every client is shown anyway, so the rows cannot change.
    if (needle_.isEmpty()) return;
    beginResetModel();
    refilter();
    endResetModel();
}

void ClientListModel::set_search(const QString& search) {
    const QString needle = fold_for_search(search.trimmed());
    // A search that differs only in surrounding blanks folds to the same needle and causes no
    // reset.
    if (needle == needle_) return;
    beginResetModel();
    needle_ = needle;
    needle_digits_ = digits_only(needle);
    refilter();
    endResetModel();
}

void ClientListModel::refilter() {
    shown_.clear();
    if (needle_.isEmpty()) {
        shown_.resize(clients_.size());
        // Fills shown_ with 0, 1, 2 and so on, showing every client in its stored order.
        std::iota(shown_.begin(), shown_.end(), 0);
        return;
    }
    ensure_search_texts();
    for (int i = 0; i < int(clients_.size()); ++i)
        if (search_texts_[i].contains(needle_) ||
            phone_digits_match(phone_digits_[i], needle_digits_))
            shown_.push_back(i);
}

int ClientListModel::row_of(long long client_id) const {
    // A linear scan over shown_: -1 when the client is filtered out or not listed.
    for (int row = 0; row < int(shown_.size()); ++row)
        if (clients_[shown_[row]].id == client_id) return row;
    return -1;
}

long long ClientListModel::client_id_at(int row) const {
    // Returns 0 for rows outside the shown range, including the placeholder row.
    return row >= 0 && row < int(shown_.size()) ? clients_[shown_[row]].id : 0;
}

int ClientListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return nothing_found() ? 1 : int(shown_.size());
}

QVariant ClientListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (nothing_found()) {
        if (role == Qt::DisplayRole) return NO_CLIENTS_FOUND;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    if (index.row() >= int(shown_.size())) return {};
    const ClientRecord& client = clients_[shown_[index.row()]];
    switch (role) {
        case Qt::DisplayRole:
            return client.name;
        case Qt::ToolTipRole:
            return plain_tool_tip(client.name);
        case CLIENT_ID_ROLE:
            return client.id;
        case Qt::FontRole:
            return demi_bold_font();
    }
    return {};
}

Qt::ItemFlags ClientListModel::flags(const QModelIndex& index) const {
    // Keeps the placeholder row from being selected or activated.
    if (!index.isValid() || nothing_found()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ClientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("Имя");
    return {};
}
