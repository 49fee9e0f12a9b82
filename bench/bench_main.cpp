// kronlist-bench: the figures that matter, on generated data sets, in one table.
//
// Every operation runs once to warm up (that run also records, from SQLite itself, the
// statements it executes), then N timed runs (fewer for slow operations, see runs_for); the
// raw-SQL floor replays those recorded statements through the sqlite3 C API on a connection of
// our own, N times, in the same process and the same minute. Ratios compare the two within one run,
// so a loaded machine moves both. Start-up and memory are measured from outside the program (Xvfb
// and Xlib, see start_probe.cpp) against an empty Qt window started the same way.
#include <sqlite3.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/clock.h"
#include "app/paths.h"
#include "bench/generator.h"
#include "bench/harness.h"
#include "bench/paths.h"
#include "bench/sql_floor.h"
#include "exchange/auto_copies.h"
#include "storage/storage.h"

#include "ui/kit/builders.h"
#include "ui/kit/style.h"
#include "ui/main_window.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/calls_page.h"
#include "ui/pages/clients_page.h"
#include "ui/pages/jobs_page.h"
#include "ui/pages/money_page.h"
#include "ui/pages/reports_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/today_page.h"

using namespace bench;

namespace {

// Bump when the generator changes what it writes, so cached data sets are made again.
const int GENERATOR_VERSION = 1;

// Keeps the first three space-separated fields of /proc/loadavg, the 1, 5 and 15 minute load
// averages; for example "0.52 0.41 0.30 1/345 6789" gives "0.52 0.41 0.30". Returns "?" where the
// file cannot be opened, such as on a system without /proc.
QString load_average() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// ---- data sets ---------------------------------------------------------------------------

void copy_tree(const QString& from, const QString& to) {
    // Mirrors every file and directory under from into to, hidden ones included, and throws on the
    // first file that cannot be copied. QFile::copy does not overwrite an existing target, so the
    // destination is expected to be empty; working_copy removes it first.
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The target is made by swapping the from prefix for to; for example, from "/d/T/Kronlist"
        // and path "/d/T/Kronlist/db/a.sqlite" give to + "/db/a.sqlite".
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            throw std::runtime_error("cannot copy " + path.toStdString());
        }
    }
}

// The cached data set of this size made today by this generator, made now if missing.
QString ensure_data_set(const DataSetSize& size, const QString& data_dir) {
    // The marker holds the generator version and today's date, and only an exact match reuses the
    // folder. A set made yesterday, or by an older generator, is regenerated from scratch.
    const QString dir = QDir(data_dir).filePath(size.name);
    const QString marker = QDir(dir).filePath(QStringLiteral("generated.txt"));
    const QString expected = QStringLiteral("version=%1 date=%2\n")
                                 .arg(GENERATOR_VERSION)
                                 .arg(clock_::today().toString(Qt::ISODate));
    QFile m(marker);
    if (m.open(QIODevice::ReadOnly) && QString::fromUtf8(m.readAll()) == expected) return dir;
    // The marker is closed before the removal and before it is reopened for writing below, whether
    // or not the read succeeded.
    m.close();
    // The whole folder goes first so files from an older generation never mix with the new one.
    QDir(dir).removeRecursively();
    err << "generating data set " << size.name << " ..." << Qt::endl;
    const GeneratedCounts c = generate_data_set(size, dir);
    err << QStringLiteral(
               "  %1 clients, %2 jobs, %3 reminders, %4 call statuses, %5 expense lines, "
               "%6 photos in %7 s")
               .arg(c.clients)
               .arg(c.jobs)
               .arg(c.reminders)
               .arg(c.call_statuses)
               .arg(c.expense_lines)
               .arg(c.photos)
               .arg(c.seconds, 0, 'f', 1)
        << Qt::endl;
    // The marker is written only after generation returned, so an interrupted generation leaves no
    // marker and is redone on the next run.
    if (!m.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + marker.toStdString());
    m.write(expected.toUtf8());
    return dir;
}

// A fresh working copy, so the cached set is never changed by the program under test.
QString working_copy(const QString& set_dir, const QString& name, const QString& data_dir) {
    // The copy lives at "<name>-work" beside the cached sets and is wiped first, so each run
    // starts from the cached state. Only the Kronlist subfolder is copied, and the returned folder
    // is the one used as LOCALAPPDATA.
    const QString work = QDir(data_dir).filePath(name + QStringLiteral("-work"));
    QDir(work).removeRecursively();
    copy_tree(QDir(set_dir).filePath(QStringLiteral("Kronlist")),
              QDir(work).filePath(QStringLiteral("Kronlist")));
    return work;
}

void point_program_at(const QString& local_app_data) {
    // The absolute path is set in the environment before init_paths runs, so the paths it builds
    // point into the working copy and not into the user's own data.
    qputenv("LOCALAPPDATA", QDir(local_app_data).absolutePath().toUtf8());
    init_paths();
}

void storage_cases(const QString& set) {
    // Every row of this function works on the database file of the working copy that
    // point_program_at selected.
    const QString db = app_paths().DB_PATH;
    std::unique_ptr<Storage> opened;
    // The opening row has no floor connection of its own (nullptr); the first lambda drops the
    // previous Storage untimed before each open, and the last lambda drops the final one so the
    // file is not held open.
    measure({QStringLiteral("Storage: open existing database"),
             [&] { opened.reset(); },  // closing the previous one is not part of opening
             [&] { opened = std::make_unique<Storage>(db); }, std::nullopt,
             QStringLiteral("floor = own connection opened + the same statements"), true,
             [&] { opened.reset(); }},
            set, nullptr);

    // One Storage and one floor connection are shared by all the query rows below, so their
    // timings exclude opening.
    Storage storage(db);
    sql_floor::Connection floor_conn(db);
    measure({QStringLiteral("Storage::clients(\"\")"),
             nullptr,
             [&] { sink = sink + storage.clients(QString()).size(); },
             std::nullopt,
             {},
             false},
            set, &floor_conn);
    measure({QStringLiteral("Storage::clients(\"ол\")"),
             nullptr,
             [&] { sink = sink + storage.clients(QStringLiteral("ол")).size(); },
             std::nullopt,
             {},
             false},
            set, &floor_conn);
    measure({QStringLiteral("Storage::jobs()"),
             nullptr,
             [&] { sink = sink + storage.jobs().size(); },
             std::nullopt,
             {},
             false},
            set, &floor_conn);
    measure({QStringLiteral("Storage::call_reminders()"),
             nullptr,
             [&] { sink = sink + storage.call_reminders().size(); },
             std::nullopt,
             {},
             false},
            set, &floor_conn);
    // Where jobs() spends its time: the same statement stepped through QSqlQuery, every value
    // fetched as a QVariant and dropped, without building rows.
    const std::vector<std::string> jobs_sql = [&] {
        // sql_floor::start and stop bracket one call of jobs() and return the statements it
        // executed, as recorded by the trace.
        sql_floor::start();
        storage.jobs();
        return sql_floor::stop();
    }();
    // The diagnostic row runs only when jobs() issued exactly one statement; with zero or several
    // it is skipped, since there is no single statement to step.
    if (jobs_sql.size() == 1) {
        const QString sql = QString::fromStdString(jobs_sql.front());
        measure(
            {QStringLiteral("  jobs() statement via QSqlQuery, value() per column (diagnostic)"),
             nullptr,
             [&] {
                 // A new forward-only query each run lets the driver step rows without keeping
                 // them for scrolling back. The result of exec is not checked: on failure next()
                 // returns false and n stays 0.
                 QSqlQuery q(storage.conn);
                 q.setForwardOnly(true);
                 q.exec(sql);
                 long long n = 0;
                 const int columns = q.record().count();
                 while (q.next())
                     for (int c = 0; c < columns; ++c) n += q.value(c).isNull() ? 0 : 1;
                 sink = sink + n;
             },
             std::nullopt,
             {},
             false},
            set, &floor_conn);
    }
}

// Looks first for a child QLineEdit by object name and then, for page types that have a public
// client_search or job_search member, returns that member when the name asks for it. A null page
// or no match gives nullptr, which the caller turns into a "not available" row.
template <class Page>
QLineEdit* search_field(Page* page, const char* name) {
    if (!page) return nullptr;
    if (auto* field = page->template findChild<QLineEdit*>(QLatin1String(name))) return field;
    // The requires-expression is checked at compile time, so this branch is compiled only for page
    // types that have the member, and other pages still build.
    if constexpr (requires { page->client_search; }) {
        if (QLatin1String(name) == QLatin1String("client_search")) return page->client_search;
    }
    if constexpr (requires { page->job_search; }) {
        if (QLatin1String(name) == QLatin1String("job_search")) return page->job_search;
    }
    return nullptr;
}

void window_cases(const QString& set) {
    // Feeds the aim of the refresh_all row below.
    const bool large = is_large(set);
    std::unique_ptr<MainWindow> built;
    // As with the Storage row, the previous window is destroyed untimed before each construction
    // and the last one is dropped afterwards.
    measure({QStringLiteral("MainWindow: construction (opens Storage, first refresh_all)"),
             [&] { built.reset(); },  // the previous window goes outside the timing
             [&] { built = std::make_unique<MainWindow>(); }, std::nullopt,
             QStringLiteral("floor = own connection opened + the same statements"), true,
             [&] { built.reset(); }},
            set, nullptr);

    // A second window that stays open for the remaining rows; it is shown and its events are
    // processed first so that the first-time layout is not counted in the first timed refresh.
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // The floor connection opens the same working-copy database the window's Storage uses.
    sql_floor::Connection floor_conn(app_paths().DB_PATH);
    const QString events = QStringLiteral("call + processEvents (layout, paint)");
    // Each entry becomes one row named after the page method it calls.
    const std::pair<QString, std::function<void()>> pages[] = {
        {QStringLiteral("TodayPage::refresh_today"), [&] { window.today_page->refresh_today(); }},
        {QStringLiteral("ClientsPage::refresh_clients"),
         [&] { window.clients_page->refresh_clients(); }},
        {QStringLiteral("CalendarPage::refresh_calendar"),
         [&] { window.calendar_page->refresh_calendar(); }},
        {QStringLiteral("JobsPage::refresh_jobs"), [&] { window.jobs_page->refresh_jobs(); }},
        {QStringLiteral("CallsPage::refresh_calls"), [&] { window.calls_page->refresh_calls(); }},
        {QStringLiteral("MoneyPage::refresh_money"), [&] { window.money_page->refresh_money(); }},
        {QStringLiteral("ReportsPage::refresh_reports"),
         [&] { window.reports_page->refresh_reports(); }},
        {QStringLiteral("SettingsPage::refresh_settings"),
         [&] { window.settings_page->refresh_settings(); }},
    };
    for (const auto& [name, call] : pages)
        measure({name, nullptr, with_events(call), std::nullopt, events, false}, set, &floor_conn);
    // A large set is held to Aim{50.0, 4.0} and the others to Aim{10.0, nullopt}; set S gets no
    // aim at all below.
    Aim refresh_aim = large ? Aim{50.0, 4.0} : Aim{10.0, std::nullopt};
    measure({QStringLiteral("MainWindow::refresh_all"), nullptr,
             with_events([&] { window.refresh_all(); }),
             set == QLatin1String("S") ? std::nullopt : std::optional<Aim>(refresh_aim),
             QStringLiteral("call + processEvents (layout, paint)"), false},
            set, &floor_conn);

    // Each entry is the row name, the field (null if the page has none) and the stack index of its
    // page.
    const std::tuple<QString, QLineEdit*, int> fields[] = {
        {QStringLiteral("keystroke in client_search (\"о\" → \"ол\")"),
         search_field(window.clients_page.get(), "client_search"), MainWindow::CLIENTS},
        {QStringLiteral("keystroke in job_search (\"о\" → \"ол\")"),
         search_field(window.jobs_page.get(), "job_search"), MainWindow::JOBS},
    };
    for (const auto& [name, field, page_row] : fields) {
        if (!field) {
            not_available(name, set, QStringLiteral("the page has no search field yet"));
            continue;
        }
        // The page is made current so the field's filtering and painting happen on a visible page.
        window.stack->setCurrentIndex(page_row);
        QLineEdit* f = field;
        measure(
            {name,
             [f] {
                 f->setText(QStringLiteral("о"));
                 QApplication::processEvents();
             },
             [f] {
                 f->setText(QStringLiteral("ол"));
                 QApplication::processEvents();
             },
             set == QLatin1String("S") ? std::nullopt : std::optional<Aim>(Aim{16.0, std::nullopt}),
             QStringLiteral("setText + processEvents"), false},
            set, &floor_conn);
        // Clearing the field afterwards leaves the page unfiltered for the rows that follow.
        f->clear();
        QApplication::processEvents();
    }

    // Rows of the pages and areas that keep their cases in files of their own.
    const SetContext context{set, window, floor_conn};
    for (const auto& [name, group] : case_groups()) {
        // Each group starts on the Today page, so none inherits the page the previous group left
        // current.
        window.stack->setCurrentIndex(MainWindow::TODAY);
        QApplication::processEvents();
        group(context);
    }
}

// ---- peak memory of a working day, in a process of its own -------------------------------------

// The child: one window over its own working copy, the scripted day, then the process's peak
// resident size as the OS counts it.
int run_working_day() {
    // Runs only in the child started with --working-day, over its own working copy; the window is
    // painted before the scripted day begins.
    MainWindow window;
    window.show();
    until_painted(window);
    working_day(window);
    // The peak of this process's own memory: VmHWM, as the kernel keeps it for the program
    // image. (ru_maxrss would also count the bench that forked this process.)
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) {
                // A line such as "VmHWM:   123456 kB" loses its key, is trimmed, and keeps the
                // first word, so "maxrss_kb 123456" is printed for the parent to parse.
                out << "maxrss_kb " << line.mid(6).trimmed().split(' ').first() << Qt::endl;
                return 0;
            }
    }
    // Exit code 1 makes the parent record the row as not available.
    err << "peak memory is read from /proc/self/status, not available here" << Qt::endl;
    return 1;
}

void working_day_row(const QString& set, const QString& data_dir) {
    const QString operation = QStringLiteral("peak memory over a scripted working day (VmHWM)");
    // The whole row, including its child process, is skipped when the --only filter excludes it.
    if (!wanted(operation)) return;
    QProcess child;
    // The child's stderr passes through to this process, while its stdout is captured for the
    // maxrss_kb line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same executable, given only this set and the same data folder, so it
    // reuses the cached set and makes its own "<set>-day" working copy.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--working-day"), QStringLiteral("--sets"), set,
                 QStringLiteral("--data"), data_dir});
    // A child that runs longer than 30 minutes or exits non-zero gives no row, only a note.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
        not_available(operation, set, QStringLiteral("the working-day process failed"));
        return;
    }
    double mb = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("maxrss_kb ")) mb = line.mid(10).trimmed().toDouble() / 1024.0;
    ResultRow row;
    row.operation = operation;
    row.set = set;
    row.unit = QStringLiteral("MB");
    // One run, so the same figure is given twice.
    row.value = Stats{mb, mb};
    row.note = QStringLiteral(
        "1 run: start, every page visited, the editor opened and saved 20 times, a search "
        "typed on every page that has one");
    // Large sets are held to 150 MB and the others to 60 MB; S has no aim.
    if (set != QLatin1String("S")) row.aim = Aim{is_large(set) ? 150.0 : 60.0, std::nullopt};
    results.push_back(row);
    err << "  working day: peak " << num(mb) << " MB" << Qt::endl;
}

// ---- start-up and memory, from outside ---------------------------------------------------------

class XServer {
public:
    bool start() {
        // Xvfb is looked up on PATH, and start() returns false when it is absent so that main
        // skips the start-up rows.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        // -displayfd 1: the server picks a free display and writes its number to stdout.
        process_.start(
            xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-br"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!process_.waitForStarted(10000)) return false;
        QByteArray line;
        QElapsedTimer t;
        t.start();
        // Reads until a full line arrives, 15 s pass, or the server exits. A server that prints
        // "99\n" gives display ":99".
        while (!line.contains('\n') && t.elapsed() < 15000 &&
               process_.state() == QProcess::Running) {
            process_.waitForReadyRead(500);
            line += process_.readAllStandardOutput();
        }
        // No newline means no display number, and the caller then drops the server.
        if (!line.contains('\n')) return false;
        display_ = QLatin1Char(':') + QString::fromLatin1(line).trimmed();
        return true;
    }
    ~XServer() {
        // The server is stopped with the object; the wait is bounded at 5 s.
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

struct ProbeResult {
    // Zero by default, so a key missing from the probe's output reads as 0.
    double mapped_ms = 0, painted_ms = 0, maxrss_mb = 0;
};

ProbeResult probe_once(const QString& probe, const QString& program, const QString& display,
                       const QString& local_app_data) {
    QProcess p;
    // The child inherits this environment but is forced onto X (xcb) on the given display,
    // whatever platform this process uses. LOCALAPPDATA points it at the chosen working copy or an
    // empty home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LOCALAPPDATA"), local_app_data);
    p.setProcessEnvironment(env);
    // The probe waits 300 ms to settle and starts the program named after "--".
    p.start(probe,
            {QStringLiteral("--settle"), QStringLiteral("300"), QStringLiteral("--"), program});
    // A run longer than two minutes or a non-zero exit throws with the probe's stderr, which the
    // callers turn into a failed row or a note.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error(
            "start probe failed for " + program.toStdString() + ": " +
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed().toStdString());
    ProbeResult r;
    // simplified() turns newlines into single spaces, so output such as "mapped_ms=212.5
    // painted_ms=240.1 maxrss_kb=61440" splits into three key=value parts; the last gives
    // maxrss_mb 60.
    for (const QString& part :
         QString::fromLatin1(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '))) {
        // section(…, 1) keeps everything after the first '=', so a value containing '=' stays
        // whole.
        const QString key = part.section(QLatin1Char('='), 0, 0),
                      value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("mapped_ms")) r.mapped_ms = value.toDouble();
        if (key == QLatin1String("painted_ms")) r.painted_ms = value.toDouble();
        if (key == QLatin1String("maxrss_kb")) r.maxrss_mb = value.toDouble() / 1024.0;
    }
    return r;
}

// The least number of timed start-ups per row, used even when --runs asks for fewer.
constexpr int START_RUNS = 7;

// The same kind of work as the rows, done on nothing of the program's: an empty page framed and
// styled as the program's pages, shown and painted, and an empty Qt window started as the
// program is. Printed above the table, so a reader tells a slower machine from a slower program.
QString yardstick(const QString& probe, const QString& empty_window, XServer* x) {
    // With --runs 3, runs is still 7. The loop makes runs + 1 iterations and drops the first.
    const int runs = std::max(START_RUNS, runs_wanted);
    std::vector<double> page_ms;
    for (int i = 0; i <= runs; ++i) {
        // The widget is held outside the timed lambda, so its destruction at the end of each
        // iteration falls outside the timing.
        std::unique_ptr<QWidget> shown;
        const double ms = time_once([&] {
            shown = std::make_unique<QWidget>();
            shown->resize(1280, 820);
            apply_style(shown.get());
            QVBoxLayout* layout = page(shown.get(), QStringLiteral("Пустая страница"));
            layout->addWidget(make_card(QStringLiteral("Показатель"), QStringLiteral("0")));
            layout->addStretch(1);
            shown->show();
            QApplication::processEvents();
            // repaint() paints at once instead of waiting for a queued update, so the time
            // includes a finished paint.
            shown->repaint();
        });
        if (i > 0) page_ms.push_back(ms);  // the first one loads fonts and the style
    }
    QString text = QStringLiteral("yardstick: empty styled page shown and painted %1 ms")
                       .arg(num(stats_of(page_ms).median));
    // Without an X server the text holds only the page figure.
    if (x) {
        // The empty window starts with a fresh temporary LOCALAPPDATA. Its first start is
        // unmeasured, and a failure ends up in the text and does not stop the bench.
        QTemporaryDir home;
        std::vector<double> start_ms;
        try {
            probe_once(probe, empty_window, x->display(), home.path());
            for (int i = 0; i < runs; ++i)
                start_ms.push_back(
                    probe_once(probe, empty_window, x->display(), home.path()).painted_ms);
            text += QStringLiteral(", empty Qt window start to first paint %1 ms")
                        .arg(num(stats_of(start_ms).median));
        } catch (const std::exception& e) {
            text += QStringLiteral(", empty window start failed: ") + QString::fromUtf8(e.what());
        }
    }
    // For example, "(medians of 7)".
    return text + QStringLiteral(" (medians of %1)").arg(runs);
}

void start_cases(const QString& set, const QString& work, const QString& probe,
                 const QString& kronlist, const QString& empty_window, XServer& x) {
    const QString operation = QStringLiteral("process start → first painted window (kronlist)");
    const QString memory = QStringLiteral("peak memory, max RSS (kronlist, start + 0.3 s)");
    // Nothing is started when the --only filter excludes both the start-up row and the memory row.
    if (!wanted(operation) && !wanted(memory)) return;
    try {
        // One unmeasured start of each warms the file cache and any first-start work.
        // A first start over the whole budget is the only sample, as for the rows above.
        const ProbeResult warm = probe_once(probe, kronlist, x.display(), work);
        const ProbeResult warm_empty = probe_once(probe, empty_window, x.display(), work);
        const double one_start = warm.painted_ms + 600;  // each start also waits 0.3 s twice
        // Starts vary by tens of milliseconds from one to the next on a shared machine: at
        // least seven of each, interleaved, compared by their medians.
        const bool single = one_start >= ROW_BUDGET_MS;
        const int runs = single ? 1 : std::max(START_RUNS, runs_wanted);
        std::vector<double> paint, paint_empty, rss, rss_empty, mapped, mapped_empty;
        for (int i = 0; i < runs; ++i) {
            // In single mode both warm-up samples are reused; otherwise each iteration starts the
            // program and then the empty window, so drift in load falls on both series alike.
            const ProbeResult a = single ? warm : probe_once(probe, kronlist, x.display(), work);
            const ProbeResult b =
                single ? warm_empty : probe_once(probe, empty_window, x.display(), work);
            paint.push_back(a.painted_ms);
            mapped.push_back(a.mapped_ms);
            mapped_empty.push_back(b.mapped_ms);
            rss.push_back(a.maxrss_mb);
            paint_empty.push_back(b.painted_ms);
            rss_empty.push_back(b.maxrss_mb);
        }
        ResultRow start;
        start.operation = operation;
        start.set = set;
        // The program's paint times are the value and the empty window's are the floor, from which
        // the ratio in the table is taken.
        start.value = stats_of(paint);
        start.floor = stats_of(paint_empty);
        start.floor_kind =
            QStringLiteral("floor = empty Qt window started the same way (Xvfb, Xlib probe)");
        start.note = QStringLiteral("window mapped at %1 ms (empty: %2 ms), medians")
                         .arg(num(stats_of(mapped).median), num(stats_of(mapped_empty).median));
        start.note += single ? QStringLiteral("; 1 run (slow)") : QStringLiteral("; %1 runs").arg(runs);
        // Only the ratio part of the aim is set here; S gets none.
        if (set != QLatin1String("S")) start.aim = Aim{std::nullopt, 2.0};
        results.push_back(start);
        ResultRow mem;
        mem.operation = memory;
        mem.set = set;
        mem.unit = QStringLiteral("MB");
        mem.value = stats_of(rss);
        mem.floor = stats_of(rss_empty);
        mem.floor_kind = QStringLiteral("floor = empty Qt window");
        if (set != QLatin1String("S")) mem.aim = Aim{is_large(set) ? 80.0 : 55.0, std::nullopt};
        results.push_back(mem);
        err << "  start to first paint: " << num(start.value->median) << " ms (empty window "
            << num(start.floor->median) << " ms), max RSS " << num(mem.value->median) << " MB"
            << Qt::endl;
    } catch (const std::exception& e) {
        not_available(operation, set, QStringLiteral("FAILED: ") + QString::fromUtf8(e.what()));
        // After the row is noted, the rethrow reaches main's catch, which counts the set as
        // failed. The due-copy row below is then never measured.
        throw;
    }
    // The starts above find the day's automatic copy made by the warm-up start; here each start
    // finds it missing and begins it (on its worker thread, after the first paint).
    const QString due = QStringLiteral("process start, day's auto copy due → first painted window");
    if (!wanted(due)) return;
    // The automatic copies folder inside the working copy that the probed program uses.
    const QString copies =
        QDir(work).filePath(QStringLiteral("Kronlist/07 резервные копии/Автокопии"));
    // Each probe_due start first deletes the copy named for the current date, so that start finds
    // the day's copy due.
    const auto probe_due = [&] {
        QFile::remove(QDir(copies).filePath(auto_copies::file_name(QDate::currentDate())));
        return probe_once(probe, kronlist, x.display(), work);
    };
    try {
        const ProbeResult warm = probe_due();
        const double one_start = warm.painted_ms + 600;
        // The same budget rule as above, using the warm-up of a due start.
        const int runs = one_start >= ROW_BUDGET_MS ? 1 : std::max(START_RUNS, runs_wanted);
        std::vector<double> paint, paint_empty;
        for (int i = 0; i < runs; ++i) {
            // A single run reuses the warm-up; otherwise every iteration makes a fresh due start,
            // and the empty window is started each time either way.
            paint.push_back(runs == 1 ? warm.painted_ms : probe_due().painted_ms);
            paint_empty.push_back(probe_once(probe, empty_window, x.display(), work).painted_ms);
        }
        ResultRow row;
        row.operation = due;
        row.set = set;
        row.value = stats_of(paint);
        row.floor = stats_of(paint_empty);
        row.floor_kind = QStringLiteral("floor = empty Qt window started the same way");
        row.note = QStringLiteral("compare with the start row above (copy made already)");
        if (set != QLatin1String("S")) row.aim = Aim{std::nullopt, 2.0};
        results.push_back(row);
        err << "  start with the copy due: " << num(row.value->median) << " ms" << Qt::endl;
    } catch (const std::exception& e) {
        // A failure here is noted but not rethrown, so it does not count the set as failed.
        not_available(due, set, QStringLiteral("FAILED: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The in-process rows use offscreen rendering unless the caller chose a platform; the probe's
    // children set xcb themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installs the statement recording before QApplication and any Storage, so every connection
    // opened later is covered.
    sql_floor::install();  // before any connection is opened
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Кронлист benchmarks on generated data sets"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("sets"),
                      QStringLiteral("Data set sizes, comma separated (S, T, L)."),
                      QStringLiteral("sizes"), QStringLiteral("T,L")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs per operation."),
                      QStringLiteral("n"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("data"),
                      QStringLiteral("Folder for the generated data sets (cached)."),
                      QStringLiteral("dir"), QStringLiteral("bench-data")});
    parser.addOption(
        {QStringLiteral("no-start"), QStringLiteral("Skip the process start and memory rows.")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("Measure only the rows whose operation holds this text."),
                      QStringLiteral("text")});
    parser.addOption(
        {QStringLiteral("library"),
         QStringLiteral("Pictures of 2-4 MB in the photo-library backup rows (0: none)."),
         QStringLiteral("n"), QStringLiteral("40")});
    parser.addOption({QStringLiteral("kronlist"), QStringLiteral("The program to start."),
                      QStringLiteral("path"), QStringLiteral(KRONLIST_EXE)});
    parser.addOption({QStringLiteral("working-day"),
                      QStringLiteral("Internal: run the scripted working day on the one set given "
                                     "and print the peak memory.")});
    parser.process(app);

    // Text that does not parse gives 0 from toInt, so --runs falls back to 1 and --library to 0.
    runs_wanted = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    only = parser.value(QStringLiteral("only"));
    library_photos = std::max(0, parser.value(QStringLiteral("library")).toInt());
    const QString data_dir = QDir(parser.value(QStringLiteral("data"))).absolutePath();
    const QString kronlist = parser.value(QStringLiteral("kronlist"));
    const QString probe = QStringLiteral(KRONLIST_STARTPROBE_EXE);
    const QString empty_window = QStringLiteral(KRONLIST_EMPTYWINDOW_EXE);
    // An empty probe path means the start probe was not built; its start-up rows are then skipped
    // with the note chosen below.
    const bool with_start = !parser.isSet(QStringLiteral("no-start")) && !probe.isEmpty();

    const QString started = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString load_before = load_average();
    QElapsedTimer total;
    total.start();
    int failures = 0;
    std::unique_ptr<XServer> x;
    QString start_skipped;
    if (with_start) {
        x = std::make_unique<XServer>();
        // If Xvfb is missing or gives no display, x is dropped, start_cases is never called, and
        // the reason goes into the report.
        if (!x->start()) {
            x.reset();
            start_skipped = QStringLiteral("Xvfb not available: start-up and memory rows skipped");
        }
    } else {
        start_skipped = probe.isEmpty() ? QStringLiteral("start probe not built (no X11 headers)")
                                        : QStringLiteral("--no-start");
    }

    // The working-day child process measures only its day.
    const QString measured_yardstick = parser.isSet(QStringLiteral("working-day"))
                                           ? QString()
                                           : yardstick(probe, empty_window, x.get());
    // The yardstick is empty in the working-day child, which therefore prints only its memory
    // line.
    if (!measured_yardstick.isEmpty()) err << measured_yardstick << Qt::endl;
    for (const QString& name :
         parser.value(QStringLiteral("sets")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<DataSetSize> size = data_set_size(name.trimmed());
        // An unknown size stops the whole bench with exit code 2 and no table, even after earlier
        // sets were measured.
        if (!size) {
            err << "unknown data set size: " << name << Qt::endl;
            return 2;
        }
        // In the child only the first set listed is used and main returns with its result. Its
        // working copy, "<set>-day-work", is kept apart from the parent's "<set>-work".
        if (parser.isSet(QStringLiteral("working-day"))) {
            const QString set_dir = ensure_data_set(*size, data_dir);
            point_program_at(working_copy(set_dir, size->name + QStringLiteral("-day"), data_dir));
            return run_working_day();
        }
        // A failure in one set is counted and reported, and the next set still runs.
        try {
            const QString set_dir = ensure_data_set(*size, data_dir);
            // Each set gets a fresh working copy, and everything started below reads and writes
            // it.
            const QString work = working_copy(set_dir, size->name, data_dir);
            point_program_at(work);
            err << "data set " << size->name << " (working copy " << work << ")" << Qt::endl;
            storage_cases(size->name);
            window_cases(size->name);
            working_day_row(size->name, data_dir);
            // The start-up rows come last and use the same working copy the rows above have
            // already used.
            if (x) start_cases(size->name, work, probe, kronlist, empty_window, *x);
        } catch (const std::exception& e) {
            ++failures;
            err << "data set " << size->name << ": " << QString::fromUtf8(e.what()) << Qt::endl;
        }
    }

    // The report goes to stdout, and progress messages to err along the way. The load average is
    // read at both ends, so a busy machine shows in the header.
    out << "Кронлист bench, " << started << ", " << runs_wanted
        << " runs per figure (min and median)\n"
        << "machine: " << QSysInfo::prettyProductName() << ", "
        << QSysInfo::currentCpuArchitecture() << ", " << QThread::idealThreadCount()
        << " logical CPUs; load average " << load_before << " at start, " << load_average()
        << " at end; Qt " << QLibraryInfo::version().toString() << ", SQLite "
        << sqlite3_libversion() << "\n"
        << "floor: the statements the operation ran, recorded by an SQLite trace and replayed "
           "through the "
           "sqlite3 C API on a separate connection (every row stepped, every column read in its "
           "own type), "
           "in one transaction that is rolled back; ratio = median / floor median; aims judged on "
           "medians\n";
    // The yardstick line is printed above the table as the reference for the machine's speed.
    out << measured_yardstick << "\n";
    if (!start_skipped.isEmpty()) out << "note: " << start_skipped << "\n";
    print_table();
    out << QStringLiteral("\nbench wall time %1 s\n")
               .arg(static_cast<double>(total.elapsed()) / 1000.0, 0, 'f', 1);
    out.flush();
    // Exit code 1 when any set failed, 0 otherwise; rows marked not available do not count as
    // failures.
    return failures ? 1 : 0;
}
