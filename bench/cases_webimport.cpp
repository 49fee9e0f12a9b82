// Web-edition import: the whole import of a generated file (full backup first) into a copy of
// the set's database, the backup part on its own, and the duplicate count shown beforehand.
#include <QDir>
#include <QFile>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/paths.h"
#include "bench/harness.h"
#include "bench/web_export_gen.h"
#include "exchange/full_backup.h"
#include "exchange/web_import.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "ui/main_window.h"

namespace {

constexpr int WEB_CLIENTS = 10000;
constexpr int WEB_JOBS = 50000;

void web_import_cases(const bench::SetContext& ctx) {
    using namespace bench;
    // The aims are stated for the realistic set.
    if (ctx.set != QLatin1String("T")) return;
    const AppPaths& paths = app_paths();
    const QString file = QDir(paths.DATA_ROOT).filePath(QStringLiteral("web_export.json"));
    const WebExportCounts made = write_web_export(file, WEB_CLIENTS, WEB_JOBS);
    const QString size_note = QStringLiteral("%1 clients, %2 jobs, %3 MB file")
                                  .arg(made.clients)
                                  .arg(made.jobs)
                                  .arg(made.bytes / 1e6, 0, 'f', 1);

    // Each run imports into a fresh copy of the set's database, so every run does the same work.
    const QString copy = QDir(paths.DATA_ROOT).filePath(QStringLiteral("web_import.sqlite3"));
    std::unique_ptr<Storage> target;
    auto fresh_target = [&] {
        target.reset();
        target = fresh_copy_of_set(ctx.window, copy);
    };
    auto done = [&] {
        target.reset();
        QFile::remove(copy);
    };

    measure(
        {QStringLiteral("web import: import_web_json_backup, backup included"), fresh_target,
         [&] { sink = sink + import_web_json_backup(*target, file).value("jobs").toLongLong(); },
         Aim{5000.0, std::nullopt}, size_note + QStringLiteral("; into a copy of the set"), false,
         done},
        ctx.set, &ctx.floor);
    measure({QStringLiteral("web import: its full backup alone (backup)"), fresh_target,
             [&] { sink = sink + backup(*target).size(); }, std::nullopt,
             QStringLiteral("the first part of the row above"), false, done},
            ctx.set, &ctx.floor);

    // Read once outside the timings, so the count rows also run when --only leaves this one out.
    const nlohmann::json parsed = load_web_json_backup(file);
    measure(
        {QStringLiteral("web import: load_web_json_backup"), nullptr,
         [&] { sink = sink + load_web_json_backup(file).size(); }, std::nullopt, size_note, false},
        ctx.set, &ctx.floor);
    measure({QStringLiteral("web import: count_web_duplicates"), nullptr,
             [&] { sink = sink + count_web_duplicates(ctx.window.storage(), parsed); },
             Aim{1000.0, std::nullopt}, size_note + QStringLiteral("; file already read"), false},
            ctx.set, &ctx.floor);
    // The worst case: the same file again after it was imported, every record a duplicate.
    bool imported = false;
    measure(
        {QStringLiteral("web import: count_web_duplicates, file already imported"),
         [&] {
             if (imported) return;
             fresh_target();
             import_web_json_backup(*target, file);
             imported = true;
         },
         [&] { sink = sink + count_web_duplicates(*target, parsed); }, Aim{1000.0, std::nullopt},
         size_note + QStringLiteral("; every record counts"), false, done},
        ctx.set, &ctx.floor);
    QFile::remove(file);
}

}  // namespace

BENCH_CASES(web_import, web_import_cases);
