#pragma once
// The search texts of a long list, kept small: a record's text is its pieces (client name,
// work, details…) joined by single blanks, and each distinct piece is transformed (folded)
// and kept once, however many records hold it. A record holds only the numbers of its pieces.
#include <QHash>
#include <QString>
#include <initializer_list>
#include <vector>

class SearchPieces {
public:
    using Transform = QString (*)(const QString&);
    // width: pieces per record; transform: how a piece is compared (fold_for_search, …).
    SearchPieces(int width, Transform transform);

    void clear();
    void reserve(std::size_t records) { ids_.reserve(records * width_); }
    int size() const { return width_ ? int(ids_.size() / width_) : 0; }
    // A record's raw pieces (exactly `width` of them), at the end or before record `at`.
    void append(std::initializer_list<QString> pieces) { insert(size(), pieces); }
    void insert(int at, std::initializer_list<QString> pieces);
    void replace(int at, std::initializer_list<QString> pieces);
    void erase(int at);
    // Keeps the records whose keep[record] is set, in their order.
    void keep(const std::vector<char>& keep);
    // The record's transformed pieces joined by single blanks.
    QString joined(int record) const;

    // Which records a search finds. Each distinct piece is tested once per search.
    class Finder {
    public:
        bool operator()(int record) const;

    private:
        friend class SearchPieces;
        const SearchPieces* pieces_ = nullptr;
        std::vector<char> hits_;  // per distinct piece
        QString needle_;          // set when a match may cross the blank between two pieces
        mutable QString buffer_;
    };
    // Records whose joined text holds needle (already transformed, not empty).
    Finder contains(const QString& needle) const;
    // Records one of whose pieces passes test (a transformed piece, the search); no crossing.
    template <class Test>
    Finder any_piece(Test test) const {
        Finder f;
        f.pieces_ = this;
        f.hits_.resize(distinct_.size());
        for (std::size_t i = 0; i < distinct_.size(); ++i) f.hits_[i] = test(distinct_[i]) ? 1 : 0;
        return f;
    }

private:
    int piece_id(const QString& raw);

    int width_;
    Transform transform_;
    std::vector<int> ids_;           // width_ per record
    std::vector<QString> distinct_;  // transformed, by id
    QHash<QString, int> id_of_raw_;  // raw piece -> id; shares the raw texts of the records
};
