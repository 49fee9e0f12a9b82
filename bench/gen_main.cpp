// kronlist-gen SIZE OUTDIR: writes a complete data folder of the given size (S, T or L) under
// OUTDIR (OUTDIR/Kronlist/Data/...), ready for LOCALAPPDATA=OUTDIR; "demo" writes the data folder
// of a first start, with the demo data.
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "bench/generator.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    const bool demo = args.size() == 3 && args.at(1) == QLatin1String("demo");
    const std::optional<DataSetSize> size =
        args.size() == 3 ? data_set_size(args.at(1)) : std::nullopt;
    if (!size && !demo) {
        err << "usage: kronlist-gen S|T|L|demo OUTDIR\n";
        return 2;
    }
    try {
        if (demo) {
            generate_demo_root(args.at(2));
            return 0;
        }
        const GeneratedCounts c = generate_data_set(*size, args.at(2));
        QTextStream(stdout)
            << QStringLiteral(
                   "%1: %2 clients (%3 archived), %4 jobs, %5 call reminders, %6 call statuses, "
                   "%7 expense lines, %8 photos in %9 s\n")
                   .arg(size->name)
                   .arg(c.clients)
                   .arg(c.archived_clients)
                   .arg(c.jobs)
                   .arg(c.reminders)
                   .arg(c.call_statuses)
                   .arg(c.expense_lines)
                   .arg(c.photos)
                   .arg(c.seconds, 0, 'f', 1);
    } catch (const std::exception& e) {
        err << "kronlist-gen: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
