#pragma once
// The builders that give every page and dialog one shape: the page frame with its header,
// metric cards, section titles, the empty-state label, captioned fields, and table views
// over models. Free functions; they know no page and no window.
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QFont;
class QKeySequence;
class QLabel;
class QLayout;
class QModelIndex;
class QTableView;
class QVBoxLayout;
class QWidget;

// A metric card from make_card; pages set value_label's text on every refresh.
class MetricCard : public QFrame {
    Q_OBJECT
public:
    explicit MetricCard(const QString& title, const QString& value = QString(),
                        QWidget* parent = nullptr);
    QLabel* title_label = nullptr;
    QLabel* value_label = nullptr;
};

// Widgets at the right of a page header, each with its stretch.
using RightWidgets = QList<QPair<QWidget*, int>>;

// Lays target out as a page: margins, the header (today's date above the title, the right-hand
// widgets beside it); returns the page's vertical layout with the header already in it.
QVBoxLayout* page(QWidget* target, const QString& title, const RightWidgets& right = {});
MetricCard* make_card(const QString& title, const QString& value = QString());
void add_soft_shadow(QWidget* widget);
QLabel* block_title(const QString& text);
// "Пока ничего нет", centred: what an empty list shows.
QLabel* empty_today_label();
// A plain-text label (stored texts are never read as markup) with that object name, word wrap
// on or off.
QLabel* today_label(const QString& text, const QString& object_name = QStringLiteral("todayText"),
                    bool wrap = true);
// The caption above a field, both in a box that paints nothing of its own.
QWidget* field_box(const QString& caption, QWidget* widget);

// Empties a layout, nested layouts included; its widgets leave the page at once and are
// deleted once control returns to the event loop.
void clear_layout(QLayout* layout);
// A table view over a model: alternating rows of one fixed height, text elided on one line,
// columns 170 px wide by default (at least 120) and resizable, scrolling by pixel.
void setup_table_view(QTableView* table, int row_height = 40);
// The width that column needs to show its header whole, at least minimum.
int header_fit_width(QTableView* table, int column, int minimum);
// The width a column needs to show each of texts whole in that font (the widest of them and the
// cell's padding), and never less than its header needs: widths follow the font, not pixels.
int text_fit_width(QTableView* table, int column, const QStringList& texts, const QFont& font);
// Two columns share what the others leave of the table's width: `content` is as wide as its
// widest known text while `yielding` keeps a third of that width at least; `yielding` stretches
// over the rest. A long text in the yielding column (a client's name) so gives way before a short
// one in the other (a work type). Follows the table's width as it changes.
class ColumnShare : public QObject {
    Q_OBJECT
public:
    ColumnShare(QTableView* table, int yielding, int content);
    // The content column's widest known texts, in the font it shows them in.
    void fit_content(const QStringList& texts, const QFont& font);
    // These fixed columns (amounts) as wide as the widest text their rows show, never less than
    // their header nor more than `widest` pixels (a longer text is cut, its tool tip whole); they
    // grow with the rows that come into sight as the list is read, changed and scrolled.
    void fit_rows(const QList<int>& columns, int widest);
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure_rows(int first, int last);
    void measure_visible();
    // More rows than a screen shows at once, at the smallest row height.
    static constexpr int VISIBLE_ROWS_AT_MOST = 200;

    QTableView* table_;
    int yielding_, content_;
    int want_ = 0;
    QList<int> row_columns_;
    int row_cap_ = 0;
    QMap<int, int> row_widths_;
};
// The fixed widths of a table of jobs from the table's font: date columns fit a date (their
// header elides rather than widen them), the status column the longest status in bold, amount
// columns their header until ColumnShare::fit_rows measures the amounts shown.
QMap<int, int> job_table_widths(QTableView* table, const QList<int>& date_columns,
                                int status_column, const QList<int>& money_columns);
// The widest amount an amount column makes room for: "−999 999 ₽" in the table's font.
int widest_amount_width(QTableView* table);
// Columns in fixed_widths get that width and stay put; stretching ones share the free width;
// the others stay resizable. Columns are at least 72 px wide.
void apply_table_widths(QTableView* table, const QMap<int, int>& fixed_widths,
                        const QSet<int>& stretching);
// Enter or Return on the view's current row calls open with it, as a double click does.
void open_on_enter(QAbstractItemView* view, std::function<void(const QModelIndex&)> open);
// A tool tip that names the keys of an action: "Сохранить (Ctrl+S)", in the platform's form.
QString shortcut_tip(const QString& text, const QKeySequence& keys);
