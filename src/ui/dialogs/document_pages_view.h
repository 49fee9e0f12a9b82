#pragma once
// The pages of a document as the printer will get them, one under another, for the print
// preview. Only the pages in sight are drawn, and the pages are laid out as they are needed:
// the first ones at once, the rest in short pieces from the event loop, so a long document
// shows its first page without waiting for its last. Until the layout is complete the page
// count is not known (complete() is false) and pageCount() gives the pages laid out so far.
// Its interface follows QPrintPreviewWidget's where the preview dialog uses it.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <memory>

#include "documents/core/built_document.h"

class DocumentPages;
class QPrinter;
class QTimer;

class DocumentPagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // printable and printer must outlive the view.
    DocumentPagesView(const PrintableDocument& printable, QPrinter* printer,
                      QWidget* parent = nullptr);
    ~DocumentPagesView() override;

    // Pages laid out so far (every page once complete()).
    int pageCount() const;
    bool complete() const;
    // 1-based; 1 when there is no page yet. A page not laid out yet is laid out first.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    // 1.0 shows the paper at its real size on the screen.
    qreal zoomFactor() const { return zoom_; }
    void setZoomFactor(qreal factor);
    void zoomIn(qreal factor = 1.1) { setZoomFactor(zoom_ * factor); }
    void zoomOut(qreal factor = 1.1) { setZoomFactor(zoom_ / factor); }
    // Sets the printer's orientation and lays the pages out again.
    void setOrientation(QPageLayout::Orientation orientation);
    // Lays the pages out again from the first (the printer's page may have changed).
    void updatePreview();
    // Lays out the rest now (for printing what is shown, and for tests).
    void lay_out_all();

Q_SIGNALS:
    // More pages laid out, the layout complete, or the pages made anew.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Lays out more rows for a short while; schedules the next piece until complete.
    void lay_out_piece();
    void update_scroll_range();
    // Screen pixels per printer pixel.
    qreal scale() const;
    QSize page_size() const;  // on the screen, in logical pixels
    int stride() const;       // from the top of one page to the top of the next
    const QImage& page_image(int index);

    const PrintableDocument& printable_;
    QPrinter* printer_;
    std::unique_ptr<DocumentPages> pages_;
    QTimer* layout_timer_ = nullptr;
    QHash<int, QImage> images_;
    qreal zoom_ = 1.0;
    int current_ = 1;
    bool scrolling_to_page_ = false;
};
