#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

#include "app/data_lock.h"
#include "app/log.h"
#include "app/paths.h"
#include "cli/command_line.h"
#include "exchange/interrupted_work.h"
#include "ui/flows/auto_copy.h"
#include "ui/flows/calendar_file.h"
#include "ui/kit/first_paint.h"
#include "ui/kit/prompt.h"
#include "ui/kit/read_ahead.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/translations.h"

int main(int argc, char** argv) {
    // Decided before any application object: a sub-command needs no display.
    if (cli::is_command_line(argc, argv)) return cli::run(argc, argv);
    QApplication app(argc, argv);
    install_russian_translations(app);
    init_paths();
    // The font list and the emblem are read on a worker thread while the data are opened.
    const ReadAhead read_ahead(brand_asset_path(BRAND_EMBLEM_FILE));
    // Held while the window runs, so commands that change the data refuse meanwhile. A second
    // window (or a window started during a command) goes on as before, without it.
    const std::unique_ptr<QLockFile> data_lock = take_data_lock();
    if (!data_lock) diagnostic_log(QStringLiteral("Data lock busy: ") + data_lock_path());
    // A restore cut short is finished or undone before anything reads the data.
    const std::optional<restore_swap::Finished> settled =
        data_lock ? settle_interrupted_work() : std::nullopt;
    if (settled && !settled->ok) {
        prompt::critical(nullptr, settled->message);
        return 2;
    }
    try {
        prepare_database_location();
    } catch (const std::exception& e) {
        const QString error = QString::fromStdString(e.what());
        diagnostic_log(QStringLiteral("Data location failed: root=") + app_paths().DATA_ROOT +
                       QStringLiteral("; error=") + error);
        prompt::critical(nullptr, error);
        return 2;
    }
    const std::unique_ptr<MainWindow> window = open_main_window();
    if (!window) return 3;
    window->show();
    if (settled)
        QTimer::singleShot(0, window.get(), [w = window.get(), text = settled->message] {
            prompt::information(w, text);
        });
    // Reading the icon's many sizes costs about as much as the Today page's reads: it comes
    // after the first frame. Every later window and box takes it from the application.
    after_first_paint(window.get(), window.get(), [&app] {
        const QString icon = brand_asset_path(BRAND_ICON_FILE);
        if (QFileInfo::exists(icon)) app.setWindowIcon(QIcon(icon));
    });
    // Today's automatic copy, on a worker thread once the first frame is painted, made only by
    // the process that holds the data lock; closing the window stops it and drops its file.
    // The settings page's copies card follows the context's news of the copy's outcome.
    AutoCopyRunner copies(window->context(), window.get());
    // The phone calendar in the copies' folder, written after the day's copy and at closing.
    CalendarFileRunner calendar(window->context(), window.get());
    QObject::connect(&copies, &AutoCopyRunner::finished, &calendar,
                     [&calendar] { calendar.start(); });
    watch_for_damage(window.get(), window->context(), &copies);
    if (data_lock) copies.start_after_first_paint();
    const int code = app.exec();
    if (data_lock) calendar.write_on_close();
    return code;
}
