#pragma once
// A one-line plain-text label that gives way to its neighbours: it shows as much of its text as
// its width allows, ending in "…", and the whole text as its tool tip.
#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    QString full_text() const { return full_; }
    // Whether the shown text is cut.
    bool elided() const { return text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};
