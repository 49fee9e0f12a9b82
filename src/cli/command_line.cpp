/*
 * Runs the program as a windowless command. run() picks the Qt application type from the raw
 * arguments. run_parsed() parses the arguments and checks the command, its options and its file
 * count against a fixed table. It then sets the paths and the log from --data-root and calls the
 * command with an Invocation whose storage and lock come lazily from a DataSession. Log lines
 * noted before the paths are set are held in memory until start_log. Any std::exception out of a
 * command becomes EXIT_FAILED, with its own text or a pointer to the log.
 */
#include "cli/command_line.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "app/data_lock.h"
#include "app/log.h"
#include "app/paths.h"
#include "cli/commands.h"
#include "cli/reading_data.h"
#include "exchange/auto_copies.h"
#include "exchange/interrupted_work.h"
#include "storage/storage.h"

namespace cli {
namespace {

// Log lines of this run. Until the data root is known (--data-root is read after Qt starts)
// they wait, so that nothing is written into a default data root the command never uses.
bool log_ready = false;
QStringList waiting_lines;

void note(const QString& line) {
    if (log_ready)
        diagnostic_log(line);
    else
        waiting_lines << line;
}

void start_log() {
    log_ready = true;
    // log_ready is set first and the list is moved out, so a line noted while these are written
    // goes straight to the log instead of into the list being walked. Earlier lines keep their
    // order.
    for (const QString& line : std::exchange(waiting_lines, {})) diagnostic_log(line);
}

// Qt's own warnings ("QStandardPaths: XDG_RUNTIME_DIR not set…") would land in what a cron job
// mails; a command keeps them in the log.
void to_the_log(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // A fatal message still reaches the terminal and ends the process. Every other message is only
    // logged, or queued until the log starts.
    if (type == QtFatalMsg) {
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        std::abort();
    }
    note(QStringLiteral("Qt: ") + message);
}

// One row of the command table: what the user types, its help texts and accepted options, how many
// positional files follow the name, the data access it needs, and the function that runs it.
struct Command {
    QString name;
    QString synopsis;  // the arguments, for the help text
    QString summary;
    QList<QCommandLineOption> options;
    // The exact number of positional arguments after the command name. export and paper take two:
    // the document or kind, then the file.
    int file_arguments;
    // Only Write makes DataSession lock, prepare folders and run the full start-up. Any other
    // value takes its reading branch.
    Access access;
    bool needs_painting;  // documents: a QGuiApplication on the offscreen platform
    int (*run)(Invocation&);
};

QCommandLineOption opt(const QString& name, const QString& description,
                       const QString& value = QString()) {
    return QCommandLineOption(name, description, value);
}

const QList<Command>& commands() {
    // Built on the first call and kept for the program's life, so the pointers find_command
    // returns stay valid. Option names repeat across rows, such as from, to, pdf and docx;
    // run_parsed registers each name only once.
    static const QList<Command> list = {
        {QStringLiteral("backup"),
         QStringLiteral("ФАЙЛ [--no-photos] [--full] [--force]"),
         QStringLiteral("сохранить резервную копию (.klbackup, с --full полный архив .zip)"),
         {opt(QStringLiteral("no-photos"), QStringLiteral("без файлов фотографий")),
          opt(QStringLiteral("full"), QStringLiteral("полный архив .zip с фотографиями")),
          opt(QStringLiteral("force"), QStringLiteral("заменить существующий файл"))},
         1,
         Access::Read,
         false,
         backup_command},
        {QStringLiteral("inspect"),
         QStringLiteral("ФАЙЛ"),
         QStringLiteral("показать источник, дату и состав резервной копии и проверить её"),
         {},
         1,
         Access::None,
         false,
         inspect_command},
        {QStringLiteral("restore"),
         QStringLiteral("ФАЙЛ --yes"),
         QStringLiteral("загрузить копию (.klbackup, .json, .zip или файл базы) вместо текущих "
                        "данных"),
         {opt(QStringLiteral("yes"), QStringLiteral("подтвердить замену текущих данных"))},
         1,
         Access::Write,
         false,
         restore_command},
        {QStringLiteral("import-web"),
         QStringLiteral("ФАЙЛ [--all]"),
         QStringLiteral("перенести данные из копии веб-версии (.json)"),
         {opt(QStringLiteral("all"), QStringLiteral("импортировать и похожие записи"))},
         1,
         Access::Write,
         false,
         import_web_command},
        {QStringLiteral("import-clients"),
         QStringLiteral("ФАЙЛ [--dry-run]"),
         QStringLiteral("добавить клиентов из контактов телефона (.vcf) или таблицы (.csv)"),
         {opt(QStringLiteral("dry-run"), QStringLiteral("только показать, что будет добавлено"))},
         1,
         Access::Write,
         false,
         import_clients_command},
        {QStringLiteral("export-contacts"),
         QStringLiteral("ФАЙЛ.vcf [--archived]"),
         QStringLiteral("сохранить клиентов как контакты для телефона (vCard)"),
         {opt(QStringLiteral("archived"), QStringLiteral("вместе с архивными клиентами"))},
         1,
         Access::Read,
         false,
         export_contacts_command},
        {QStringLiteral("check"),
         QString(),
         QStringLiteral("проверить базу данных и файлы фотографий"),
         {},
         0,
         Access::Read,
         false,
         check_command},
        {QStringLiteral("export-money"),
         QStringLiteral("ФАЙЛ"),
         QStringLiteral("выгрузить доходы и расходы в книгу Excel (.xlsx) или CSV (.csv)"),
         {},
         1,
         Access::Read,
         false,
         export_money_command},
        {QStringLiteral("export"),
         QStringLiteral(
             "ДОКУМЕНТ --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (--pdf|--csv|--docx|--xlsx) ФАЙЛ"),
         QStringLiteral("сохранить документ (название или номер 1–10) за период в PDF, CSV, "
                        "Word или книгу Excel"),
         {opt(QStringLiteral("from"), QStringLiteral("начало периода"), QStringLiteral("ДАТА")),
          opt(QStringLiteral("to"), QStringLiteral("конец периода"), QStringLiteral("ДАТА")),
          opt(QStringLiteral("pdf"), QStringLiteral("файл PDF")),
          opt(QStringLiteral("csv"), QStringLiteral("файл CSV для Excel")),
          opt(QStringLiteral("docx"), QStringLiteral("файл Word")),
          opt(QStringLiteral("xlsx"), QStringLiteral("книга Excel"))},
         2,
         Access::Read,
         true,
         export_document_command},
        {QStringLiteral("export-calendar"),
         QStringLiteral("ФАЙЛ.ics [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД]"),
         QStringLiteral("сохранить календарь работ и звонков для телефона (.ics); без дат — "
                        "за 30 дней назад и год вперёд"),
         {opt(QStringLiteral("from"), QStringLiteral("начало периода"), QStringLiteral("ДАТА")),
          opt(QStringLiteral("to"), QStringLiteral("конец периода"), QStringLiteral("ДАТА"))},
         1,
         Access::Read,
         false,
         export_calendar_command},
        {QStringLiteral("paper"),
         QStringLiteral("estimate|act|invoice --job НОМЕР [--job НОМЕР …] [--date ГГГГ-ММ-ДД] "
                        "(--pdf|--docx) ФАЙЛ"),
         QStringLiteral("выдать клиенту смету, акт или счёт по его работам и сохранить в PDF "
                        "или Word"),
         {opt(QStringLiteral("job"), QStringLiteral("работа (номер); можно несколько раз"),
              QStringLiteral("НОМЕР")),
          opt(QStringLiteral("date"), QStringLiteral("дата документа, по умолчанию сегодня"),
              QStringLiteral("ДАТА")),
          opt(QStringLiteral("pdf"), QStringLiteral("файл PDF")),
          opt(QStringLiteral("docx"), QStringLiteral("файл Word"))},
         2,
         Access::Write,
         true,
         paper_command},
        {QStringLiteral("papers"),
         QStringLiteral("[--client НОМЕР]"),
         QStringLiteral("показать выданные документы: вид, номер, дата, клиент, сумма"),
         {opt(QStringLiteral("client"), QStringLiteral("только документы этого клиента"),
              QStringLiteral("НОМЕР"))},
         0,
         Access::Read,
         false,
         papers_command},
    };
    return list;
}

const Command* find_command(const QString& name) {
    // Exact-name linear search. An empty or unknown name gives null, which run() treats as needing
    // no painting and run_parsed reports.
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

const QString DATA_ROOT_OPTION = QStringLiteral("data-root");

QList<QCommandLineOption> global_options() {
    // Accepted with every command. help and version are acted on before run_parsed's per-command
    // option check, and data-root is let through that check by name.
    return {QCommandLineOption(DATA_ROOT_OPTION,
                               QStringLiteral("папка данных (в ней Data, Logs и «07 резервные "
                                              "копии»)"),
                               QStringLiteral("ПАПКА")),
            QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("показать эту справку")),
            QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("показать версию"))};
}

QString option_line(const QCommandLineOption& o) {
    QStringList names;
    for (const QString& n : o.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString line = names.join(QStringLiteral(", "));
    if (!o.valueName().isEmpty()) line += QLatin1Char(' ') + o.valueName();
    // The -24 field width left-aligns the names in a 24-character column, so every description
    // starts at the same place.
    return QStringLiteral("  %1  %2\n").arg(line, -24).arg(o.description());
}

// A null command gives the general help with the list of commands. Both forms end with the global
// options and the exit codes.
QString help_text(const Command* command) {
    QString text;
    if (command) {
        text += QStringLiteral("Использование: kronlist %1 %2\n%3\n")
                    .arg(command->name, command->synopsis, command->summary);
        if (!command->options.isEmpty()) {
            text += QStringLiteral("\nПараметры команды:\n");
            for (const QCommandLineOption& o : command->options) text += option_line(o);
        }
    } else {
        text += QStringLiteral(
            "Использование: kronlist [КОМАНДА ФАЙЛ ...] [--data-root ПАПКА]\n"
            "Без команды открывается окно программы. С командой программа работает без окна.\n"
            "\nКоманды:\n");
        for (const Command& c : commands())
            text += QStringLiteral("  %1  %2\n").arg(c.name, -16).arg(c.summary);
        text += QStringLiteral("\nСправка по команде: kronlist КОМАНДА --help\n");
    }
    text += QStringLiteral("\nОбщие параметры:\n");
    for (const QCommandLineOption& o : global_options()) text += option_line(o);
    text += QStringLiteral(
        "\nКоды завершения: 0 — выполнено, 1 — операция не выполнена, 2 — неверный вызов.\n");
    return text;
}

// The sub-command's name from the raw arguments, before any application object exists: the
// first argument that is neither an option nor --data-root's value.
QString command_name(int argc, char** argv) {
    // --data-root's value is skipped only when given as a separate argument. The --data-root=X
    // form starts with a dash and is skipped as an option. After "--" the next argument is the
    // name, even if it starts with a dash.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--"))
            return i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == QLatin1String("--data-root")) {
            ++i;
            continue;
        }
        if (!arg.startsWith(QLatin1Char('-'))) return arg;
    }
    return QString();
}

// An option's name as typed: -x for one letter, --name otherwise (Qt reports it bare).
QString dashed(const QString& name) {
    // Qt reports names without dashes, but a name that already has them is returned unchanged. 'x'
    // gives -x; 'full' gives --full.
    if (name.startsWith(QLatin1Char('-'))) return name;
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

void print(FILE* stream, const QString& text) {
    // Writes UTF-8 bytes directly and flushes at once, so the text is out before the process
    // returns.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// QCommandLineParser's English message in the program's words; the original goes to the log
// when there is one.
QString parse_error_text(const QString& english) {
    // The patterns match QCommandLineParser's English texts, quoted or not, with or without a
    // final period. "Unknown option 'foo'." captures foo. Anything unmatched gets the generic
    // message.
    static const QRegularExpression unknown(QStringLiteral("^Unknown options?:? '?([^']*)'?\\.?$"));
    static const QRegularExpression missing(QStringLiteral("^Missing value after '([^']*)'\\.?$"));
    static const QRegularExpression unexpected(
        QStringLiteral("^Unexpected value after '([^']*)'\\.?$"));
    // Queued like any other line, so it reaches the log only if start_log runs; a call refused
    // here writes nothing into any data root.
    note(QStringLiteral("Command line not understood: ") + english);
    if (const auto m = unknown.match(english); m.hasMatch())
        return QStringLiteral("Неизвестный параметр: ") + dashed(m.captured(1));
    if (const auto m = missing.match(english); m.hasMatch())
        return QStringLiteral("Не указано значение после ") + dashed(m.captured(1)) +
               QLatin1Char('.');
    if (const auto m = unexpected.match(english); m.hasMatch())
        return QStringLiteral("Параметр ") + dashed(m.captured(1)) +
               QStringLiteral(" не принимает значения.");
    return QStringLiteral("Неверный вызов программы.");
}

int usage_error(const QString& message, const QString& command = QString()) {
    // The hint points to the command's own help when the command is known, otherwise to the
    // general help.
    const QString hint = command.isEmpty()
                             ? QStringLiteral("kronlist --help")
                             : QStringLiteral("kronlist ") + command + QStringLiteral(" --help");
    print(stderr, message + QStringLiteral("\nСправка: ") + hint + QLatin1Char('\n'));
    return EXIT_USAGE;
}

// The data root for this run. A command that changes the data starts it as the window does:
// with the lock held, folders made, an older database adopted, the store's full start-up and
// the day's automatic copy. A reading command opens the database as it is, read-only, and
// makes nothing (see reading_data.h); it holds the lock when it can, so that no restore swaps
// the file under it.
class DataSession {
public:
    explicit DataSession(Access access) : access_(access) {}

    // The data lock alone, for a command that replaces the data without opening the store.
    bool lock() {
        // Repeated calls reuse the held lock.
        if (lock_) return true;
        lock_ = take_data_lock();
        // A freshly taken lock first settles an interrupted restore, which may throw before the
        // command goes on.
        if (lock_) settle_interrupted();
        return bool(lock_);
    }

    Storage& storage() {
        // Made on the first call and kept, so every call within one command shares one store and
        // one lock.
        if (storage_) return *storage_;
        if (access_ != Access::Write) {
            // Reading branch: the lock is tried only when a database file exists. Failing to get
            // it is not an error, and the database is then opened without it.
            if (database_present()) {
                lock_ = take_data_lock();
                if (lock_) settle_interrupted();
            }
            storage_ = open_existing_database();
            return *storage_;
        }
        // why stays NoError when lock() took the lock earlier, and then neither error below
        // applies.
        QLockFile::LockError why = QLockFile::NoError;
        if (!lock_) {
            lock_ = take_data_lock(&why);
            if (lock_) settle_interrupted();
        }
        // LockFailedError means someone else holds the lock, for example an open window or another
        // command on the same data root.
        if (!lock_ && why == QLockFile::LockFailedError)
            throw std::runtime_error(
                QStringLiteral("Кронлист сейчас работает с этой папкой данных (%1): открыто окно "
                               "программы или выполняется другая команда. Закройте программу и "
                               "повторите; данные не изменены.")
                    .arg(QDir::toNativeSeparators(app_paths().DATA_ROOT))
                    .toStdString());
        // Other lock errors are reported as no access when the system says PermissionError, and as
        // a likely full disk otherwise.
        if (!lock_)
            throw std::runtime_error(
                QStringLiteral("Не удалось записать файл блокировки в папку данных (%1): %2 "
                               "Данные не изменены.")
                    .arg(QDir::toNativeSeparators(app_paths().DATA_DIR),
                         why == QLockFile::PermissionError
                             ? QStringLiteral("нет доступа к папке.")
                             : QStringLiteral("вероятно, на диске нет свободного места."))
                    .toStdString());
        // Runs under the lock, before Storage opens DB_PATH, so the folders and any adopted older
        // database are in place first.
        prepare_database_location();
        storage_ = std::make_unique<Storage>(app_paths().DB_PATH, Storage::StartUp::Full);
        // The first run of the day makes the day's automatic copy, window or not; before the
        // command, so a restore or import still finds yesterday's data copied.
        auto_copies::run_if_due(*storage_);
        return *storage_;
    }

private:
    // A restore cut short is finished or undone before anything reads the data.
    static void settle_interrupted() {
        // A failed settlement throws and stops the command before any data is read. A successful
        // one is reported on stderr, so stdout carries only the command's own output.
        if (const auto settled = settle_interrupted_work()) {
            if (!settled->ok) throw std::runtime_error(settled->message.toStdString());
            std::fprintf(stderr, "%s\n", settled->message.toUtf8().constData());
        }
    }

    Access access_;
    // Declared before storage_: members are destroyed in reverse order, which closes the store
    // before this lock is released.
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<Storage> storage_;  // closed before the lock goes
};

// The checks run in this order: parse, unknown command, help, version, missing command, foreign
// options, file count, empty data root. Only then are the paths set and the log started, so a
// refused call writes nothing into any data root.
int run_parsed(const QStringList& arguments) {
    QCommandLineParser parser;
    // Single-dash words such as -help or -from are read as long options, not as bundles of
    // letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(global_options());
    // The command is not known before parsing, so every command's options are registered together.
    // A name shared by several commands is added once, under its first row's description.
    QSet<QString> command_options;
    for (const Command& c : commands())
        for (const QCommandLineOption& o : c.options) {
            if (command_options.contains(o.names().first())) continue;
            command_options.insert(o.names().first());
            parser.addOption(o);
        }
    if (!parser.parse(arguments)) return usage_error(parse_error_text(parser.errorText()));

    const QStringList positional = parser.positionalArguments();
    const Command* command = positional.isEmpty() ? nullptr : find_command(positional.first());
    if (!positional.isEmpty() && !command)
        return usage_error(QStringLiteral("Неизвестная команда: ") + positional.first());
    // Help is answered after the command is looked up, so "kronlist export --help" shows that
    // command's help. An unknown command is refused even with --help.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, help_text(command));
        return EXIT_OK;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, APP_NAME + QLatin1Char(' ') + APP_VERSION + QLatin1Char('\n'));
        return EXIT_OK;
    }
    if (!command) return usage_error(QStringLiteral("Не указана команда."));
    // Options Qt accepted for another command are refused here: "kronlist check --full" fails,
    // because full belongs to backup.
    for (const QString& name : parser.optionNames()) {
        bool allowed = name == DATA_ROOT_OPTION;
        for (const QCommandLineOption& o : command->options)
            allowed = allowed || o.names().contains(name);
        if (!allowed)
            return usage_error(
                QStringLiteral("Параметр --%1 не относится к команде %2.").arg(name, command->name),
                command->name);
    }
    const QStringList files = positional.mid(1);
    // The count must match exactly; a missing or extra file gives a usage error that points to the
    // command's help.
    if (files.size() != command->file_arguments)
        return usage_error(
            command->file_arguments == 0
                ? QStringLiteral("Команда %1 не принимает файлов.").arg(command->name)
            : command->file_arguments == 1
                ? QStringLiteral("Команде %1 нужен один файл.").arg(command->name)
                : QStringLiteral("Команде %1 нужны документ и файл.").arg(command->name),
            command->name);
    // A --data-root of blanks only is refused. When the option is absent, value() is empty and
    // init_paths falls back to the environment.
    if (parser.isSet(DATA_ROOT_OPTION) && parser.value(DATA_ROOT_OPTION).trimmed().isEmpty())
        return usage_error(QStringLiteral("Не указана папка данных."));

    // Paths first, then the log, so the queued lines land in this data root's log file.
    init_paths(parser.value(DATA_ROOT_OPTION));
    start_log();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The session lives on this frame. The Invocation's lambdas capture it by reference and are
    // called only inside command->run.
    DataSession session(command->access);
    Invocation in;
    in.args = files;
    in.parser = &parser;
    in.out = &out;
    in.err = &err;
    // Storage opens only when the command first asks for it, so a command that fails its own
    // checks first never locks, creates or opens data.
    in.storage = [&session]() -> Storage& { return session.storage(); };
    in.lock_data = [&session] { return session.lock(); };
    // Exceptions from the command end here, including DataSession's lock, start-up and settling
    // errors.
    try {
        const int code = command->run(in);
        out.flush();
        err.flush();
        return code;
    } catch (const std::exception& e) {
        // stdout is flushed first, so any partial output appears before the error text.
        out.flush();
        const QString what = QString::fromUtf8(e.what());
        diagnostic_log(QStringLiteral("Command line failed: command=") + command->name +
                       QStringLiteral("; error=") + what);
        // The system's own wording stays in the log; the user reads the program's.
        err << (for_the_user(what)
                    ? what
                    : QStringLiteral("Команда не выполнена из-за внутренней ошибки. Подробности "
                                     "в журнале: ") +
                          QDir::toNativeSeparators(app_paths().LOG_PATH))
            << '\n';
        err.flush();
        return EXIT_FAILED;
    }
}

}  // namespace

bool is_command_line(int argc, char** argv) {
    // A lone program name opens the window.
    if (argc < 2) return false;
    // Qt's own window options keep the window (kronlist -platform offscreen, -style fusion).
    static const QSet<QString> window_options = {QStringLiteral("platform"),
                                                 QStringLiteral("platformpluginpath"),
                                                 QStringLiteral("platformtheme"),
                                                 QStringLiteral("plugin"),
                                                 QStringLiteral("style"),
                                                 QStringLiteral("stylesheet"),
                                                 QStringLiteral("reverse"),
                                                 QStringLiteral("session"),
                                                 QStringLiteral("qwindowgeometry"),
                                                 QStringLiteral("qwindowtitle"),
                                                 QStringLiteral("qwindowicon"),
                                                 QStringLiteral("display"),
                                                 QStringLiteral("geometry"),
                                                 QStringLiteral("widgetcount"),
                                                 QStringLiteral("nograb"),
                                                 QStringLiteral("dograb"),
                                                 QStringLiteral("sync"),
                                                 QStringLiteral("qmljsdebugger")};
    QString first = QString::fromLocal8Bit(argv[1]);
    // A first argument that is not an option is taken as a command name.
    if (!first.startsWith(QLatin1Char('-'))) return true;
    first.remove(0, first.startsWith(QLatin1String("--")) ? 2 : 1);
    // One or two leading dashes and any =value are stripped before the lookup. -style=fusion and
    // --platform keep the window; --help or --data-root give a command run.
    return !window_options.contains(first.section(QLatin1Char('='), 0, 0));
}

int run(int argc, char** argv) {
    // Installed before any application object exists, so Qt's start-up warnings are queued for the
    // log too.
    qInstallMessageHandler(to_the_log);
    // The command is looked up from raw argv because the application type must be chosen before Qt
    // parses anything. An unknown name still gets a QCoreApplication and is refused later by
    // run_parsed.
    const Command* command = find_command(command_name(argc, argv));
    std::unique_ptr<QCoreApplication> app;
    if (command && command->needs_painting) {
        // Pages are laid out and painted without any display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return run_parsed(QCoreApplication::arguments());
}

}  // namespace cli
