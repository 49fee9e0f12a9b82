/*
 * Keeps each record's search text as a fixed-width row of piece ids in one flat vector, and each
 * distinct raw piece is transformed once by piece_id and then reused by id. insert, replace, erase
 * and keep edit that vector at offsets of record * width_. In the shown code, only clear shrinks
 * the distinct pieces and the raw-to-id map. A Finder made by any_piece or contains computes one
 * hit flag per distinct piece up front, so testing a record only looks up its width_ ids, and it
 * joins the pieces only when the needle holds a blank.
 */
#include "ui/logic/search_pieces.h"

SearchPieces::SearchPieces(int width, Transform transform) : width_(width), transform_(transform) {}

void SearchPieces::clear() {
    ids_.clear();
    // Clearing alone keeps the capacity; shrink_to_fit also gives the memory back.
    ids_.shrink_to_fit();
    distinct_.clear();
    distinct_.shrink_to_fit();
    id_of_raw_.clear();
}

int SearchPieces::piece_id(const QString& raw) {
    const auto it = id_of_raw_.constFind(raw);
    if (it != id_of_raw_.constEnd()) return *it;
    // Ids are dense: a new piece gets the count of distinct pieces so far, so the third new piece
    // gets 2 and indexes distinct_ directly.
    const int id = int(distinct_.size());
    distinct_.push_back(transform_(raw));
    // The map is keyed by raw text, so two raw pieces that transform to the same text get two ids.
    id_of_raw_.insert(raw, id);
    return id;
}

void SearchPieces::insert(int at, std::initializer_list<QString> pieces) {
    Q_ASSERT(int(pieces.size()) == width_);
    int ids[16];
    Q_ASSERT(width_ <= 16);
    int n = 0;
    for (const QString& piece : pieces) ids[n++] = piece_id(piece);
    // Record at occupies ids [at*width_, at*width_+width_); with width 3 and at 2 the ids go in
    // before index 6, and later records shift up by one.
    ids_.insert(ids_.begin() + std::ptrdiff_t(at) * width_, ids, ids + n);
}

void SearchPieces::replace(int at, std::initializer_list<QString> pieces) {
    Q_ASSERT(int(pieces.size()) == width_);
    int n = 0;
    // Overwrites in place; the old pieces stay in distinct_.
    for (const QString& piece : pieces) ids_[std::size_t(at) * width_ + n++] = piece_id(piece);
}

void SearchPieces::erase(int at) {
    const auto first = ids_.begin() + std::ptrdiff_t(at) * width_;
    ids_.erase(first, first + width_);
}

void SearchPieces::keep(const std::vector<char>& keep) {
    std::size_t to = 0;
    for (std::size_t record = 0; record < keep.size(); ++record) {
        if (!keep[record]) continue;
        // The write index never passes the read index, so the compaction needs no copy; keep
        // {1,0,1} with width 2 moves record 2's ids into slots 2 and 3.
        for (int i = 0; i < width_; ++i) ids_[to++] = ids_[record * width_ + i];
    }
    // Records past keep.size() are dropped as well.
    ids_.resize(to);
}

QString SearchPieces::joined(int record) const {
    QString text;
    for (int i = 0; i < width_; ++i) {
        if (i) text += QLatin1Char(' ');
        text += distinct_[ids_[std::size_t(record) * width_ + i]];
    }
    return text;
}

SearchPieces::Finder SearchPieces::contains(const QString& needle) const {
    // The test runs once per distinct piece, not once per record.
    Finder f = any_piece([&needle](const QString& piece) { return piece.contains(needle); });
    // Pieces are joined by one blank, so only a search with a blank can match across two.
    if (needle.contains(QLatin1Char(' '))) f.needle_ = needle;
    return f;
}

bool SearchPieces::Finder::operator()(int record) const {
    const int width = pieces_->width_;
    const int* ids = pieces_->ids_.data() + std::size_t(record) * width;
    for (int i = 0; i < width; ++i)
        if (hits_[ids[i]]) return true;
    // Without a blank in the needle, the per-piece flags are the whole answer.
    if (needle_.isEmpty()) return false;
    // truncate keeps the buffer's capacity, so later calls on this Finder reuse its storage.
    buffer_.truncate(0);
    for (int i = 0; i < width; ++i) {
        if (i) buffer_ += QLatin1Char(' ');
        buffer_ += pieces_->distinct_[ids[i]];
    }
    // The text is built as joined() builds it, so the needle "a b" matches the pieces "xa" and
    // "by".
    return buffer_.contains(needle_);
}
