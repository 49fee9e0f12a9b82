// export-calendar: the schedule for a phone as an iCalendar file, without a window.
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "app/clock.h"
#include "app/paths.h"
#include "cli/commands.h"
#include "exchange/icalendar.h"
#include "storage/storage.h"

namespace cli {
namespace {

// Returns the usage exit code, so callers can return this call directly.
int calendar_usage(Invocation& in, const QString& message) {
    *in.err << message << "\nСправка: kronlist export-calendar --help\n";
    return EXIT_USAGE;
}

// The option's day when given as YYYY-MM-DD, a real day; `given` tells whether it was there.
std::optional<QDate> option_day(Invocation& in, const QString& option, bool& given) {
    given = in.is_set(option);
    // An absent option gives nullopt with given false; a present but unreadable value gives
    // nullopt with given true.
    if (!given) return std::nullopt;
    const QString text = in.parser->value(option).trimmed();
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Only ten-character texts naming a real day pass, such as 2024-03-05. An impossible day such
    // as 2024-02-30 is refused as invalid.
    if (!day.isValid() || text.size() != 10) return std::nullopt;
    return day;
}

}  // namespace

int export_calendar_command(Invocation& in) {
    // Starts from icalendar's default period around today. Each pair ties an option name to the
    // Period field it may replace, so either end can be given alone.
    icalendar::Period period = icalendar::default_period(clock_::today());
    for (const auto& [option, day] : {std::pair{QStringLiteral("from"), &period.from},
                                      std::pair{QStringLiteral("to"), &period.to}}) {
        bool given = false;
        const std::optional<QDate> value = option_day(in, option, given);
        if (given && !value)
            return calendar_usage(in, QStringLiteral("Дата --%1 указывается как ГГГГ-ММ-ДД: %2")
                                          .arg(option, in.parser->value(option)));
        if (value) *day = *value;
    }
    // A one-day period, with from equal to to, passes; only a reversed period is refused.
    if (period.from > period.to)
        return calendar_usage(in, QStringLiteral("Начало периода позже его конца."));

    // run_parsed has already checked that exactly one file follows the command name, so first()
    // exists.
    const QString path = in.args.first();
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(path).isDir()) {
        *in.err << "На месте файла календаря находится папка: " << shown << '\n';
        return EXIT_FAILED;
    }
    // A reading command: without a database there is nothing to read, and none is made.
    if (!QFileInfo(app_paths().DB_PATH).isFile()) {
        *in.err << "В папке " << QDir::toNativeSeparators(app_paths().DATA_ROOT)
                << " нет базы данных Кронлиста.\n";
        return EXIT_FAILED;
    }
    try {
        const icalendar::Counts counts =
            icalendar::write(in.storage(), path, period, clock_::now());
        *in.out << icalendar::counts_text(counts) << '\n' << "Файл: " << shown << '\n';
        return EXIT_OK;
    } catch (const CalendarWriteError& e) {
        *in.err << e.message() << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace cli
