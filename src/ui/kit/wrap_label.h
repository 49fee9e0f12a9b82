#pragma once
// A word-wrapped label that remembers its height for each width it was asked about. Nested box
// layouts ask every wrapped label for its height at many widths, over and over, while a page is
// laid out; QLabel lays its text out again for each question.
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

private:
    // What the heights were measured for; any change forgets them.
    mutable QString text_;
    mutable QFont font_;
    mutable QMargins margins_;
    mutable int indent_ = 0;
    mutable int margin_ = 0;
    mutable bool wrap_ = true;
    mutable QHash<int, int> heights_;
};
