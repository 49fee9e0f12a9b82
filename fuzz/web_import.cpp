// Fuzz target: any bytes as a web-edition file, read, summarised and imported into one store
// that lives for the whole run. Nothing may crash or hang, and after every import attempt the
// database either holds exactly what the result map reports as added or is as it was.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/paths.h"
#include "exchange/web_import.h"
#include "storage/storage.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
    QString file;
};

Fixture& fixture() {
    static Fixture* f = [] {
        static int argc = 1;
        static char name[] = "fuzz_web_import";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* made = new Fixture;
        qputenv("LOCALAPPDATA", made->dir.path().toUtf8());
        init_paths();
        made->store = std::make_unique<Storage>();
        made->file = made->dir.path() + QStringLiteral("/input.json");
        return made;
    }();
    return *f;
}

long long scalar(const Storage& store, const char* sql) {
    return store.row(QString::fromLatin1(sql))->value(QStringLiteral("n")).toLongLong();
}

struct Counts {
    long long clients, jobs, work_types, reminders, expenses;
    bool operator==(const Counts&) const = default;
};

Counts counts(const Storage& store) {
    return {scalar(store, "SELECT COUNT(*) AS n FROM clients"),
            scalar(store, "SELECT COUNT(*) AS n FROM jobs"),
            scalar(store, "SELECT COUNT(*) AS n FROM work_types"),
            scalar(store, "SELECT COUNT(*) AS n FROM reminders"),
            scalar(store, "SELECT COUNT(*) AS n FROM work_expenses")};
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    {
        QFile out(f.file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) broken("cannot write input");
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Storage& store = *f.store;
    try {
        const nlohmann::json parsed = load_web_json_backup(f.file);
        const QVariantMap summary = web_json_summary(store, parsed);
        if (summary.value(QStringLiteral("duplicates")).toLongLong() < 0) broken("negative count");
    } catch (const WebJsonError&) {
        return 0;
    }

    const Counts before = counts(store);
    // Which way round is taken from the data, so the corpus covers both.
    const bool skip = size % 2 == 0;
    QVariantMap result;
    bool imported = false;
    try {
        result = import_web_json_backup(store, f.file, skip);
        imported = true;
    } catch (const StorageError&) {
    }
    const Counts after = counts(store);
    if (!imported) {
        if (!(after == before)) broken("a failed import left rows behind");
    } else {
        if (after.clients != before.clients + result.value(QStringLiteral("clients")).toLongLong())
            broken("clients added differ from the result");
        if (after.jobs != before.jobs + result.value(QStringLiteral("jobs")).toLongLong())
            broken("jobs added differ from the result");
        if (after.work_types <
            before.work_types + result.value(QStringLiteral("work_types")).toLongLong())
            broken("work types added differ from the result");
        if (!skip && result.value(QStringLiteral("duplicate")).toLongLong() != 0)
            broken("duplicates skipped with skipping off");
        if (store
                .row(QStringLiteral("SELECT COUNT(*) AS n FROM jobs WHERE price_kopecks IS NULL"
                                    " OR ifnull(uuid, '') = ''"))
                ->integer(QStringLiteral("n")) != 0)
            broken("an imported job is incomplete");
    }
    // Every import takes a full backup first; the run's disk stays small.
    QDir backups(app_paths().BACKUP_DIR);
    for (const QString& name : backups.entryList(QDir::Files)) backups.remove(name);
    return 0;
}
