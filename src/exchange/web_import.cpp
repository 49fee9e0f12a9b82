// The web edition's JSON file: reading, the plan of what an import would add and skip (which
// the duplicate count shown before an import reads too), and the merge of that plan into the
// database in one transaction.
#include "exchange/web_import.h"
#include "exchange/full_backup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

#include "app/clock.h"
#include "app/log.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

using nlohmann::json;
using web_cleaning::cleaned_date;
using web_cleaning::cleaned_int;
using web_cleaning::cleaned_text;
using web_cleaning::text_form;
using web_cleaning::TextForm;

namespace {

const json& null_json() {
    static const json value;
    return value;
}

// The value of a field given under one or two keys: the first key wins whenever present.
const json& field(const json& record, const char* key, const char* alternative = nullptr) {
    auto it = record.find(key);
    if (it != record.end()) return *it;
    if (alternative) {
        it = record.find(alternative);
        if (it != record.end()) return *it;
    }
    return null_json();
}

const json& records(const json& data, const char* key) {
    static const json none = json::array();
    if (!data.is_object()) return none;
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : none;
}

// Keys joined with their lengths, so no text can make two different keys equal.
QString join_key(std::initializer_list<QString> parts) {
    QString key;
    for (const QString& p : parts) {
        key += QString::number(p.size());
        key += QLatin1Char(':');
        key += p;
    }
    return key;
}

QString client_key(const QString& name, const QString& phone, const QString& phone2,
                   const QString& town) {
    return join_key({name.toLower(), phone.toLower(), phone2.toLower(), town.toLower()});
}

QString job_key(long long client_id, const QString& date, const QString& work_type,
                const QString& details, long long paid) {
    return join_key({QString::number(client_id), date, work_type.toLower(), details.toLower(),
                     QString::number(paid)});
}

// A client identifier within the file (a client's id, a job's client reference): its text
// form, compared as text, so 5 and "5" are one identifier. A missing one is the empty text, as
// "" is; a null one matches only another null one.
QString identifier(const json& record, const char* key, const char* alternative = nullptr) {
    const bool present =
        record.contains(key) || (alternative != nullptr && record.contains(alternative));
    if (!present) return QStringLiteral("t");
    const TextForm t = text_form(field(record, key, alternative));
    return t ? QLatin1Char('t') + *t : QStringLiteral("n");
}

// Client key -> id of the active client with that key and the lowest id.
QHash<QString, long long> active_client_keys(const QSqlDatabase& conn) {
    QHash<QString, long long> keys;
    QSqlQuery q = sql_exec(conn,
                           "SELECT id, name, phone, phone2, town FROM clients"
                           " WHERE ifnull(archived_at, '') = '' ORDER BY id");
    while (q.next()) {
        const QString key =
            client_key(cleaned_text(text_form(q.value(1))), cleaned_text(text_form(q.value(2))),
                       cleaned_text(text_form(q.value(3))), cleaned_text(text_form(q.value(4))));
        keys.insert(key, keys.value(key, q.value(0).toLongLong()));
    }
    return keys;
}

// Keys of the stored jobs of the given clients; jobs of other clients can match no file job.
QSet<QString> existing_job_keys(const QSqlDatabase& conn, const QSet<long long>& clients) {
    QSet<QString> keys;
    if (clients.isEmpty()) return keys;
    QSqlQuery q = sql_exec(conn, "SELECT client_id, job_date, work_type, details, paid FROM jobs");
    while (q.next()) {
        const long long client = q.value(0).toLongLong();
        if (!clients.contains(client)) continue;
        keys.insert(job_key(
            client, cleaned_date(text_form(q.value(1))), cleaned_text(text_form(q.value(2))),
            cleaned_text(text_form(q.value(3))), cleaned_int(text_form(q.value(4)))));
    }
    return keys;
}

struct FieldRule {
    const char* column;
    const char* key;
    const char* alternative;
    enum Kind { Text, Date, Whole } kind;
    const char* fallback;  // for an empty cleaned value
};

// The twelve imported client columns, name first; phone, phone2 and town follow for the key.
const FieldRule CLIENT_RULES[] = {
    {"name", "name", nullptr, FieldRule::Text, "Без имени"},
    {"phone", "phone", nullptr, FieldRule::Text, ""},
    {"phone2", "phone2", nullptr, FieldRule::Text, ""},
    {"town", "town", nullptr, FieldRule::Text, ""},
    {"address", "address", nullptr, FieldRule::Text, ""},
    {"contact_method", "contactMethod", "contact_method", FieldRule::Text, "Звонок"},
    {"next_contact", "nextContact", "next_contact", FieldRule::Date, ""},
    {"note", "note", nullptr, FieldRule::Text, ""},
    {"trees", "trees", nullptr, FieldRule::Text, ""},
    {"tree_count", "treeCount", "tree_count", FieldRule::Text, ""},
    {"height", "height", nullptr, FieldRule::Text, ""},
    {"site_access", "siteAccess", "site_access", FieldRule::Text, ""},
};

// The job columns after client_id. The date's fallback is today, filled in where it is used.
const FieldRule JOB_RULES[] = {
    {"job_date", "date", "job_date", FieldRule::Date, ""},
    {"status", "status", nullptr, FieldRule::Text, "Запланировано"},
    {"season", "season", nullptr, FieldRule::Text, "Лето"},
    {"work_type", "type", "work_type", FieldRule::Text, ""},
    {"repeat_rule", "repeat", "repeat_rule", FieldRule::Text, "Однократно"},
    {"details", "details", nullptr, FieldRule::Text, ""},
    {"price", "price", nullptr, FieldRule::Whole, ""},
    {"paid", "paid", nullptr, FieldRule::Whole, ""},
    {"expenses", "expenses", nullptr, FieldRule::Whole, ""},
    {"payment_method", "payment", "payment_method", FieldRule::Text, "Наличные"},
    {"next_contact", "nextContact", "next_contact", FieldRule::Date, ""},
    {"comment", "comment", nullptr, FieldRule::Text, ""},
};
enum JobColumn {
    J_DATE = 0,
    J_WORK_TYPE = 3,
    J_DETAILS = 5,
    J_PRICE = 6,
    J_PAID = 7,
    J_EXPENSES = 8,
    J_NEXT_CONTACT = 10
};

// A field's cleaned value; with defaults, an empty text takes the fallback.
QVariant cleaned_value(const json& record, const FieldRule& rule, bool defaults) {
    const json& value = field(record, rule.key, rule.alternative);
    if (rule.kind == FieldRule::Whole) return clean_int(value);
    const TextForm t = text_form(value);
    QString v = rule.kind == FieldRule::Date ? cleaned_date(t) : cleaned_text(t);
    if (defaults && v.isEmpty() && *rule.fallback) v = QString::fromUtf8(rule.fallback);
    return v;
}

// Cleans the fields of a record not cleaned yet (those still invalid in values), in rule
// order. bad_numbers, when given, counts the whole-number fields that were cleaned to 0.
template <size_t N>
void clean_rest(QVariantList& values, const json& record, const FieldRule (&rules)[N],
                long long* bad_numbers = nullptr) {
    values.resize(static_cast<qsizetype>(N));
    for (size_t i = 0; i < N; ++i) {
        const FieldRule& rule = rules[i];
        QVariant& value = values[static_cast<qsizetype>(i)];
        if (rule.kind == FieldRule::Whole && bad_numbers &&
            web_cleaning::bad_number(text_form(field(record, rule.key, rule.alternative))))
            ++*bad_numbers;
        if (!value.isValid()) value = cleaned_value(record, rule, true);
    }
}

QString columns_of(const FieldRule* begin, const FieldRule* end) {
    QStringList names;
    for (const FieldRule* r = begin; r != end; ++r) names << QString::fromLatin1(r->column);
    return names.join(QStringLiteral(", "));
}

QString placeholders(qsizetype n) {
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

const QString LOAD_FAILED = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");

// Writes a plan made within the open transaction: the new work types, then the added clients
// and jobs as complete rows (identifiers, time stamps, kopecks, work-type links), as the
// ordinary store operations write them. step() runs once per record of the file. Returns the
// bad numbers of the added jobs.
long long apply_web_import(QSqlDatabase& conn, const WebImportPlan& plan,
                           const std::function<void()>& step) {
    const QString now = now_iso();
    QHash<QString, QString> type_uuids = plan.work_type_uuids;  // name -> uuid
    QSqlQuery add_type = sql_prepare(
        conn, "INSERT INTO work_types (name, uuid, created_at, updated_at) VALUES (?, ?, ?, ?)");
    for (const QString& name : plan.new_work_types) {
        const QString uuid = portable_model::new_uuid();
        sql_run(add_type, {name, uuid, now, now});
        type_uuids.insert(name, uuid);
    }
    for (long long i = 0; i < plan.work_type_entries; ++i) step();

    std::vector<long long> added_ids(plan.clients.size(), 0);
    QSqlQuery add_client =
        sql_prepare(conn, QStringLiteral("INSERT INTO clients (%1, uuid, updated_at) VALUES (%2)")
                              .arg(columns_of(std::begin(CLIENT_RULES), std::end(CLIENT_RULES)),
                                   placeholders(std::size(CLIENT_RULES) + 2)));
    for (std::size_t i = 0; i < plan.clients.size(); ++i) {
        const WebImportPlan::Client& client = plan.clients[i];
        if (client.added) {
            QVariantList values = {client.name, client.phone, client.phone2, client.town};
            clean_rest(values, *client.record, CLIENT_RULES);
            values << portable_model::new_uuid() << now;
            sql_run(add_client, values);
            added_ids[i] = add_client.lastInsertId().toLongLong();
        }
        step();
    }
    const auto client_id = [&](long long target) {
        return target > 0 ? target : added_ids[static_cast<std::size_t>(-target - 1)];
    };

    QSqlQuery add_job = sql_prepare(
        conn, QStringLiteral("INSERT INTO jobs (client_id, %1, uuid, price_kopecks, paid_kopecks,"
                             " expenses_kopecks, work_type_uuid, updated_at) VALUES (%2)")
                  .arg(columns_of(std::begin(JOB_RULES), std::end(JOB_RULES)),
                       placeholders(std::size(JOB_RULES) + 7)));
    QHash<long long, QString> next_contacts;  // the last job in file order wins
    long long bad_numbers = 0;                // amounts of the added jobs stored as 0
    for (const WebImportPlan::Job& job : plan.jobs) {
        if (job.fate == WebImportPlan::Job::ADD) {
            QVariantList values = job.values;
            clean_rest(values, *job.record, JOB_RULES, &bad_numbers);
            const long long client = client_id(job.target);
            const QString work_type = values[J_WORK_TYPE].toString();
            const QString next_contact = values[J_NEXT_CONTACT].toString();
            values.prepend(client);
            values << portable_model::new_uuid();
            // clean_int keeps amounts within the range whose kopecks fit.
            for (const int money : {J_PRICE, J_PAID, J_EXPENSES})
                values << values[money + 1].toLongLong() * 100;
            const auto type_uuid = type_uuids.constFind(work_type);
            const bool linked =
                !work_type.isEmpty() && type_uuid != type_uuids.constEnd() && !type_uuid->isEmpty();
            values << (linked ? QVariant(*type_uuid) : sql_null()) << now;
            sql_run(add_job, values);
            if (!next_contact.isEmpty()) next_contacts.insert(client, next_contact);
        }
        step();
    }

    QSqlQuery set_next_contact =
        sql_prepare(conn, "UPDATE clients SET next_contact = ? WHERE id = ?");
    for (auto it = next_contacts.constBegin(); it != next_contacts.constEnd(); ++it)
        sql_run(set_next_contact, {it.value(), it.key()});
    // The legacy expense lines and the reminder rows that the ordinary operations would have
    // written, filled in one pass each.
    portable_model::migrate_in_transaction(conn);
    return bad_numbers;
}

}  // namespace

WebJsonError::WebJsonError(const QString& code) : StorageError(LOAD_FAILED), code_(code) {}

json load_web_json_backup(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) throw WebJsonError(QStringLiteral("empty"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw WebJsonError(QStringLiteral("bad_json"));
    QByteArray text = file.readAll();
    if (text.isEmpty()) throw WebJsonError(QStringLiteral("empty"));
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    if (!web_cleaning::guard_json_text(text)) throw WebJsonError(QStringLiteral("bad_json"));
    // The parser itself checks that every string is valid UTF-8.
    json data = json::parse(text.constData(), text.constData() + text.size(), nullptr,
                            /*allow_exceptions=*/false);
    if (data.is_discarded() || !data.is_object()) throw WebJsonError(QStringLiteral("bad_json"));
    for (const char* key : {"clients", "jobs", "workTypes"}) {
        const auto it = data.find(key);
        if (it == data.end() || !it->is_array()) throw WebJsonError(QStringLiteral("bad_json"));
    }
    for (const json& c : data["clients"])
        if (!c.is_object()) throw WebJsonError(QStringLiteral("bad_clients"));
    for (const json& j : data["jobs"])
        if (!j.is_object()) throw WebJsonError(QStringLiteral("bad_jobs"));
    return data;
}

long long WebImportPlan::stored_records() const {
    const auto stored = [](const auto& record) { return record.stored; };
    return std::count_if(clients.begin(), clients.end(), stored) +
           std::count_if(jobs.begin(), jobs.end(), stored);
}

QVariantMap WebImportPlan::counts() const {
    long long added_clients = 0, duplicate = 0, added_jobs = 0, invalid = empty_work_types;
    for (const Client& c : clients) ++(c.added ? added_clients : duplicate);
    for (const Job& j : jobs)
        ++(j.fate == Job::ADD ? added_jobs : j.fate == Job::DUPLICATE ? duplicate : invalid);
    return {{QStringLiteral("clients"), added_clients},
            {QStringLiteral("duplicate"), duplicate},
            {QStringLiteral("jobs"), added_jobs},
            {QStringLiteral("work_types"), listed_types_added},
            {QStringLiteral("invalid"), invalid}};
}

WebImportPlan plan_web_import(const Storage& storage, const json& data, bool skip_duplicates,
                              bool whole) {
    const QSqlDatabase& conn = storage.conn;
    WebImportPlan plan;

    // Exact, case-sensitive names: "обрезка" beside "Обрезка" is a new work type. A count of
    // what is stored needs none of them.
    if (whole) {
        for (QSqlQuery q = sql_exec(conn, "SELECT name, uuid FROM work_types"); q.next();)
            plan.work_type_uuids.insert(q.value(0).toString(), q.value(1).toString());
    }
    QSet<QString> new_types;
    const auto is_new_type = [&](const QString& name) {
        if (plan.work_type_uuids.contains(name) || new_types.contains(name)) return false;
        new_types.insert(name);
        plan.new_work_types << name;
        return true;
    };
    static const json no_work_types = json::array();
    const json& work_types = whole ? records(data, "workTypes") : no_work_types;
    plan.work_type_entries = static_cast<long long>(work_types.size());
    for (const json& entry : work_types) {
        const QString name = clean_text(entry.is_object() ? field(entry, "name") : entry);
        if (name.isEmpty())
            ++plan.empty_work_types;
        else if (is_new_type(name))
            ++plan.listed_types_added;
    }

    // Clients are keyed with their defaults, so a nameless one is "Без имени"; a stored one
    // is recognised by the fields as given.
    const QHash<QString, long long> stored_keys = active_client_keys(conn);
    QHash<QString, long long> keys = stored_keys;  // with the clients this file adds
    QHash<QString, long long> targets;             // file identifier -> client target
    QHash<QString, long long> stored_ids;          // file identifier -> stored client id
    const json& clients = records(data, "clients");
    plan.clients.reserve(clients.size());
    for (const json& c : clients) {
        WebImportPlan::Client client;
        client.record = &c;
        const QString name = clean_text(field(c, "name"));
        const QString phone = cleaned_value(c, CLIENT_RULES[1], true).toString(),
                      phone2 = cleaned_value(c, CLIENT_RULES[2], true).toString(),
                      town = cleaned_value(c, CLIENT_RULES[3], true).toString();
        const QString named = name.isEmpty() ? QString::fromUtf8(CLIENT_RULES[0].fallback) : name;
        const QString key = client_key(named, phone, phone2, town);
        const QString id = identifier(c, "id");
        if (c.is_object()) {
            const auto stored =
                stored_keys.constFind(name.isEmpty() ? client_key(name, phone, phone2, town) : key);
            client.stored = stored != stored_keys.constEnd();
            // A later client with this identifier takes it over, stored or not.
            if (client.stored)
                stored_ids.insert(id, *stored);
            else
                stored_ids.remove(id);
        }
        if (whole) {
            const auto existing = keys.constFind(key);
            client.added = !skip_duplicates || existing == keys.constEnd();
            client.target =
                client.added ? -static_cast<long long>(plan.clients.size()) - 1 : *existing;
            // A later file client with the same key is this one's duplicate.
            if (client.added) keys.insert(key, client.target);
            targets.insert(id, client.target);
        }
        client.name = named;
        client.phone = phone;
        client.phone2 = phone2;
        client.town = town;
        plan.clients.push_back(std::move(client));
    }

    QSet<long long> known_clients;
    for (const long long target : std::as_const(targets))
        if (target > 0) known_clients.insert(target);
    for (const long long id : std::as_const(stored_ids)) known_clients.insert(id);
    const QSet<QString> stored_jobs = existing_job_keys(conn, known_clients);
    QSet<QString> added_jobs;  // keys of the jobs this file adds
    const QString today = clock_::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Without a stored client no job of the file can be a stored one.
    static const json no_jobs = json::array();
    const json& jobs = whole || !stored_ids.isEmpty() ? records(data, "jobs") : no_jobs;
    if (whole) plan.jobs.reserve(jobs.size());
    for (const json& j : jobs) {
        const QString reference = identifier(j, "clientId", "client_id");
        const auto stored_client =
            j.is_object() ? stored_ids.constFind(reference) : stored_ids.constEnd();
        if (!whole && stored_client == stored_ids.constEnd()) continue;
        WebImportPlan::Job job;
        job.record = &j;
        const auto target = whole ? targets.constFind(reference) : targets.constEnd();
        if (whole && target == targets.constEnd()) {
            job.fate = WebImportPlan::Job::NO_CLIENT;
            plan.jobs.push_back(std::move(job));
            continue;
        }
        const QString date = cleaned_value(j, JOB_RULES[J_DATE], true).toString(),
                      work_type = cleaned_value(j, JOB_RULES[J_WORK_TYPE], true).toString(),
                      details = cleaned_value(j, JOB_RULES[J_DETAILS], true).toString();
        const long long paid = clean_int(field(j, "paid"));
        // The stored job as the file gives it: a missing date is no day of the import.
        if (stored_client != stored_ids.constEnd())
            job.stored =
                stored_jobs.contains(job_key(*stored_client, date, work_type, details, paid));
        if (whole) {
            job.target = *target;
            job.values = QVariantList(std::size(JOB_RULES));
            job.values[J_DATE] = date.isEmpty() ? today : date;
            job.values[J_WORK_TYPE] = work_type;
            job.values[J_DETAILS] = details;
            job.values[J_PAID] = paid;
            const QString key =
                job_key(job.target, job.values[J_DATE].toString(), work_type, details, paid);
            if (skip_duplicates && (stored_jobs.contains(key) || added_jobs.contains(key))) {
                job.fate = WebImportPlan::Job::DUPLICATE;
            } else {
                if (skip_duplicates) added_jobs.insert(key);
                if (!work_type.isEmpty()) is_new_type(work_type);
            }
        }
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

QVariantMap web_json_summary(const Storage& storage, const json& data) {
    const WebImportPlan plan = plan_web_import(storage, data, true, false);
    long long empty_clients = 0;
    for (const WebImportPlan::Client& c : plan.clients) {
        // The web edition's blank client card.
        if (c.record->is_object() && c.name == QStringLiteral("Новый клиент") &&
            c.phone.isEmpty() && clean_text(field(*c.record, "address")).isEmpty())
            ++empty_clients;
    }
    return {{QStringLiteral("empty_clients"), empty_clients},
            {QStringLiteral("duplicates"), plan.stored_records()}};
}

long long count_web_duplicates(const Storage& storage, const json& data) {
    return plan_web_import(storage, data, true, false).stored_records();
}

QVariantMap import_web_json_backup(Storage& storage, const QString& path, bool skip_duplicates,
                                   const Progress& progress) {
    QSqlDatabase& conn = storage.conn;
    QElapsedTimer clock;
    clock.start();
    const json data = load_web_json_backup(path);
    const qint64 read_ms = clock.restart();
    diagnostic_log(QStringLiteral("Web import start: path=") + path +
                   QStringLiteral("; skip_duplicates=") +
                   (skip_duplicates ? QStringLiteral("1") : QStringLiteral("0")));

    // One progress over both parts: the backup's bytes fill the first share, records the rest.
    constexpr qint64 PROGRESS_TOTAL = 1000;
    constexpr qint64 BACKUP_SHARE = 400;
    const Progress backup_progress = progress_part(progress, BACKUP_SHARE, PROGRESS_TOTAL);
    const QString archive = backup(storage, backup_progress);
    diagnostic_log(
        QStringLiteral("Web import backup: path=%1; ms=%2").arg(archive).arg(clock.restart()));

    const qint64 total = std::max<qint64>(
        1, static_cast<qint64>(records(data, "workTypes").size() + records(data, "clients").size() +
                               records(data, "jobs").size()));
    qint64 done = 0;
    // Stopping is honoured until the commit: the rollback leaves no trace of the file.
    const auto step = [&] {
        ++done;
        if (progress && done % 500 == 0 &&
            !progress(BACKUP_SHARE + done * (PROGRESS_TOTAL - BACKUP_SHARE) / total,
                      PROGRESS_TOTAL))
            throw OperationCancelled();
    };

    Transaction tx(conn);
    const WebImportPlan plan = plan_web_import(storage, data, skip_duplicates);
    const long long bad_numbers = apply_web_import(conn, plan, step);
    const qint64 merge_ms = clock.restart();
    tx.commit();
    if (progress) progress(PROGRESS_TOTAL, PROGRESS_TOTAL);

    QVariantMap result = plan.counts();
    result.insert(QStringLiteral("bad_numbers"), bad_numbers);
    diagnostic_log(QStringLiteral("Web import done: clients=%1; duplicate=%2; jobs=%3; "
                                  "work_types=%4; invalid=%5; read_ms=%6; merge_ms=%7; "
                                  "complete_ms=%8")
                       .arg(result.value(QStringLiteral("clients")).toLongLong())
                       .arg(result.value(QStringLiteral("duplicate")).toLongLong())
                       .arg(result.value(QStringLiteral("jobs")).toLongLong())
                       .arg(result.value(QStringLiteral("work_types")).toLongLong())
                       .arg(result.value(QStringLiteral("invalid")).toLongLong())
                       .arg(read_ms)
                       .arg(merge_ms)
                       .arg(clock.elapsed()));
    return result;
}
