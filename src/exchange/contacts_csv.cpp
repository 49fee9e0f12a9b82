/*
 * Turns a spreadsheet's CSV bytes into contacts in four steps that a caller chains: read_csv
 * decodes the text, picks the separator from the header row and splits it into records;
 * guess_targets maps each title to a client field; missing_columns_message checks that some column
 * gives a name or phone; contacts_from_table then builds the contacts. The targets are a plain
 * vector with one entry per column, so the choices from contact_field_choices can replace the
 * guessed ones before the last step.
 */
#include "exchange/contacts_csv.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

#include "app/search_fold.h"

namespace {

// A title as compared: folded (case, ё = е) and without any blanks.
QString title_key(const QString& title) {
    // Example: " Тел. " and "тел." give one key, but "Тел" without the dot does not, as only
    // blanks are removed.
    QString folded = fold_for_search(title);
    folded.removeIf([](QChar c) { return c.isSpace(); });
    return folded;
}

const QHash<QString, ContactField>& known_titles() {
    // Built once on first use; keys go through title_key, so any lookup must pass its title
    // through title_key too.
    static const QHash<QString, ContactField> titles = [] {
        QHash<QString, ContactField> map;
        const std::pair<const char*, ContactField> list[] = {
            {"Имя", ContactField::Name},
            {"ФИО", ContactField::Name},
            {"Клиент", ContactField::Name},
            {"Название", ContactField::Name},
            {"Телефон", ContactField::Phone},
            {"Тел.", ContactField::Phone},
            {"Мобильный", ContactField::Phone},
            {"Город", ContactField::Town},
            {"Населенный пункт", ContactField::Town},
            {"Адрес", ContactField::Address},
            {"Примечание", ContactField::Note},
            {"Заметки", ContactField::Note},
            {"Комментарий", ContactField::Note},
            {"Деревья", ContactField::Trees},
            {"Что растет", ContactField::Trees},
        };
        for (const auto& [title, field] : list) map.insert(title_key(QString::fromUtf8(title)), field);
        return map;
    }();
    return titles;
}

// The separator of the header row: the one of ";", tab and "," found most often outside
// quotes, ";" winning a tie (a Russian Excel's choice, as decimal commas are common).
QChar find_separator(const QString& text) {
    // Counting stops at the first line break outside quotes, so only the header row votes. A
    // doubled quote toggles twice and leaves the state unchanged. Example:
    // "Имя;Телефон,Город,Адрес" counts one ";" and two ",", giving ",".
    std::array<qsizetype, 3> counts{};
    const std::array<QChar, 3> candidates = {QLatin1Char(';'), QLatin1Char('\t'),
                                             QLatin1Char(',')};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted)
            for (size_t i = 0; i < candidates.size(); ++i)
                if (c == candidates[i]) ++counts[i];
    }
    size_t best = 0;
    // The strict comparison keeps the earlier candidate on a tie, so the order ";", tab, ","
    // decides ties; a header with no separator at all yields ";".
    for (size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return candidates[best];
}

bool blank_row(const QStringList& row) {
    // A row of separators only, such as ";;;", is blank and dropped.
    return std::all_of(row.begin(), row.end(), [](const QString& f) { return f.trimmed().isEmpty(); });
}

}  // namespace

const std::vector<ContactFieldChoice>& contact_field_choices() {
    // Vector order is the order the preview lists; built once.
    static const std::vector<ContactFieldChoice> choices = {
        {ContactField::None, QStringLiteral("не загружать")},
        {ContactField::Name, QStringLiteral("Имя")},
        {ContactField::Phone, QStringLiteral("Телефон")},
        {ContactField::Phone2, QStringLiteral("Второй телефон")},
        {ContactField::Town, QStringLiteral("Населённый пункт")},
        {ContactField::Address, QStringLiteral("Адрес")},
        {ContactField::Note, QStringLiteral("Примечание")},
        {ContactField::Trees, QStringLiteral("Деревья")},
        {ContactField::ContactDetails, QStringLiteral("Контакты для связи")},
    };
    return choices;
}

CsvTable read_csv(const QByteArray& bytes) {
    // Byte-order marks of UTF-16 in either byte order; such text is refused before any decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw ContactsError(QStringLiteral(
            "Таблица сохранена в кодировке UTF-16, которую программа не читает. Сохраните её "
            "как «CSV UTF-8» или «CSV (разделитель — точка с запятой)». Ничего не добавлено."));
    CsvTable table;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The UTF-8 mark is cut off so it does not end up in the first title.
        text = QString::fromUtf8(bytes.mid(3));
    } else if (is_utf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        // Only when the whole file is not valid UTF-8; pure ASCII therefore never sets
        // windows_1251.
        text = from_windows_1251(bytes);
        table.windows_1251 = true;
    }
    // Chosen from the decoded text, so the separator is found the same way whatever the encoding.
    table.separator = find_separator(text);
    const QChar sep = table.separator;

    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool in_quotes = false;
    bool field_quoted = false;
    long long line = 1;
    // Physical line, counted from 1, of the quote that opened the current quoted field, for the
    // open-quote error.
    long long quote_line = 0;
    auto end_field = [&] {
        // Only a quoted field can hold line breaks, and a CRLF inside one becomes a single LF.
        if (field_quoted) field.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        record << field;
        field.clear();
        field_quoted = false;
    };
    auto end_record = [&] {
        end_field();
        // Blank records are dropped here, so empty lines never become rows, nor the header.
        if (!blank_row(record)) records.push_back(std::move(record));
        record = QStringList();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Line breaks are counted everywhere, inside quotes too, so quote_line matches the file's
        // lines.
        if (c == QLatin1Char('\n')) ++line;
        if (in_quotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    in_quotes = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !field_quoted) {
            in_quotes = true;
            field_quoted = true;
            quote_line = line;
        } else if (c == sep) {
            end_field();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // The CR of a CRLF is skipped so that the following LF ends the record once; a lone CR
            // or LF ends it by itself.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) continue;
            end_record();
        } else {
            field += c;
        }
    }
    if (in_quotes)
        throw ContactsError(
            QStringLiteral("Таблица повреждена: кавычка, открытая в строке %1, не закрыта. Ничего "
                           "не добавлено.")
                .arg(quote_line));
    // Ends a last record that has no final line break; after a trailing break both are empty and
    // nothing is added.
    if (!field.isEmpty() || !record.isEmpty()) end_record();
    // With no records at all, titles and rows stay empty.
    if (!records.empty()) {
        table.titles = records.front();
        for (QString& t : table.titles) t = t.trimmed();
        // Every record after the header becomes a row, moved, not copied.
        table.rows.assign(std::make_move_iterator(records.begin() + 1),
                          std::make_move_iterator(records.end()));
    }
    return table;
}

// One target per title, in the same order. Example: "Имя", "Телефон", "Тел.", "Мобильный" give
// Name, Phone, Phone2, None: the second phone column becomes Phone2, the third finds Phone2 taken
// too. None is never added to taken.
std::vector<ContactField> guess_targets(const QStringList& titles) {
    std::vector<ContactField> targets;
    QSet<ContactField> taken;
    for (const QString& title : titles) {
        ContactField field = known_titles().value(title_key(title), ContactField::None);
        // Phone2 is reached only this way, as no known title maps to it.
        if (field == ContactField::Phone && taken.contains(field)) field = ContactField::Phone2;
        if (taken.contains(field)) field = ContactField::None;
        if (field != ContactField::None) taken.insert(field);
        targets.push_back(field);
    }
    return targets;
}

QString missing_columns_message(const std::vector<ContactField>& targets) {
    // Any one Name, Phone or Phone2 column suffices; an empty targets list gets the message.
    for (const ContactField f : targets)
        if (f == ContactField::Name || f == ContactField::Phone || f == ContactField::Phone2)
            return QString();
    return QStringLiteral(
        "В таблице не найден столбец с именем или телефоном. Первая строка должна называть "
        "столбцы: «Имя» (или «ФИО», «Клиент», «Название»), «Телефон», «Город», «Адрес», "
        "«Примечание», «Деревья».");
}

// Cells past the end of targets are ignored, and short rows just leave fields empty. Empty cells
// are skipped, so joins never add stray blanks.
ContactsRead contacts_from_table(const CsvTable& table, const std::vector<ContactField>& targets) {
    ContactsRead result;
    result.contacts.reserve(table.rows.size());
    auto join = [](QString& into, const QString& value) {
        if (value.isEmpty()) return;
        // Two Name columns "Иван" and "Петров" give "Иван Петров".
        into = into.isEmpty() ? value : into + QLatin1Char(' ') + value;
    };
    for (const QStringList& row : table.rows) {
        Contact c;
        for (qsizetype col = 0; col < row.size() && col < qsizetype(targets.size()); ++col) {
            const QString value = row[col].trimmed();
            if (value.isEmpty()) continue;
            switch (targets[col]) {
                case ContactField::None:
                    break;
                case ContactField::Name:
                    join(c.name, value);
                    break;
                case ContactField::Phone:
                    // The first Phone value fills phone, the second fills phone2, any further one
                    // is dropped.
                    if (c.phone.isEmpty())
                        c.phone = value;
                    else if (c.phone2.isEmpty())
                        c.phone2 = value;
                    break;
                case ContactField::Phone2:
                    // Column order matters: a Phone2 column left of two Phone columns fills phone2
                    // first, so the second Phone value is dropped.
                    if (c.phone2.isEmpty()) c.phone2 = value;
                    break;
                case ContactField::Town:
                    join(c.town, value);
                    break;
                case ContactField::Address:
                    join(c.address, value);
                    break;
                case ContactField::Note:
                    join(c.note, value);
                    break;
                case ContactField::Trees:
                    join(c.trees, value);
                    break;
                case ContactField::ContactDetails:
                    join(c.contact_details, value);
                    break;
            }
        }
        // Values are already trimmed; this decides keeping and counts the rest as skipped.
        if (finish_contact(c))
            result.contacts.push_back(std::move(c));
        else
            ++result.skipped;
    }
    return result;
}
