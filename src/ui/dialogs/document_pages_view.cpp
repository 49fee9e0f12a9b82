/*
 * Shows a document's printer pages stacked vertically in a scroll area, laying them out lazily.
 * updatePreview makes a fresh DocumentPages, lays out three pages at once and starts a
 * zero-interval single-shot timer. Each timeout runs lay_out_piece, which lays out rows in batches
 * for about 15 ms and re-arms the timer until the layout is complete. The scroll range is
 * recomputed from pageCount after each piece, and paintEvent draws only the pages crossing the
 * exposed area, taking them from a small cache of rendered images that a zoom change or a new
 * layout clears. current_ follows the page at the middle of the view, except while setCurrentPage
 * moves the scroll bar itself.
 */
#include "ui/dialogs/document_pages_view.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "documents/core/document_pages.h"

namespace {
constexpr int GAP = 12;  // around and between the pages, in screen pixels
// A piece of layout from the event loop: short enough that scrolling and typing stay smooth.
constexpr qint64 PIECE_MS = 15;
constexpr int PIECE_ROWS = 100;  // rows between looks at the clock
// Page images kept for scrolling back and forth.
constexpr int KEPT_IMAGES = 8;
const QColor BACKGROUND(0x9a, 0xa3, 0x9e);
const QColor PAGE_EDGE(0x6d, 0x76, 0x71);
}  // namespace

DocumentPagesView::DocumentPagesView(const PrintableDocument& printable, QPrinter* printer,
                                     QWidget* parent)
    : QAbstractScrollArea(parent), printable_(printable), printer_(printer) {
    // With a zero interval the timer fires from the event loop once pending events have been
    // handled, so input is served between pieces; single-shot because each piece decides whether
    // another is needed.
    layout_timer_ = new QTimer(this);
    layout_timer_->setSingleShot(true);
    layout_timer_->setInterval(0);
    connect(layout_timer_, &QTimer::timeout, this, [this] { lay_out_piece(); });
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    updatePreview();
}

DocumentPagesView::~DocumentPagesView() = default;

// pages_ is created by updatePreview in the constructor and only ever replaced, so these calls
// always have an object.
int DocumentPagesView::pageCount() const { return pages_->pages_ready(); }

bool DocumentPagesView::complete() const { return pages_->complete(); }

void DocumentPagesView::updatePreview() {
    // Replacing pages_ drops the earlier layout entirely; images_ is cleared next because its
    // images were drawn from the old pages.
    pages_ = std::make_unique<DocumentPages>(printable_, printer_, DocumentPages::OnDemand);
    // The first pages at once: a screen holds at most two or three.
    pages_->lay_out_pages(3);
    images_.clear();
    current_ = 1;
    update_scroll_range();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (!pages_->complete()) layout_timer_->start();
    Q_EMIT previewChanged();
}

void DocumentPagesView::lay_out_piece() {
    QElapsedTimer clock;
    clock.start();
    // A do-while, so each piece lays out at least one batch of PIECE_ROWS rows (or the rest) and
    // stops at the first check after 15 ms; a piece can therefore run over by up to one batch.
    do pages_->lay_out_rows(PIECE_ROWS);
    while (!pages_->complete() && clock.elapsed() < PIECE_MS);
    update_scroll_range();
    viewport()->update();
    if (!pages_->complete()) layout_timer_->start();
    Q_EMIT previewChanged();
}

void DocumentPagesView::lay_out_all() {
    if (pages_->complete()) return;
    layout_timer_->stop();
    // INT_MAX rows stands for everything still to lay out; the timer is stopped first so no
    // scheduled piece runs after this.
    pages_->lay_out_rows(std::numeric_limits<int>::max());
    update_scroll_range();
    viewport()->update();
    Q_EMIT previewChanged();
}

// Example: zoom 1.0 on a 96 dpi screen with a 1200 dpi printer gives 96 / 1200 = 0.08 screen
// pixels per printer pixel, which shows the paper at its physical size; max(1, …) keeps a zero
// resolution from dividing by zero.
qreal DocumentPagesView::scale() const {
    return zoom_ * logicalDpiX() / std::max(1, printer_->resolution());
}

// Example: A4 at 1200 dpi is about 9921 × 14031 device pixels, which at scale 0.08 gives 794 ×
// 1123; each side is at least 1 so stride and the divisions by it stay positive.
QSize DocumentPagesView::page_size() const {
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    return QSize(std::max(1, qRound(paper.width() * scale())),
                 std::max(1, qRound(paper.height() * scale())));
}

int DocumentPagesView::stride() const { return page_size().height() + GAP; }

void DocumentPagesView::update_scroll_range() {
    const QSize page = page_size();
    // With no page laid out yet, room for one page is still reserved.
    const int count = std::max(1, pageCount());
    // Each page takes its height plus one GAP below it, after a GAP at the top: 3 pages of height
    // 1123 give 12 + 3 × 1135 = 3417.
    const int height = GAP + count * stride();
    const int width = page.width() + 2 * GAP;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is the content height less the view height, floored at 0 when everything fits.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void DocumentPagesView::setCurrentPage(int page) {
    // A page past those laid out is laid out first, so a jump works before the background layout
    // reaches it; a page past the end of a complete document is clamped to the last one below.
    if (page > pageCount() && !pages_->complete()) {
        pages_->lay_out_pages(page);
        update_scroll_range();
    }
    const int count = std::max(1, pageCount());
    current_ = std::clamp(page, 1, count);
    // The flag stops scrollContentsBy from replacing current_ with the middle page while this
    // scroll runs. Page 3 with stride 1135 scrolls to 2270, which draws that page 12 pixels below
    // the top of the view.
    scrolling_to_page_ = true;
    verticalScrollBar()->setValue((current_ - 1) * stride());
    scrolling_to_page_ = false;
    viewport()->update();
}

void DocumentPagesView::setZoomFactor(qreal factor) {
    // Clamped to 0.1–10; a factor within qFuzzyCompare's tolerance of the current one changes
    // nothing.
    factor = std::clamp<qreal>(factor, 0.1, 10);
    if (qFuzzyCompare(factor, zoom_)) return;
    // Kept before the scroll range changes, because a shrinking range moves the scroll bar and
    // scrollContentsBy would then move current_; setCurrentPage brings the same page back into
    // view at the new size.
    const int page = current_;
    zoom_ = factor;
    images_.clear();
    update_scroll_range();
    setCurrentPage(page);
    Q_EMIT previewChanged();
}

void DocumentPagesView::setOrientation(QPageLayout::Orientation orientation) {
    // printer_ is the caller's printer, so the new orientation stays on it for printing as well.
    printer_->setPageOrientation(orientation);
    updatePreview();
}

void DocumentPagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_range();
}

// dx and dy are not needed: paintEvent works out every position from the scroll bar values and
// repaints the whole viewport.
void DocumentPagesView::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    if (!scrolling_to_page_) {
        // The page across the middle of the view is the current one.
        const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
        // Example: scroll value 2000 and a view 600 high give middle 2300; 2300 / 1135 = 2, so
        // page 3 is current.
        current_ = std::clamp(middle / std::max(1, stride()) + 1, 1, std::max(1, pageCount()));
    }
    viewport()->update();
}

// Returns a reference into images_ that a later insert or removal may invalidate, so a caller must
// use it before asking for another page, as paintEvent does.
const QImage& DocumentPagesView::page_image(int index) {
    auto found = images_.find(index);
    if (found != images_.end()) return *found;
    // Example: with pages 1–8 kept and page 20 asked for, page 1 is dropped; among pages equally
    // far the first met in the hash's iteration order stays the one chosen.
    if (images_.size() >= KEPT_IMAGES) {
        // Forget the page farthest from this one.
        int farthest = images_.begin().key();
        for (auto it = images_.begin(); it != images_.end(); ++it)
            if (std::abs(it.key() - index) > std::abs(farthest - index)) farthest = it.key();
        images_.remove(farthest);
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = page_size();
    // The image has size × ratio physical pixels so a high-density screen gets a sharp page, and
    // the pixel ratio keeps its logical size equal to page_size.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // At the printer's resolution the fonts take the size they have on paper; the painter's
    // scale then brings everything down to the screen together.
    const int dots_per_metre = qRound(printer_->resolution() / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale(), scale());
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    // Moves the origin to the printable area inside the paper, so the page is drawn with its
    // margins where the printer puts them.
    painter.translate(page.topLeft() - paper.topLeft());
    pages_->draw_page(painter, index);
    painter.end();
    return *images_.insert(index, image);
}

void DocumentPagesView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), BACKGROUND);
    const QSize page = page_size();
    const int left = std::max(GAP, (viewport()->width() - page.width()) / 2) -
                     horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    // The pages overlapping the visible band: with top 2000 and stride 1135, first is 1988 / 1135
    // = 1, the second page; last is bounded by pageCount() − 1, so with no page the loop never
    // runs.
    const int first = std::max(0, (top - GAP) / stride());
    const int last = std::min(pageCount() - 1, (top + viewport()->height()) / stride());
    for (int index = first; index <= last; ++index) {
        const QRect area(left, GAP + index * stride() - top, page.width(), page.height());
        // Pages outside the exposed rectangle are skipped, so a partial repaint neither renders
        // nor caches pages it does not show.
        if (!area.intersects(event->rect())) continue;
        painter.drawImage(area.topLeft(), page_image(index));
        painter.setPen(PAGE_EDGE);
        painter.drawRect(area.adjusted(-1, -1, 0, 0));
    }
}
