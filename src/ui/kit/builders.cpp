#include "ui/kit/builders.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/clock.h"
#include "app/values.h"
#include "ui/kit/display_text.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/wrap_label.h"

namespace {
// Takes Enter and Return from the view before it does: its own handling would only emit
// activated, which a double click emits too.
class EnterOpens : public QObject {
public:
    EnterOpens(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
        : QObject(view), view_(view), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid()) return false;
        open_(current);
        return true;
    }

private:
    QAbstractItemView* view_;
    std::function<void(const QModelIndex&)> open_;
};

// A card's figure: at full size where the card has room, in a smaller font where it has not
// (five cards side by side in a narrow window, a figure of many digits), so that the page never
// grows wider than the window.
class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override {
        const QSize full = QLabel::minimumSizeHint();
        return {std::min(full.width(), NARROWEST), full.height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect area = contentsRect();
        QFont shown = font();
        int width = QFontMetrics(shown).horizontalAdvance(text());
        if (width <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        int pixels = QFontInfo(shown).pixelSize();
        while (width > area.width() && pixels > SMALLEST_PX) {
            pixels = std::max(SMALLEST_PX, std::min(pixels - 1, pixels * area.width() / width));
            shown.setPixelSize(pixels);
            width = QFontMetrics(shown).horizontalAdvance(text());
        }
        QPainter painter(this);
        painter.setFont(shown);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()), text());
    }

private:
    static constexpr int NARROWEST = 60;
    static constexpr int SMALLEST_PX = 12;
};
}  // namespace

MetricCard::MetricCard(const QString& title, const QString& value, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("metric"));
    setMinimumHeight(100);
    add_soft_shadow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(6);
    title_label = new WrapLabel(title);
    title_label->setObjectName(QStringLiteral("metricTitle"));
    value_label = new FittedLabel(value);
    value_label->setObjectName(QStringLiteral("metricValue"));
    layout->addWidget(title_label);
    layout->addWidget(value_label);
    layout->addStretch(1);
}

QVBoxLayout* page(QWidget* target, const QString& title, const RightWidgets& right) {
    auto* layout = new QVBoxLayout(target);
    layout->setContentsMargins(24, 22, 24, 22);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    // The date is the day the page was built.
    auto* date = new QLabel(long_date(clock_::today()));
    date->setObjectName(QStringLiteral("muted"));
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("pageTitle"));
    titles->addWidget(date);
    titles->addWidget(title_label);
    header->addLayout(titles, 1);
    for (const auto& [widget, stretch] : right) header->addWidget(widget, stretch);
    layout->addLayout(header);
    return layout;
}

MetricCard* make_card(const QString& title, const QString& value) {
    return new MetricCard(title, value);
}

void add_soft_shadow(QWidget* widget) {
    SoftShadowPainter::add(widget);
}

QLabel* block_title(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("blockTitle"));
    return label;
}

QLabel* empty_today_label() {
    auto* label = new QLabel(QStringLiteral("Пока ничего нет"));
    label->setObjectName(QStringLiteral("todayEmpty"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* today_label(const QString& text, const QString& object_name, bool wrap) {
    auto* label = wrap ? new WrapLabel(text) : new QLabel(text);
    // These labels show stored texts: "<b>" in a comment is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(object_name);
    return label;
}

QWidget* field_box(const QString& caption, QWidget* widget) {
    auto* box = new QWidget;
    // Fields sit on white cards and panels: the box must not paint the page colour there.
    box->setObjectName(QStringLiteral("transparentBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(caption);
    label->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(label);
    layout->addWidget(widget);
    return box;
}

void clear_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the page at once (so nothing finds it), deleted once control returns.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (QLayout* nested = item->layout()) clear_layout(nested);
        delete item;
    }
}

namespace {
// A table header that keeps its size hint until its sections, texts, font or style change. The
// stock header forgets it whenever it lays its sections out again, which a table with a
// stretching column does at every resize and layout pass, and then measures the header texts
// of up to two hundred sections anew for each of the table's geometry updates.
class SteadyHeader : public QHeaderView {
public:
    SteadyHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        // As the table's own headers are made.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setModel(QAbstractItemModel* model) override {
        if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
        QHeaderView::setModel(model);
        hint_.reset();
        if (!model) return;
        const auto forget = [this] { hint_.reset(); };
        connect(model, &QAbstractItemModel::headerDataChanged, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        if (orientation() == Qt::Horizontal) {
            connect(model, &QAbstractItemModel::columnsInserted, this, forget);
            connect(model, &QAbstractItemModel::columnsRemoved, this, forget);
            connect(model, &QAbstractItemModel::columnsMoved, this, forget);
        } else {
            connect(model, &QAbstractItemModel::rowsInserted, this, forget);
            connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
            connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        }
    }

    QSize sizeHint() const override {
        if (!hint_) hint_ = QHeaderView::sizeHint();
        return *hint_;
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
            case QEvent::LayoutDirectionChange:
                hint_.reset();
                break;
            default:
                break;
        }
        return QHeaderView::event(event);
    }

private:
    mutable std::optional<QSize> hint_;
};
}  // namespace

void setup_table_view(QTableView* table, int row_height) {
    table->setHorizontalHeader(new SteadyHeader(Qt::Horizontal, table));
    table->setVerticalHeader(new SteadyHeader(Qt::Vertical, table));
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One fixed height: nothing measures the rows, so a table of any length lays out at once.
    QHeaderView* rows = table->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(std::min(38, row_height));
    rows->setDefaultSectionSize(row_height);
    QHeaderView* columns = table->horizontalHeader();
    columns->setDefaultSectionSize(170);
    columns->setMinimumSectionSize(120);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int header_fit_width(QTableView* table, int column, int minimum) {
    QHeaderView* header = table->horizontalHeader();
    // The style sheet's padding counts only once the header is polished.
    header->ensurePolished();
    return std::max(minimum, header->sectionSizeHint(column));
}

namespace {
// The style sheet's 6 px cell padding each side, the item's own text margins and the grid.
constexpr int CELL_PADDING = 20;

int widest_text(const QStringList& texts, const QFont& font) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}
}  // namespace

int text_fit_width(QTableView* table, int column, const QStringList& texts, const QFont& font) {
    return header_fit_width(table, column, widest_text(texts, font) + CELL_PADDING);
}

int widest_amount_width(QTableView* table) {
    table->ensurePolished();
    return widest_text({display_money(-999'999)}, table->font()) + CELL_PADDING;
}

QMap<int, int> job_table_widths(QTableView* table, const QList<int>& date_columns,
                                int status_column, const QList<int>& money_columns) {
    // The style sheet's font, and the weight the status cells are drawn in.
    table->ensurePolished();
    const QFont font = table->font();
    QFont bold = font;
    bold.setBold(true);
    QMap<int, int> widths;
    // A date column is as wide as a date: its short header ("Созвон") elides rather than take
    // room from the client and the work.
    for (int c : date_columns)
        widths.insert(c, widest_text({QStringLiteral("00.00.0000")}, font) + CELL_PADDING);
    widths.insert(status_column, std::max(text_fit_width(table, status_column, STATUSES, bold),
                                          text_fit_width(table, status_column, STATUSES,
                                                         bold_font())));
    for (int c : money_columns) widths.insert(c, header_fit_width(table, c, 72));
    return widths;
}

ColumnShare::ColumnShare(QTableView* table, int yielding, int content)
    : QObject(table), table_(table), yielding_(yielding), content_(content) {
    table->viewport()->installEventFilter(this);
}

void ColumnShare::fit_content(const QStringList& texts, const QFont& font) {
    want_ = text_fit_width(table_, content_, texts, font);
    apply();
}

void ColumnShare::fit_rows(const QList<int>& columns, int widest) {
    row_columns_ = columns;
    row_cap_ = widest;
    QAbstractItemModel* model = table_->model();
    disconnect(model, nullptr, this, nullptr);
    // Only the rows in sight are measured, when they come into sight: a search keystroke or a
    // reload of fifty thousand rows must not format every amount. The widths only grow, so a
    // row seen once keeps its room however the list is filtered.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { measure_visible(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { measure_visible(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { measure_visible(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
                if (bottom_right.row() - top_left.row() < VISIBLE_ROWS_AT_MOST)
                    measure_rows(top_left.row(), bottom_right.row());
                else
                    measure_visible();
            });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { measure_visible(); });
    measure_visible();
    apply();
}

void ColumnShare::measure_visible() {
    const int rows = table_->model()->rowCount();
    if (rows == 0 || row_columns_.isEmpty()) return;
    const int first = std::max(0, table_->rowAt(0));
    int last = table_->rowAt(table_->viewport()->height() - 1);
    if (last < 0) last = rows - 1;
    measure_rows(first, std::min(last, first + VISIBLE_ROWS_AT_MOST - 1));
}

void ColumnShare::measure_rows(int first, int last) {
    const QAbstractItemModel* model = table_->model();
    const QFontMetrics metrics(table_->font());
    bool grew = false;
    for (int c : row_columns_) {
        int& width = row_widths_[c];
        for (int r = first; r <= last && width < row_cap_; ++r) {
            const int needs =
                metrics.horizontalAdvance(model->index(r, c).data().toString()) + CELL_PADDING;
            if (needs > width) {
                width = std::min(row_cap_, needs);
                grew = true;
            }
        }
    }
    if (grew) apply();
}

void ColumnShare::apply() {
    QHeaderView* header = table_->horizontalHeader();
    // The header's look may have changed since the rows were measured.
    for (int c : row_columns_)
        header->resizeSection(c, header_fit_width(table_, c, row_widths_.value(c)));
    header->setSectionResizeMode(yielding_, QHeaderView::Stretch);
    header->setSectionResizeMode(content_, QHeaderView::Fixed);
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != yielding_ && c != content_ && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    // The yielding column keeps a third of the free width at least, and never less than 100 px.
    const int free = table_->viewport()->width() - others;
    const int room = free - std::max(free / 3, 100);
    header->resizeSection(content_,
                          std::max(header->minimumSectionSize(), std::min(want_, room)));
}

bool ColumnShare::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        measure_visible();
        apply();
    }
    return QObject::eventFilter(watched, event);
}

void apply_table_widths(QTableView* table, const QMap<int, int>& fixed_widths,
                        const QSet<int>& stretching) {
    QHeaderView* columns = table->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setMinimumSectionSize(72);
    const int column_count = table->model() ? table->model()->columnCount() : 0;
    for (int c = 0; c < column_count; ++c) {
        if (fixed_widths.contains(c)) {
            columns->setSectionResizeMode(c, QHeaderView::Fixed);
            table->setColumnWidth(c, fixed_widths.value(c));
        } else if (stretching.contains(c)) {
            columns->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            columns->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    }
}

void open_on_enter(QAbstractItemView* view, std::function<void(const QModelIndex&)> open) {
    view->installEventFilter(new EnterOpens(view, std::move(open)));
}

QString shortcut_tip(const QString& text, const QKeySequence& keys) {
    return text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
           QStringLiteral(")");
}
