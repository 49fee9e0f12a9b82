// The web edition's JSON file: reading, cleaning of its loose values, the duplicate count shown
// before an import, and the merge into the database in one transaction.
#include "exchange/web_import.h"
#include "exchange/full_backup.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "app/clock.h"
#include "app/values.h"
#include "app/log.h"
#include "storage/portable_model.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "storage/store_util.h"

using nlohmann::json;

namespace {

// Records sit three levels down; nothing real nests deeper than a handful. The limit keeps
// the recursive parts of the JSON library (text form, copies) well inside any thread stack.
constexpr int MAX_DEPTH = 256;

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_number_syntax(const char* p, qsizetype n) {
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
        return i > from;
    };
    if (i < n && p[i] == '-') ++i;
    if (i < n && p[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && p[i] == '.' && (++i, !digits())) return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

// A well-formed JSON number beyond the range of a double (the parser refuses those).
bool overflows_double(const char* p, qsizetype n) {
    if (!json_number_syntax(p, n)) return false;
    const bool has_exponent = std::memchr(p, 'e', n) || std::memchr(p, 'E', n);
    if (!has_exponent && n < 300) return false;  // fewer than 309 digits always fit
    double value = 0;
    const auto [end, ec] = std::from_chars(p, p + n, value, std::chars_format::general);
    if (end != p + n || ec != std::errc::result_out_of_range) return false;
    // Out of range either way: too large, or too small (which reads as 0 and is fine). The
    // power of ten of the first significant digit tells which.
    const qsizetype mantissa_end =
        std::find_if(p, p + n, [](char c) { return c == 'e' || c == 'E'; }) - p;
    const qsizetype start = p[0] == '-' ? 1 : 0;
    const qsizetype point = std::find(p + start, p + mantissa_end, '.') - p;
    long long order = 0;
    const qsizetype first =
        std::find_if(p + start, p + mantissa_end, [](char c) { return c >= '1' && c <= '9'; }) - p;
    if (first == mantissa_end) return false;  // zero
    order = first < point ? point - first - 1 : point - first;
    long long exponent = 0;
    bool negative = false;
    qsizetype i = mantissa_end + 1;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    for (; i < n; ++i)
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (p[i] - '0');
    return order + (negative ? -exponent : exponent) > 0;
}

// Checks the nesting depth (false when deeper than MAX_DEPTH) and puts numbers too large for a
// double in quotes, so such a value reads as its own text (cleaned to 0 as an amount) instead
// of failing the whole file. Malformed text is left for the parser to refuse.
bool guard_json_text(QByteArray& text) {
    const char* p = text.constData();
    const qsizetype n = text.size();
    QByteArray out;
    qsizetype copied = 0;
    int depth = 0;
    bool in_string = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            while (end < n && is_number_char(p[end])) ++end;
            if (overflows_double(p + i, end - i)) {
                out.append(p + copied, i - copied).append('"').append(p + i, end - i).append('"');
                copied = end;
            }
            i = end - 1;
        }
    }
    if (copied > 0) text = out.append(p + copied, n - copied);
    return true;
}
// The largest amount a field holds, in whole roubles; larger figures are bad numbers.
constexpr long long MAX_ROUBLES = MAX_AMOUNT_ROUBLES;

const json& null_json() {
    static const json value;
    return value;
}

// A value where text is expected: its text form, or nothing for null.
using TextForm = std::optional<QString>;

TextForm text_form(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return std::nullopt;
        case json::value_t::string:
            return QString::fromStdString(v.get_ref<const json::string_t&>());
        case json::value_t::boolean:
            return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        case json::value_t::number_integer:
            return QString::number(v.get<json::number_integer_t>());
        case json::value_t::number_unsigned:
            return QString::number(v.get<json::number_unsigned_t>());
        default:
            // Fractions in their shortest exact decimal form; arrays and objects as compact JSON.
            return QString::fromStdString(v.dump());
    }
}

// A stored database value seen the same way.
TextForm text_form(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

// Control characters (a NUL, an escape) would reach the lists and the CSV files as they are;
// tabs and line breaks are the only ones a text may keep.
bool removable_control(QChar c) {
    return c.category() == QChar::Other_Control && c != QLatin1Char('\t') &&
           c != QLatin1Char('\n') && c != QLatin1Char('\r');
}

QString without_controls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), removable_control)) return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!removable_control(c)) kept += c;
    return kept;
}

QString cleaned_text(const TextForm& t) {
    if (!t) return QStringLiteral("");
    const QString s = without_controls(*t).trimmed();
    if (s.size() <= 9) {
        const QString lower = s.toLower();
        if (lower == QLatin1String("none") || lower == QLatin1String("null") ||
            lower == QLatin1String("undefined"))
            return QStringLiteral("");
    }
    return nonnull(s);
}

bool ascii_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A plain decimal number (sign, digits, one point, exponent) cut toward zero, exactly, without
// going through a double; nothing when it is no such number or lies beyond the largest amount.
std::optional<long long> read_roubles(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        negative = s[i++] == QLatin1Char('-');
    QString digits;
    qsizetype integer_digits = 0;
    while (i < n && ascii_digit(s[i])) digits += s[i++];
    integer_digits = digits.size();
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && ascii_digit(s[i])) digits += s[i++];
    }
    if (digits.isEmpty()) return std::nullopt;
    long long exponent = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            exponent_negative = s[i++] == QLatin1Char('-');
        if (i == n || !ascii_digit(s[i])) return std::nullopt;
        while (i < n && ascii_digit(s[i])) {
            // Saturates: any exponent this large already decides the result.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i].unicode() - '0');
            ++i;
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;

    // Position of the decimal point within the significant digits.
    long long point = integer_digits + exponent;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0')) ++first, --point;
    if (first == digits.size() || point <= 0) return 0;
    if (point > 17) return std::nullopt;  // far beyond the limit, and beyond 64 bits
    unsigned long long value = 0;
    for (long long k = 0; k < point; ++k) {
        const qsizetype at = first + k;
        value = value * 10 + (at < digits.size() ? digits[at].unicode() - '0' : 0);
    }
    if (value > static_cast<unsigned long long>(MAX_ROUBLES)) return std::nullopt;
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

std::optional<long long> read_int(const TextForm& t) {
    if (!t) return 0;
    QString compact;
    compact.reserve(t->size());
    for (const QChar c : *t) {
        if (c.isSpace()) continue;
        compact += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    return read_roubles(compact);
}

long long cleaned_int(const TextForm& t) {
    return read_int(t).value_or(0);
}

// A figure given but not read as an amount (not a number, or beyond the largest amount): it is
// stored as 0 and counted.
bool bad_number(const TextForm& t) {
    return !cleaned_text(t).isEmpty() && !read_int(t);
}

// The first count characters (code points, so a surrogate pair is never cut).
QString first_characters(const QString& s, int count, int& taken) {
    qsizetype end = 0;
    taken = 0;
    while (end < s.size() && taken < count) {
        end +=
            (s[end].isHighSurrogate() && end + 1 < s.size() && s[end + 1].isLowSurrogate()) ? 2 : 1;
        ++taken;
    }
    return s.left(end);
}

// "y-m-d", "d.m.y", "y/m/d" or "d/m/y": a four-digit year, month and day with one or two digits.
std::optional<QDate> read_date(QStringView s, QChar separator, bool year_first) {
    const auto parts = s.split(separator);
    if (parts.size() != 3) return std::nullopt;
    int values[3];
    for (int k = 0; k < 3; ++k) {
        const bool year = year_first ? k == 0 : k == 2;
        const QStringView part = parts[k];
        if (year ? part.size() != 4 : part.isEmpty() || part.size() > 2) return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (!ascii_digit(c)) return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        values[k] = value;
    }
    const QDate date = year_first ? QDate(values[0], values[1], values[2])
                                  : QDate(values[2], values[1], values[0]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString cleaned_date(const TextForm& t) {
    const QString s = cleaned_text(t);
    if (s.isEmpty()) return s;
    int taken = 0;
    const QString head = first_characters(s, 10, taken);
    const std::pair<QChar, bool> forms[] = {{QLatin1Char('-'), true},
                                            {QLatin1Char('.'), false},
                                            {QLatin1Char('/'), true},
                                            {QLatin1Char('/'), false}};
    for (const auto& [separator, year_first] : forms)
        if (const auto date = read_date(head, separator, year_first))
            return date->toString(QStringLiteral("yyyy-MM-dd"));
    return taken == 10 ? head : QStringLiteral("");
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

QSet<long long> clients_of(const QHash<QString, long long>& ids) {
    QSet<long long> clients;
    for (const long long id : ids) clients.insert(id);
    return clients;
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

// The cleaned values of a record in rule order; with defaults, empty texts take the fallback.
// bad_numbers, when given, counts the whole-number fields that were cleaned to 0.
template <size_t N>
QVariantList cleaned_values(const json& record, const FieldRule (&rules)[N], bool defaults,
                            long long* bad_numbers = nullptr) {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(N));
    for (const FieldRule& rule : rules) {
        const TextForm t = text_form(field(record, rule.key, rule.alternative));
        if (rule.kind == FieldRule::Whole) {
            if (bad_numbers && bad_number(t)) ++*bad_numbers;
            values << cleaned_int(t);
            continue;
        }
        QString v = rule.kind == FieldRule::Date ? cleaned_date(t) : cleaned_text(t);
        if (defaults && v.isEmpty() && *rule.fallback) v = QString::fromUtf8(rule.fallback);
        values << v;
    }
    return values;
}

QString columns_of(const FieldRule* begin, const FieldRule* end) {
    QStringList names;
    for (const FieldRule* r = begin; r != end; ++r) names << QString::fromLatin1(r->column);
    return names.join(QStringLiteral(", "));
}

QString placeholders(qsizetype n) {
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

QString client_key_of(const QVariantList& values) {
    return client_key(values[0].toString(), values[1].toString(), values[2].toString(),
                      values[3].toString());
}

QString job_key_of(long long client_id, const QVariantList& values) {
    return job_key(client_id, values[J_DATE].toString(), values[J_WORK_TYPE].toString(),
                   values[J_DETAILS].toString(), values[J_PAID].toLongLong());
}

const QString LOAD_FAILED = QStringLiteral(
    "Не удалось загрузить резервную копию. Выбранный файл поврежден или не относится к "
    "приложению «Кронлист».");

}  // namespace

WebJsonError::WebJsonError(const QString& code) : StorageError(LOAD_FAILED), code_(code) {}

QString clean_text(const json& value) {
    return cleaned_text(text_form(value));
}

long long clean_int(const json& value) {
    if (value.is_number_integer()) {
        // Whole numbers need no text round trip; only the kopeck range applies.
        if (value.is_number_unsigned())
            return value.get<json::number_unsigned_t>() <=
                           static_cast<unsigned long long>(MAX_ROUBLES)
                       ? static_cast<long long>(value.get<json::number_unsigned_t>())
                       : 0;
        const long long n = value.get<json::number_integer_t>();
        return n <= MAX_ROUBLES && n >= -MAX_ROUBLES ? n : 0;
    }
    return cleaned_int(text_form(value));
}

QString clean_date(const json& value) {
    return cleaned_date(text_form(value));
}

json load_web_json_backup(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) throw WebJsonError(QStringLiteral("empty"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw WebJsonError(QStringLiteral("bad_json"));
    QByteArray text = file.readAll();
    if (text.isEmpty()) throw WebJsonError(QStringLiteral("empty"));
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    if (!guard_json_text(text)) throw WebJsonError(QStringLiteral("bad_json"));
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

QVariantMap web_json_summary(const Storage& storage, const json& data) {
    long long empty_clients = 0;
    for (const json& c : records(data, "clients")) {
        if (!c.is_object()) continue;
        // The web edition's blank client card.
        if (clean_text(field(c, "name")) == QStringLiteral("Новый клиент") &&
            clean_text(field(c, "phone")).isEmpty() && clean_text(field(c, "address")).isEmpty())
            ++empty_clients;
    }
    return {{QStringLiteral("empty_clients"), empty_clients},
            {QStringLiteral("duplicates"), count_web_duplicates(storage, data)}};
}

long long count_web_duplicates(const Storage& storage, const json& data) {
    const QSqlDatabase& conn = storage.conn;
    const QHash<QString, long long> existing = active_client_keys(conn);
    QHash<QString, long long> ids;  // file identifier -> existing client id
    long long duplicates = 0;
    for (const json& c : records(data, "clients")) {
        if (!c.is_object()) continue;
        const QString id = identifier(c, "id");
        const auto it = existing.constFind(
            client_key(clean_text(field(c, "name")), clean_text(field(c, "phone")),
                       clean_text(field(c, "phone2")), clean_text(field(c, "town"))));
        if (it == existing.constEnd()) {
            // As in the import: a later client with this identifier takes it over, and it is new.
            ids.remove(id);
            continue;
        }
        ++duplicates;
        ids.insert(id, *it);
    }
    if (ids.isEmpty()) return duplicates;

    const QSet<QString> jobs = existing_job_keys(conn, clients_of(ids));
    for (const json& j : records(data, "jobs")) {
        if (!j.is_object()) continue;
        const auto it = ids.constFind(identifier(j, "clientId", "client_id"));
        if (it == ids.constEnd()) continue;
        const QString key = job_key(*it, clean_date(field(j, "date", "job_date")),
                                    clean_text(field(j, "type", "work_type")),
                                    clean_text(field(j, "details")), clean_int(field(j, "paid")));
        if (jobs.contains(key)) ++duplicates;
    }
    return duplicates;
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

    const json& work_types = records(data, "workTypes");
    const json& clients = records(data, "clients");
    const json& jobs = records(data, "jobs");
    const qint64 total =
        std::max<qint64>(1, static_cast<qint64>(work_types.size() + clients.size() + jobs.size()));
    qint64 done = 0;
    // Stopping is honoured until the commit: the rollback leaves no trace of the file.
    auto step = [&] {
        ++done;
        if (progress && done % 500 == 0 &&
            !progress(BACKUP_SHARE + done * (PROGRESS_TOTAL - BACKUP_SHARE) / total,
                      PROGRESS_TOTAL))
            throw OperationCancelled();
    };

    long long added_clients = 0, duplicate = 0, added_jobs = 0, added_types = 0, invalid = 0;
    long long bad_numbers = 0;  // amounts of the added jobs stored as 0
    Transaction tx(conn);

    // Rows are written complete (identifiers, time stamps, kopecks, work-type links), as the
    // ordinary store operations write them.
    const QString now = now_iso();
    QHash<QString, QString> type_uuids;  // name -> uuid
    for (QSqlQuery q = sql_exec(conn, "SELECT name, uuid FROM work_types"); q.next();)
        type_uuids.insert(q.value(0).toString(), q.value(1).toString());
    QSqlQuery add_type = sql_prepare(
        conn, "INSERT INTO work_types (name, uuid, created_at, updated_at) VALUES (?, ?, ?, ?)");
    // Exact, case-sensitive names: "обрезка" beside "Обрезка" is a new work type.
    auto ensure_type = [&](const QString& name) {
        if (type_uuids.contains(name)) return false;
        const QString uuid = portable_model::new_uuid();
        sql_run(add_type, {name, uuid, now, now});
        type_uuids.insert(name, uuid);
        return true;
    };
    for (const json& entry : work_types) {
        const QString name = clean_text(entry.is_object() ? field(entry, "name") : entry);
        if (name.isEmpty())
            ++invalid;
        else if (ensure_type(name))
            ++added_types;
        step();
    }

    QHash<QString, long long> keys = active_client_keys(conn);
    QHash<QString, long long> ids;  // file identifier -> client id in the database
    QSqlQuery add_client =
        sql_prepare(conn, QStringLiteral("INSERT INTO clients (%1, uuid, updated_at) VALUES (%2)")
                              .arg(columns_of(std::begin(CLIENT_RULES), std::end(CLIENT_RULES)),
                                   placeholders(std::size(CLIENT_RULES) + 2)));
    for (const json& c : clients) {
        QVariantList values = cleaned_values(c, CLIENT_RULES, true);
        const QString key = client_key_of(values);
        const QString id = identifier(c, "id");
        const auto existing = keys.constFind(key);
        if (skip_duplicates && existing != keys.constEnd()) {
            ids.insert(id, *existing);
            ++duplicate;
        } else {
            values << portable_model::new_uuid() << now;
            sql_run(add_client, values);
            const long long new_id = add_client.lastInsertId().toLongLong();
            ids.insert(id, new_id);
            keys.insert(key, new_id);
            ++added_clients;
        }
        step();
    }

    QSet<QString> job_keys =
        skip_duplicates ? existing_job_keys(conn, clients_of(ids)) : QSet<QString>();
    QSqlQuery add_job = sql_prepare(
        conn, QStringLiteral("INSERT INTO jobs (client_id, %1, uuid, price_kopecks, paid_kopecks,"
                             " expenses_kopecks, work_type_uuid, updated_at) VALUES (%2)")
                  .arg(columns_of(std::begin(JOB_RULES), std::end(JOB_RULES)),
                       placeholders(std::size(JOB_RULES) + 7)));
    QHash<long long, QString> next_contacts;  // the last job in file order wins
    const QString today = clock_::today().toString(QStringLiteral("yyyy-MM-dd"));
    for (const json& j : jobs) {
        const auto client = ids.constFind(identifier(j, "clientId", "client_id"));
        if (client == ids.constEnd()) {
            ++invalid;
            step();
            continue;
        }
        long long job_bad_numbers = 0;
        QVariantList values = cleaned_values(j, JOB_RULES, true, &job_bad_numbers);
        if (values[J_DATE].toString().isEmpty()) values[J_DATE] = today;
        const QString key = job_key_of(*client, values);
        if (skip_duplicates && job_keys.contains(key)) {
            ++duplicate;
            step();
            continue;
        }
        const QString work_type = values[J_WORK_TYPE].toString();
        if (!work_type.isEmpty()) ensure_type(work_type);
        const QString next_contact = values[J_NEXT_CONTACT].toString();
        values.prepend(*client);
        values << portable_model::new_uuid();
        // clean_int keeps amounts within the range whose kopecks fit.
        for (const int money : {J_PRICE, J_PAID, J_EXPENSES})
            values << values[money + 1].toLongLong() * 100;
        const auto type_uuid = type_uuids.constFind(work_type);
        const bool linked =
            !work_type.isEmpty() && type_uuid != type_uuids.constEnd() && !type_uuid->isEmpty();
        values << (linked ? QVariant(*type_uuid) : sql_null()) << now;
        sql_run(add_job, values);
        if (!next_contact.isEmpty()) next_contacts.insert(*client, next_contact);
        job_keys.insert(key);
        ++added_jobs;
        bad_numbers += job_bad_numbers;
        step();
    }

    const qint64 merge_ms = clock.restart();
    QSqlQuery set_next_contact =
        sql_prepare(conn, "UPDATE clients SET next_contact = ? WHERE id = ?");
    for (auto it = next_contacts.constBegin(); it != next_contacts.constEnd(); ++it)
        sql_run(set_next_contact, {it.value(), it.key()});
    // The legacy expense lines and the reminder rows that the ordinary operations would have
    // written, filled in one pass each.
    portable_model::migrate_in_transaction(conn);
    tx.commit();
    if (progress) progress(PROGRESS_TOTAL, PROGRESS_TOTAL);

    diagnostic_log(QStringLiteral("Web import done: clients=%1; duplicate=%2; jobs=%3; "
                                  "work_types=%4; invalid=%5; read_ms=%6; merge_ms=%7; "
                                  "complete_ms=%8")
                       .arg(added_clients)
                       .arg(duplicate)
                       .arg(added_jobs)
                       .arg(added_types)
                       .arg(invalid)
                       .arg(read_ms)
                       .arg(merge_ms)
                       .arg(clock.elapsed()));
    return {{QStringLiteral("clients"), added_clients},
            {QStringLiteral("duplicate"), duplicate},
            {QStringLiteral("jobs"), added_jobs},
            {QStringLiteral("work_types"), added_types},
            {QStringLiteral("invalid"), invalid},
            {QStringLiteral("bad_numbers"), bad_numbers}};
}
