/*
 * Builds the content of client papers and moves it between forms. A single table links each kind
 * to its stored key, printed name and file name. The performer block is built from settings, a
 * prefilled Paper from job rows, and a JSON snapshot from a Paper, which paper_from_snapshot reads
 * back. Reading a snapshot is lenient: a missing or wrongly typed field becomes empty text or
 * zero, and only a missing or unknown kind fails. Totals are not stored; they are worked out from
 * the lines each time they are asked for.
 */
#include "documents/papers/paper.h"

#include <QDate>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/values.h"
#include "documents/papers/amount_words.h"
#include "storage/storage.h"

using nlohmann::ordered_json;

namespace {

// One row per kind. key is what the snapshot and the register store, name is the printed title,
// and file_name starts a saved file's name.
struct KindText {
    PaperKind kind;
    const char* key;
    const char* name;
    const char* file_name;  // the short name a saved file starts with
};

const KindText KIND_TEXTS[] = {
    {PaperKind::Estimate, "estimate", "Смета", "Смета"},
    {PaperKind::Act, "act", "Акт выполненных работ", "Акт"},
    {PaperKind::Invoice, "invoice", "Счёт на оплату", "Счёт"},
};

// A kind missing from the table falls back to the first row.
const KindText& kind_text(PaperKind kind) {
    for (const KindText& t : KIND_TEXTS)
        if (t.kind == kind) return t;
    return KIND_TEXTS[0];
}

QString joined_lines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Gives empty text when the key is missing or not a string, so a damaged field does not stop the
// read.
QString text_of(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Gives 0 when the key is missing or not an integer; a fractional value such as 1.5 also gives 0.
long long number_of(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return 0;
    return it->get<long long>();
}

// Falls back to the raw text when the date does not parse, so an odd date is still shown rather
// than lost.
QString date_text(const QString& iso) {
    const QDate d = qdate_from_iso(iso);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : iso;
}

}  // namespace

QString paper_kind_key(PaperKind kind) {
    return QString::fromUtf8(kind_text(kind).key);
}

std::optional<PaperKind> paper_kind_from_key(const QString& key) {
    for (const KindText& t : KIND_TEXTS)
        if (key == QLatin1String(t.key)) return t.kind;
    return std::nullopt;
}

QString paper_kind_name(PaperKind kind) {
    return QString::fromUtf8(kind_text(kind).name);
}

// Requisites are not checked, so requisites alone still count as empty.
bool PerformerDetails::empty() const {
    return company.trimmed().isEmpty() && name.trimmed().isEmpty() &&
           specialization.trimmed().isEmpty() && phone.trimmed().isEmpty() &&
           city.trimmed().isEmpty() && inn.trimmed().isEmpty();
}

PerformerDetails performer_details(const Storage& storage) {
    PerformerDetails d;
    d.company = storage.setting(QStringLiteral("arborist_company")).trimmed();
    d.name = storage.setting(QStringLiteral("arborist_name")).trimmed();
    d.specialization = storage.setting(QStringLiteral("arborist_specialization")).trimmed();
    d.phone = storage.setting(QStringLiteral("arborist_phone")).trimmed();
    d.city = storage.setting(QStringLiteral("arborist_city")).trimmed();
    d.inn = storage.setting(QStringLiteral("arborist_inn")).trimmed();
    d.requisites = storage.setting(QStringLiteral("arborist_requisites")).trimmed();
    return d;
}

// Leading and trailing blanks are ignored. Only the ASCII digits 0–9 are accepted, and the length
// must be exactly 10 or 12.
QString inn_problem(const QString& inn) {
    const QString text = inn.trimmed();
    if (text.isEmpty()) return QString();
    bool digits = true;
    for (QChar c : text) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits && (text.size() == 10 || text.size() == 12)) return QString();
    return QStringLiteral("ИНН должен состоять из 10 цифр (организация) или 12 цифр (ИП, "
                          "самозанятый). Исправьте ИНН или оставьте поле пустым.");
}

// Only the company and the ИНН lines are left out when empty; name, specialization, phone and city
// always take a line.
QString performer_block(const PerformerDetails& d) {
    QStringList lines;
    if (!d.company.isEmpty()) lines << d.company;
    lines << d.name << d.specialization << d.phone << d.city;
    if (!d.inn.isEmpty()) lines << QStringLiteral("ИНН ") + d.inn;
    return joined_lines(lines);
}

long long Paper::total_kopecks() const {
    long long total = 0;
    for (const PaperLine& line : lines) total += line.sum_kopecks();
    return total;
}

// For example, a total of 10 000 kopecks with 15 000 received gives 0, not −5 000.
long long Paper::remainder_kopecks() const {
    return std::max(0LL, total_kopecks() - received_kopecks);
}

long long Paper::due_kopecks() const {
    return kind == PaperKind::Invoice ? remainder_kopecks() : total_kopecks();
}

QString Paper::title() const {
    return QStringLiteral("%1 № %2 от %3").arg(paper_kind_name(kind)).arg(number).arg(
        date_text(date));
}

// Returns 0 for a date that does not parse; issuing refuses a paper with year 0.
int paper_year(const QString& iso_date) {
    const QDate d = qdate_from_iso(iso_date);
    return d.isValid() ? d.year() : 0;
}

// Checks the jobs in order and returns the first problem it meets. A client of 0 means none has
// been seen yet, and later jobs must then match the first job's owner.
QString paper_jobs_problem(const QList<OptRow>& jobs) {
    if (jobs.isEmpty()) return QStringLiteral("Не выбрано ни одной работы.");
    long long client = 0;
    for (const OptRow& job : jobs) {
        if (!job) return QStringLiteral("Работа не найдена.");
        const long long owner = job->integer(QStringLiteral("client_id"));
        if (client != 0 && owner != client)
            return QStringLiteral(
                "Работы разных клиентов нельзя включить в один документ. Выберите работы "
                "одного клиента.");
        client = owner;
    }
    return QString();
}

// found keeps a nullopt for each missing id so that paper_jobs_problem reports it, while jobs
// receives only the rows that exist. The numbers of all missing ids are appended to whatever
// problem was found.
QString read_paper_jobs(const Storage& storage, const QList<long long>& ids, Rows& jobs) {
    QList<OptRow> found;
    QStringList missing;
    for (long long id : ids) {
        found << storage.job(id);
        if (found.last())
            jobs << *found.last();
        else
            missing << QString::number(id);
    }
    const QString problem = paper_jobs_problem(found);
    if (problem.isEmpty() || missing.isEmpty()) return problem;
    return problem + QStringLiteral(" Номер: ") + missing.join(QStringLiteral(", "));
}

// The customer block is taken from the first job only, since the jobs are expected to belong to
// one client. Each job becomes one line with quantity 1.
Paper prefilled_paper(PaperKind kind, const Rows& jobs, const PerformerDetails& performer,
                      const QString& date) {
    Paper paper;
    paper.kind = kind;
    paper.date = date;
    paper.performer = performer_block(performer);
    paper.performer_name = performer.name;
    paper.requisites = performer.requisites;
    if (!jobs.isEmpty()) {
        const Row& first = jobs.first();
        const QString town = first.text(QStringLiteral("town")).trimmed();
        const QString address = first.text(QStringLiteral("address")).trimmed();
        QStringList place;
        if (!town.isEmpty()) place << town;
        if (!address.isEmpty()) place << address;
        QStringList customer{first.text(QStringLiteral("client_name")).trimmed()};
        if (!place.isEmpty()) customer << place.join(QStringLiteral(", "));
        const QString phone = first.text(QStringLiteral("phone")).trimmed();
        if (!phone.isEmpty()) customer << phone;
        paper.customer = joined_lines(customer);
    }
    for (const Row& job : jobs) {
        PaperLine line;
        line.name = job.text(QStringLiteral("work_type")).trimmed();
        const QString details = job.text(QStringLiteral("details")).trimmed();
        if (!details.isEmpty())
            line.name = line.name.isEmpty() ? details : line.name + QStringLiteral(" — ") + details;
        // The exact price_kopecks column is used when it is set; otherwise the whole-rouble
        // "price" is scaled by 100.
        line.price_kopecks = job.is_null(QStringLiteral("price_kopecks"))
                                 ? whole_number(job.value(QStringLiteral("price"))) * 100
                                 : job.integer(QStringLiteral("price_kopecks"));
        paper.received_kopecks += job.is_null(QStringLiteral("paid_kopecks"))
                                      ? whole_number(job.value(QStringLiteral("paid"))) * 100
                                      : job.integer(QStringLiteral("paid_kopecks"));
        paper.lines << line;
    }
    // Payments are added up for every kind but kept only on an invoice, which is the only paper
    // that shows them.
    if (kind != PaperKind::Invoice) paper.received_kopecks = 0;
    return paper;
}

// ordered_json keeps keys in insertion order, so the same paper always gives the same text.
QString paper_snapshot(const Paper& paper) {
    ordered_json lines = ordered_json::array();
    for (const PaperLine& line : paper.lines)
        lines.push_back({{"name", utf8(line.name)},
                         {"quantity", line.quantity},
                         {"unit", utf8(line.unit)},
                         {"price_kopecks", line.price_kopecks}});
    const ordered_json json = {{"kind", utf8(paper_kind_key(paper.kind))},
                               {"number", paper.number},
                               {"date", utf8(paper.date)},
                               {"performer", utf8(paper.performer)},
                               {"performer_name", utf8(paper.performer_name)},
                               {"requisites", utf8(paper.requisites)},
                               {"customer", utf8(paper.customer)},
                               {"lines", lines},
                               {"received_kopecks", paper.received_kopecks}};
    return QString::fromStdString(json.dump());
}

Paper paper_from_snapshot(const QString& text) {
    // With no callback and exceptions off, bad text parses to a discarded value that is not an
    // object, and that leads to the throw below.
    const ordered_json json = ordered_json::parse(text.toStdString(), nullptr, false);
    const std::optional<PaperKind> kind =
        json.is_object() ? paper_kind_from_key(text_of(json, "kind")) : std::nullopt;
    if (!kind) throw std::runtime_error("Сохранённый документ повреждён и не может быть открыт.");
    Paper paper;
    paper.kind = *kind;
    paper.number = static_cast<int>(number_of(json, "number"));
    paper.date = text_of(json, "date");
    paper.performer = text_of(json, "performer");
    paper.performer_name = text_of(json, "performer_name");
    paper.requisites = text_of(json, "requisites");
    paper.customer = text_of(json, "customer");
    paper.received_kopecks = number_of(json, "received_kopecks");
    const auto lines = json.find("lines");
    // Missing lines give a paper with no lines, and any item that is not an object is skipped.
    if (lines != json.end() && lines->is_array())
        for (const ordered_json& item : *lines) {
            if (!item.is_object()) continue;
            PaperLine line;
            line.name = text_of(item, "name");
            line.quantity = number_of(item, "quantity");
            line.unit = text_of(item, "unit");
            line.price_kopecks = number_of(item, "price_kopecks");
            paper.lines << line;
        }
    return paper;
}

QString paper_words_line(const Paper& paper) {
    const long long due = paper.due_kopecks();
    // Both values are substituted in one arg call, so a "%" inside the first value cannot be read
    // as a placeholder for the second.
    return QStringLiteral("Всего на сумму: %1 ₽ (%2)").arg(paper_amount(due), amount_in_words(due));
}

// Every character below 0x20 or in the forbidden set becomes "_". The client part is limited to 80
// characters and trimmed again, because the cut can leave a trailing blank.
QString paper_file_name(const Paper& paper, const QString& client_name, const QString& suffix) {
    QString name = QStringLiteral("%1 № %2 от %3")
                       .arg(QString::fromUtf8(kind_text(paper.kind).file_name))
                       .arg(paper.number)
                       .arg(date_text(paper.date));
    QString client = client_name.simplified();
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (QChar& c : client)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    if (!client.isEmpty()) name += QStringLiteral(" — ") + client.left(80).trimmed();
    return name + QLatin1Char('.') + suffix;
}
