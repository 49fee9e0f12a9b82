// Clients in from a phone's contacts or a spreadsheet, and out to the phone.
#include <QDir>
#include <QFileInfo>

#include "app/paths.h"
#include "cli/commands.h"
#include "exchange/contacts_export.h"
#include "exchange/contacts_import.h"
#include "storage/storage.h"

namespace cli {
namespace {

// Makes the path absolute and uses the platform's separators, so the printed location can be
// opened whatever relative path was given.
QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Writes the message to the error stream and returns EXIT_FAILED, so the command exits with 1.
int failed(Invocation& in, const QString& message) {
    *in.err << message << '\n';
    return EXIT_FAILED;
}

}  // namespace

int import_clients_command(Invocation& in) {
    const QString path = in.args.first();
    // The file kind comes from the path alone, before anything is read; a path of neither kind is
    // a usage error with exit code 2.
    const std::optional<ContactsKind> kind = contacts_kind(path);
    if (!kind) {
        *in.err << "Клиентов можно загрузить из файла контактов .vcf или таблицы .csv.\n"
                   "Справка: kronlist import-clients --help\n";
        return EXIT_USAGE;
    }
    const bool dry_run = in.is_set(QStringLiteral("dry-run"));
    ContactsSource source;
    try {
        source = read_contacts_file(path, *kind);
    } catch (const ContactsError& e) {
        return failed(in, e.message());
    }
    // Only a spreadsheet is checked for missing columns, and this happens before the store is
    // opened, so a bad file never touches the data.
    if (*kind == ContactsKind::Csv) {
        const QString missing = missing_columns_message(source.targets);
        if (!missing.isEmpty()) return failed(in, missing);
    }
    // The store is opened only after every check on the file has passed.
    Storage& storage = in.storage();
    const ContactsPlan plan = plan_contacts(storage, std::move(source.read));
    std::vector<Contact> fresh;
    fresh.reserve(plan.contacts.size());
    // plan.duplicate runs in parallel with plan.contacts, index for index; only entries not marked
    // as duplicates are kept.
    for (size_t i = 0; i < plan.contacts.size(); ++i)
        if (!plan.duplicate[i]) fresh.push_back(plan.contacts[i]);
    // In a dry run this count is what gets reported. For example, 5 contacts with 2 duplicates
    // print 3, and nothing is written.
    long long added = qsizetype(fresh.size());
    if (!dry_run && !fresh.empty()) {
        try {
            // In a real run the count reported is the one add_contacts returns; with nothing
            // fresh, the write is skipped and 0 is printed.
            added = add_contacts(storage, fresh);
        } catch (const StorageError& e) {
            return failed(in, e.message());
        }
    }
    *in.out << (dry_run ? "Будет добавлено клиентов: " : "Добавлено клиентов: ") << added
            << ", повторов пропущено: " << plan.duplicates()
            << ", без имени и телефона: " << plan.skipped << ".\n";
    return EXIT_OK;
}

int export_contacts_command(Invocation& in) {
    const QString path = in.args.first();
    // A reading command: without a database there is nothing to export, and none is made.
    if (!QFileInfo(app_paths().DB_PATH).isFile())
        return failed(in, QStringLiteral("В папке %1 нет базы данных Кронлиста.")
                              .arg(QDir::toNativeSeparators(app_paths().DATA_ROOT)));
    Storage& storage = in.storage();
    long long clients = 0;
    try {
        // The archived option is passed through as a flag, and the result is the number of clients
        // written to the file.
        clients = export_contacts_vcard(storage, path, in.is_set(QStringLiteral("archived")));
    } catch (const StorageError& e) {
        return failed(in, e.message());
    }
    *in.out << "Контакты для телефона сохранены. Клиентов: " << clients << ".\nФайл: "
            << native(path) << '\n';
    return EXIT_OK;
}

}  // namespace cli
