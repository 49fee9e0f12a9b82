/*
 * Reads a phone's contacts file or a spreadsheet into contacts, marks the ones that are already
 * clients, and inserts the chosen ones. read_contacts_file checks the file first: it must exist,
 * be non-empty and be under the size limit, and it must not hold zero bytes unless it opens with a
 * UTF-16 byte-order mark. It then hands the bytes to the vCard or CSV reader. plan_contacts
 * compares phone keys and folded names against every client row and against earlier contacts of
 * the same file. add_contacts takes a full backup and only then inserts everything in one
 * transaction, with both steps sharing one progress scale.
 */
#include "exchange/contacts_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include "app/clock.h"
#include "app/log.h"
#include "app/search_fold.h"
#include "app/values.h"
#include "exchange/contacts_vcard.h"
#include "exchange/full_backup.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"

namespace {

// The absolute path with the platform's separators, used in the user's messages.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The keys come in the order phone, then phone2, and a phone whose key is empty is left out. So an
// empty list means the contact has no usable phone, and the name rule applies instead.
QStringList phone_keys(const QString& phone, const QString& phone2) {
    QStringList keys;
    for (const QString& p : {phone, phone2})
        if (const QString key = phone_key(p); !key.isEmpty()) keys << key;
    return keys;
}

}  // namespace

// fresh() relies on this count, so the duplicate flags must stay parallel to contacts, one flag
// per contact.
long long ContactsPlan::duplicates() const {
    return std::count(duplicate.begin(), duplicate.end(), true);
}

std::optional<ContactsKind> contacts_kind(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf")) return ContactsKind::VCard;
    if (suffix == QLatin1String("csv")) return ContactsKind::Csv;
    return std::nullopt;
}

ContactsSource read_contacts_file(const QString& path, ContactsKind kind) {
    const QFileInfo info(path);
    if (!info.isFile()) throw ContactsError(QStringLiteral("Файл не найден: ") + shown(path));
    if (info.size() == 0) throw ContactsError(QStringLiteral("Файл пуст: ") + shown(path));
    if (info.size() > MAX_CONTACTS_FILE_BYTES)
        throw ContactsError(
            QStringLiteral("Файл слишком большой (%1 МБ): программа читает файлы контактов и "
                           "таблицы до %2 МБ. Сохраните контакты без фотографий или частями.")
                .arg(info.size() / (1024 * 1024))
                .arg(MAX_CONTACTS_FILE_BYTES / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ContactsError(QStringLiteral("Не удалось открыть файл: ") + shown(path) +
                            QStringLiteral("\n") + file.errorString());
    const QByteArray bytes = file.readAll();
    // UTF-16 text holds zero bytes for every ASCII letter, so a file opening with either UTF-16
    // byte-order mark is exempt from the binary test. Any other file with a zero byte is refused.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0'))
        throw ContactsError(QStringLiteral("Это не файл контактов и не таблица: в файле двоичные "
                                           "данные. Выберите файл .vcf из телефона или таблицу, "
                                           "сохранённую как CSV."));
    ContactsSource source;
    source.kind = kind;
    if (kind == ContactsKind::VCard) {
        if (!looks_like_vcard(bytes))
            throw ContactsError(QStringLiteral("Это не файл контактов vCard: он должен "
                                               "начинаться строкой BEGIN:VCARD."));
        source.read = read_vcard(bytes);
    } else {
        source.table = read_csv(bytes);
        // The column guesses are made from the titles, so a table without any is refused here,
        // before guessing.
        if (source.table.titles.isEmpty())
            throw ContactsError(QStringLiteral("В таблице нет ни одной строки."));
        source.targets = guess_targets(source.table.titles);
        source.read = contacts_from_table(source.table, source.targets);
    }
    return source;
}

ContactsPlan plan_contacts(const Storage& storage, ContactsRead read) {
    QSet<QString> phones;
    QSet<QString> names_without_phone;
    // The query has no filter, so archived clients count too. A client without a usable phone
    // contributes only its trimmed, folded name.
    QSqlQuery q = sql_exec(storage.conn, QStringLiteral("SELECT name, phone, phone2 FROM clients"));
    while (q.next()) {
        const QStringList keys = phone_keys(q.value(1).toString(), q.value(2).toString());
        for (const QString& key : keys) phones.insert(key);
        if (keys.isEmpty()) names_without_phone.insert(fold_for_search(q.value(0).toString().trimmed()));
    }
    ContactsPlan plan;
    plan.skipped = read.skipped;
    plan.duplicate.reserve(read.contacts.size());
    for (const Contact& c : read.contacts) {
        const QStringList keys = phone_keys(c.phone, c.phone2);
        const QString name = fold_for_search(c.name);
        bool repeat = false;
        // Any known key makes a repeat. The name is compared only when the contact has no phone
        // key, and an empty name is never a repeat. Example: two phoneless contacts named "Анна"
        // with no such client: the first is fresh and records the name, and the second is marked a
        // repeat.
        for (const QString& key : keys) repeat = repeat || phones.contains(key);
        if (keys.isEmpty()) repeat = !name.isEmpty() && names_without_phone.contains(name);
        plan.duplicate.push_back(repeat);
        // A later copy of the same contact in the file is a repeat of this one.
        if (!repeat) {
            // Only a fresh contact records its keys, so the second phone of a repeat is not
            // recorded.
            for (const QString& key : keys) phones.insert(key);
            if (keys.isEmpty()) names_without_phone.insert(name);
        }
    }
    // read is taken by value, so the contacts are moved, not copied, and keep the same order as
    // the duplicate flags.
    plan.contacts = std::move(read.contacts);
    return plan;
}

long long add_contacts(Storage& storage, const std::vector<Contact>& contacts,
                       const Progress& progress) {
    QElapsedTimer clock;
    clock.start();
    diagnostic_log(QStringLiteral("Contacts import start: contacts=%1").arg(contacts.size()));
    // One progress over both parts: the backup's bytes fill the first share, clients the rest.
    constexpr qint64 TOTAL = 1000;
    constexpr qint64 BACKUP_SHARE = 400;
    const Progress backup_progress = progress_part(progress, BACKUP_SHARE, TOTAL);
    QString archive;
    try {
        // Cancellation passes through unchanged so the caller can tell stopping from failing. Any
        // other backup failure stops before any row is written.
        archive = backup(storage, backup_progress);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& e) {
        throw StorageError(QStringLiteral("Клиенты не добавлены: не удалось сделать резервную "
                                          "копию перед добавлением.\n\n") +
                           QString::fromUtf8(e.what()));
    }
    // restart() returns the backup's time and starts timing the inserts, which are logged
    // separately.
    const qint64 backup_ms = clock.restart();
    try {
        // Anything thrown before commit(), cancellation included, leaves tx uncommitted.
        Transaction tx(storage.conn);
        // The placeholders number CLIENT_FIELDS plus two (uuid, updated_at), so each bound list
        // must have exactly that many values, in that order.
        QSqlQuery insert = sql_prepare(
            storage.conn,
            QStringLiteral("INSERT INTO clients (%1, uuid, updated_at) VALUES (%2)")
                .arg(CLIENT_FIELDS.join(QStringLiteral(", ")),
                     QStringList(CLIENT_FIELDS.size() + 2, QStringLiteral("?"))
                         .join(QStringLiteral(", "))));
        // All rows added in one call share one timestamp.
        const QString now = now_iso();
        const QString none = QStringLiteral("");
        const qint64 total = std::max<qint64>(1, qsizetype(contacts.size()));
        qint64 done = 0;
        for (const Contact& c : contacts) {
            // In the order of CLIENT_FIELDS; the fields a contact does not carry stay empty.
            sql_run(insert, {c.name, c.phone, c.phone2, c.town, c.address, none,
                             c.contact_details, none, c.note, c.trees, none, none, none,
                             portable_model::new_uuid(), now});
            ++done;
            // Progress is reported every 200 rows. Example: with 1000 contacts, row 200 reports
            // 400 + 200·600/1000 = 520 of 1000. A false return throws inside the transaction, so
            // nothing is committed.
            if (progress && done % 200 == 0 &&
                !progress(BACKUP_SHARE + done * (TOTAL - BACKUP_SHARE) / total, TOTAL))
                throw OperationCancelled();
        }
        tx.commit();
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& e) {
        diagnostic_log(QStringLiteral("Contacts import failed: error=") +
                       QString::fromUtf8(e.what()));
        throw StorageError(QStringLiteral("Клиенты не добавлены, данные не изменены.\n\n") +
                           QString::fromUtf8(e.what()));
    }
    // The loop reports only every 200th row, so the bar is filled here once the commit has
    // succeeded.
    if (progress) progress(TOTAL, TOTAL);
    diagnostic_log(QStringLiteral("Contacts import done: added=%1; backup=%2; backup_ms=%3; "
                                  "insert_ms=%4")
                       .arg(contacts.size())
                       .arg(archive)
                       .arg(backup_ms)
                       .arg(clock.elapsed()));
    // Every contact given is inserted, so the count is the list's size.
    return qsizetype(contacts.size());
}
