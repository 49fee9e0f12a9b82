#pragma once
// Paints the cells of the Today page's table as its labels looked: text on one line (the work
// cell with a muted second line), the status as a rounded pill, a line under every row.
#include <QHash>
#include <QStyledItemDelegate>
#include <vector>

class QAbstractItemModel;

class TodayTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The width a cell needs on one line (status pills and amounts never wrap), margins included.
    static int one_line_width(const QFont& base, const QModelIndex& index);
    // The width a wrapping cell needs so that no word of it is cut, margins included: its
    // widest word, or for a date its day and month ("15 января") above the year.
    // A busy month repeats its clients' words: `known` keeps the words measured so far (for
    // one font) across calls.
    static int wrapped_width(const QFont& base, const QModelIndex& index,
                             QHash<QString, int>* known = nullptr);

    // What each column needs for its widest cell and for its header (the header's look comes
    // from the style sheet: 15 px, demi-bold, 10 px padding each side). Reads nothing but the
    // model and the font, so it may run on a worker thread over a model and a font of its own.
    // The lines a wrapping cell without a second line shows in an area of that size; `elided`
    // is set when a line had to be shortened.
    static QStringList shown_lines(const QFont& font, const QString& text, const QSize& area,
                                   bool* elided = nullptr);

    struct Needs {
        std::vector<int> cells, headers;
    };
    static Needs column_needs(const QAbstractItemModel& model, const QFont& base);
};
