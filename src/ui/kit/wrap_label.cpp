/*
 * Caches QLabel's height for each width asked about, and drops the whole cache once the text,
 * font, margins, indent, margin or wrapping differ from what the heights were measured with.
 */
#include "ui/kit/wrap_label.h"

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
}

int WrapLabel::heightForWidth(int width) const {
    const QString shown = text();
    const QFont shown_font = font();
    const QMargins margins = contentsMargins();
    if (shown != text_ || shown_font != font_ || margins != margins_ || indent() != indent_ ||
        margin() != margin_ || wordWrap() != wrap_) {
        heights_.clear();
        text_ = shown;
        font_ = shown_font;
        margins_ = margins;
        indent_ = indent();
        margin_ = margin();
        wrap_ = wordWrap();
    }
    if (const auto known = heights_.constFind(width); known != heights_.constEnd()) return *known;
    const int height = QLabel::heightForWidth(width);
    // A window dragged wider and narrower asks about every width on the way.
    if (heights_.size() >= 64) heights_.clear();
    // Inserted after the size check, so the hash holds at most 64 widths. A 65th new width first
    // empties it and is then its only entry.
    heights_.insert(width, height);
    return height;
}
