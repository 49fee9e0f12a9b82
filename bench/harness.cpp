/*
 * Runs and records the benchmark rows. measure times a case's runs, records the SQL its first run
 * sent through sql_floor, replays that SQL for a floor figure and appends one ResultRow to the
 * shared results vector. print_table later writes that vector as a pipe table in the order the
 * rows were added. runs_wanted and only decide how many samples each row takes and which rows run.
 * extra_peak_mb measures memory instead of time. Case groups registered by static initialisers are
 * handed out through case_groups.
 */
#include "bench/harness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#endif

#include "app/paths.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "ui/main_window.h"

namespace bench {

QTextStream out(stdout);
QTextStream err(stderr);

// Takes the vector by value, so sorting leaves the caller's samples alone. The median of an even
// count averages the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4, giving min 1 and median
// 2.5. At least one sample is needed.
Stats stats_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

std::vector<ResultRow> results;

// Uses fewer decimals as the value grows, keeping about three significant digits: 123.4 gives
// "123", 12.34 gives "12.3", 0.5 gives "0.50" and 0.05 gives "0.050".
QString num(double v) {
    if (v >= 100) return QString::number(v, 'f', 0);
    if (v >= 10) return QString::number(v, 'f', 1);
    if (v >= 0.1) return QString::number(v, 'f', 2);
    return QString::number(v, 'f', 3);
}

void print_table() {
    out << "\n| operation | set | min | median | floor min | floor median | ratio | aim | verdict "
           "| floor, notes |\n"
        << "|---|---|---:|---:|---:|---:|---:|---|---|---|\n";
    for (const ResultRow& r : results) {
        // A missing statistic prints as a dash; otherwise it prints the minimum or median with the
        // row's unit.
        auto cell = [&](const std::optional<Stats>& s, bool median) {
            return s ? num(median ? s->median : s->min) + QLatin1Char(' ') + r.unit
                     : QStringLiteral("—");
        };
        const std::optional<double> ratio = r.ratio();
        QStringList notes;
        if (!r.floor_kind.isEmpty()) notes << r.floor_kind;
        if (!r.note.isEmpty()) notes << r.note;
        out << "| " << r.operation << " | " << r.set << " | " << cell(r.value, false) << " | "
            << cell(r.value, true) << " | " << cell(r.floor, false) << " | " << cell(r.floor, true)
            << " | "
            << (ratio ? QString::number(*ratio, 'f', 1) + QStringLiteral("×") : QStringLiteral("—"))
            << " | " << (r.aim ? r.aim->text() : QString()) << " | " << r.verdict() << " | "
            << notes.join(QStringLiteral("; ")) << " |\n";
    }
    out.flush();
}

// ---- measuring -----------------------------------------------------------------------------

int runs_wanted = 7;
QString only;
int library_photos = 300;
// A figure whose single run takes long gets fewer runs (at least 3), so that the whole bench
// stays within minutes; the row says so.

int runs_for(double one_run_ms) {
    // With the default of 7 runs and the 10 000 ms budget, a 1 000 ms first run keeps 7 runs. A 2
    // 000 ms run gives 10 000 / 2 000 = 5 runs, and a 4 000 ms run gives 2, which is raised to the
    // lower bound of 3.
    if (one_run_ms * runs_wanted <= ROW_BUDGET_MS) return runs_wanted;
    return std::clamp(static_cast<int>(ROW_BUDGET_MS / std::max(one_run_ms, 1.0)),
                      std::min(3, runs_wanted), runs_wanted);
}

bool wanted(const QString& operation) {
    // This is a case-sensitive substring test, so one word selects every row whose name contains
    // it.
    return only.isEmpty() || operation.contains(only);
}

double time_once(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Every run of a measured operation (the first one too) goes through here and nothing else
// does, so a profiler can collect just them:
// valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*profiled_run*'
__attribute__((noinline)) double profiled_run(const std::function<void()>& f) {
    return time_once(f);
}

// The first run is a warm-up: its SQL is recorded and its time only decides the run count. It
// becomes the sample only when it alone exceeds the budget. The floor is replayed runs_wanted
// times whatever the run count. A failure still stores a FAILED row before the exception goes on.
void measure(const Case& c, const QString& set, sql_floor::Connection* floor_conn) {
    if (!wanted(c.operation)) return;
    ResultRow row;
    row.operation = c.operation;
    row.set = set;
    row.aim = c.aim;
    row.note = c.note;
    try {
        if (c.prepare) c.prepare();
        sql_floor::start();
        const double first = profiled_run(c.run);
        const std::vector<std::string> statements = sql_floor::stop();
        // A first run over the whole budget is the only sample: minimum and median are that run.
        const bool single = first >= ROW_BUDGET_MS;
        const int runs = single ? 0 : runs_for(first);
        if (single || runs < runs_wanted)
            row.note += (row.note.isEmpty() ? QString() : QStringLiteral("; ")) +
                        (single ? QStringLiteral("1 run (slow)")
                                : QStringLiteral("%1 runs (slow)").arg(runs));
        std::vector<double> times, floors;
        if (single) times.push_back(first);
        for (int i = 0; i < runs; ++i) {
            if (c.prepare) c.prepare();
            times.push_back(profiled_run(c.run));
        }
        row.value = stats_of(times);
        if (c.finish) c.finish();
        sql_floor::Connection::Result replayed;
        // For floor_opens cases, each replay also pays for opening a new Connection on the
        // program's database. Otherwise the shared floor connection is reused.
        for (int i = 0; i < runs_wanted; ++i) {
            std::unique_ptr<sql_floor::Connection> fresh;  // closed after the timing, as above
            floors.push_back(time_once([&] {
                if (c.floor_opens) {
                    fresh = std::make_unique<sql_floor::Connection>(app_paths().DB_PATH);
                    replayed = fresh->replay(statements);
                } else {
                    replayed = floor_conn->replay(statements);
                }
            }));
        }
        // replayed holds the last replay only. Zero statements means the operation sent no SQL, so
        // the row gets no floor, no ratio and no progress line.
        if (replayed.statements == 0) {
            row.floor_kind = QStringLiteral("no SQL ran");
            results.push_back(row);
            return;
        }
        row.floor = stats_of(floors);
        row.floor_kind =
            QStringLiteral("C API replay: %1 statements, %2 rows%3")
                .arg(replayed.statements)
                .arg(replayed.rows)
                .arg(replayed.failed ? QStringLiteral(", %1 refused").arg(replayed.failed)
                                     : QString());
    } catch (const std::exception& e) {
        row.note = QStringLiteral("FAILED: ") + QString::fromUtf8(e.what());
        results.push_back(row);
        // The row is stored before rethrowing, so the table still names the operation that failed.
        throw;
    }
    results.push_back(row);
    err << "  " << row.operation << ": " << num(row.value->median) << " ms (floor "
        << num(row.floor->median) << " ms)" << Qt::endl;
}

void not_available(const QString& operation, const QString& set, const QString& why) {
    ResultRow row;
    row.operation = operation;
    row.set = set;
    row.note = why;
    results.push_back(row);
}

namespace {

#ifdef Q_OS_LINUX
// The resident size in pages from /proc/self/statm (its second field), or -1.
long long resident_pages(int statm) {
    // pread at offset 0 rereads the file from its start on every call, so one descriptor serves
    // the whole sampling loop.
    char text[128];
    const ssize_t size = pread(statm, text, sizeof text - 1, 0);
    if (size <= 0) return -1;
    text[size] = 0;
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return std::strtoll(end, nullptr, 10);
}
#endif

}  // namespace

std::optional<double> extra_peak_mb(const std::function<void()>& work) {
#ifdef Q_OS_LINUX
    // Memory freed by earlier rows goes back to the system first: work that reuses it would
    // otherwise seem to need nothing.
    malloc_trim(0);
    // The file is opened once, before work starts. If it cannot be read, work still runs once and
    // no figure is returned.
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const long long before = statm < 0 ? -1 : resident_pages(statm);
    if (before < 0) {
        if (statm >= 0) close(statm);
        work();
        return std::nullopt;
    }
    std::atomic<bool> done{false};
    std::atomic<long long> peak{before};
    // Sampling on another thread catches a resident size that rises and falls again inside work. A
    // peak shorter than the 0.5 ms interval can still be missed.
    std::thread sampler([&] {
        while (!done.load()) {
            const long long now = resident_pages(statm);
            if (now > peak.load()) peak.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    work();
    // This is read before the sampler stops, so growth in the last moment of work still counts.
    const long long after = resident_pages(statm);
    done.store(true);
    sampler.join();
    close(statm);
    const long long most = std::max(peak.load(), after);
    // Converts pages to MB: 2 560 extra pages of 4 096 bytes are 10 MB.
    return double(most - before) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#else
    work();
    return std::nullopt;
#endif
}

QString extra_peak_note() {
    return QStringLiteral(
        "1 run: freed memory given back first, then the resident size sampled every 0.5 ms "
        "while it ran, its highest less the size before");
}

bool is_large(const QString& set) {
    return set == QLatin1String("L");
}

// Being volatile, a value a case stores here cannot be dropped by the compiler, nor can the work
// that produced it.
volatile long long sink = 0;

std::function<void()> with_events(std::function<void()> f) {
    return [f] {
        f();
        QApplication::processEvents();
    };
}

namespace {
std::vector<std::pair<const char*, CaseGroup>>& groups() {
    // A function-local static is built on first use. This lets BENCH_CASES initialisers in other
    // translation units register regardless of static initialisation order.
    static std::vector<std::pair<const char*, CaseGroup>> registered;
    return registered;
}
}  // namespace

bool register_cases(const char* name, CaseGroup group) {
    groups().emplace_back(name, group);
    return true;
}

const std::vector<std::pair<const char*, CaseGroup>>& case_groups() {
    return groups();
}

std::unique_ptr<Storage> fresh_copy_of_set(MainWindow& window, const QString& copy) {
    // Empties the backups folder, copies the shown window's database file to copy and opens a
    // separate Storage on it. The caller owns the returned Storage; the window keeps its own.
    QDir backups(app_paths().BACKUP_DIR);
    for (const QString& name : backups.entryList(QDir::Files)) backups.remove(name);
    Storage& shown = window.storage();
    copy_database_file(shown.conn, shown.db_path, copy);
    return std::make_unique<Storage>(copy);
}

}  // namespace bench
