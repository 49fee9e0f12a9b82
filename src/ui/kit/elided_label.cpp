/*
 * Keeps the whole text in full_ and shows in the QLabel only the part elided to the current
 * contents width. set_full_text, resizes, and font or style changes all re-run elide. The size
 * hints ask for the full width but accept a lone ellipsis, and the ignored horizontal policy lets
 * layouts squeeze the label below its hint.
 */
#include "ui/kit/elided_label.h"

#include <QEvent>

#include "ui/kit/display_text.h"

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    set_full_text(text);
}

void ElidedLabel::set_full_text(const QString& text) {
    full_ = text;
    setToolTip(plain_tool_tip(text));
    elide();
    // The size hint follows full_, so the layout must be told it changed.
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for the ellipsis only: the neighbours keep theirs.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The style sheet sets the font when the label is polished.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
    const QString shown =
        fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, contentsRect().width()));
    // Comparing first skips a setText, and the repaint it brings, on resizes that leave the cut
    // text unchanged.
    if (shown != text()) setText(shown);
}
