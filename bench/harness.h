#pragma once
// The measuring harness of kronlist-bench: rows of one table, each an operation timed over
// repeated runs beside its raw-SQL floor. Rows of a page or area live in their own
// cases_<area>.cpp and register a group with BENCH_CASES; the groups run for every data set
// after the window rows, on the same shown window.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/sql_floor.h"

class MainWindow;
class Storage;

namespace bench {

extern QTextStream out;
extern QTextStream err;

struct Stats {
    double min = 0, median = 0;
};

struct Aim {
    std::optional<double> max_value;  // in the row's unit, judged on the median
    std::optional<double> max_ratio;  // median over floor median
    QString text() const {
        QStringList parts;
        if (max_value) parts << QStringLiteral("≤ %1").arg(*max_value);
        if (max_ratio) parts << QStringLiteral("≤ %1× floor").arg(*max_ratio);
        return parts.join(QStringLiteral(", "));
    }
};

struct ResultRow {
    QString operation, set, unit = QStringLiteral("ms");
    std::optional<Stats> value, floor;
    QString floor_kind;  // what the floor is
    QString note;
    std::optional<Aim> aim;

    std::optional<double> ratio() const {
        if (!value || !floor || floor->median <= 0) return std::nullopt;
        return value->median / floor->median;
    }
    QString verdict() const {
        if (!aim || !value) return QString();
        auto meets = [&](double v, std::optional<double> r) {
            return (!aim->max_value || v <= *aim->max_value) &&
                   (!aim->max_ratio || (r && *r <= *aim->max_ratio));
        };
        const std::optional<double> r = ratio();
        if (meets(value->median, r)) return QStringLiteral("met");
        const std::optional<double> r_min =
            floor && floor->min > 0 ? std::optional<double>(value->min / floor->min) : std::nullopt;
        return meets(value->min, r_min) ? QStringLiteral("missed (min meets)")
                                        : QStringLiteral("MISSED");
    }
};

extern std::vector<ResultRow> results;

struct Case {
    QString operation;
    std::function<void()> prepare;  // untimed, before every run
    std::function<void()> run;      // timed
    std::optional<Aim> aim;
    QString note;
    // The floor opens its own connection every run (for operations that open the database).
    bool floor_opens = false;
    // Untimed, after the runs and before the floor (closes what the last run opened, so the
    // floor runs as alone as the operation did).
    std::function<void()> finish = nullptr;
};

extern int runs_wanted;
// --only: measure just the rows whose name holds this text.
extern QString only;
// --library: how many phone-sized pictures the photo-library backup rows write (0: none).
extern int library_photos;
// A figure whose single run takes long gets fewer runs (at least 3), so that the whole bench
// stays within minutes; the row says so.
constexpr double ROW_BUDGET_MS = 10000;
extern volatile long long sink;

QString num(double v);
Stats stats_of(std::vector<double> v);
void print_table();
int runs_for(double one_run_ms);
bool wanted(const QString& operation);
double time_once(const std::function<void()>& f);
double profiled_run(const std::function<void()>& f);
void measure(const Case& c, const QString& set, sql_floor::Connection* floor_conn);
void not_available(const QString& operation, const QString& set, const QString& why);
bool is_large(const QString& set);
// The resident memory work adds at its peak, in MB, above what the process held before it:
// the heap's free memory is given back to the system first, then another thread reads the
// resident size every half millisecond while work runs on this one (the kernel's own peak,
// VmHWM, cannot be set back on every machine). Empty where the
// resident size cannot be read.
std::optional<double> extra_peak_mb(const std::function<void()>& work);
// The note of a row measured with extra_peak_mb.
QString extra_peak_note();
// Runs f and then the event loop once (layout, paint), as a user would see the result.
std::function<void()> with_events(std::function<void()> f);

// For rows that write into the data: the shown window's database copied to copy (the backups
// folder emptied first) and opened on its own, so that every run starts from the same data.
std::unique_ptr<Storage> fresh_copy_of_set(MainWindow& window, const QString& copy);

// What a group of rows gets for one data set: the set's name, a shown window over the set's
// working copy and a floor connection on the same database.
struct SetContext {
    QString set;
    MainWindow& window;
    sql_floor::Connection& floor;
};
using CaseGroup = void (*)(const SetContext&);
// Registers a group; returns true so it can initialise a static.
bool register_cases(const char* name, CaseGroup group);
const std::vector<std::pair<const char*, CaseGroup>>& case_groups();

}  // namespace bench

#define BENCH_CASES(name, fn) \
    static const bool bench_registered_##name = ::bench::register_cases(#name, fn)
