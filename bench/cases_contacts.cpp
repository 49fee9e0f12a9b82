// Clients from a phone or a spreadsheet: reading and previewing a file of 5 000 contacts
// (vCard 2.1 with quoted-printable, and CSV), adding them after the full backup, and the
// clients written out for the phone.
#include <QDir>
#include <QFile>
#include <memory>

#include "app/clock.h"
#include "app/paths.h"
#include "bench/harness.h"
#include "exchange/contacts_export.h"
#include "exchange/contacts_import.h"
#include "exchange/full_backup.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "ui/dialogs/contacts_preview_dialog.h"
#include "ui/main_window.h"

namespace {

// This count sizes both generated files; the "5 000" in the row labels matches it.
constexpr int CONTACTS = 5000;

// Encodes the text's UTF-8 bytes. Every byte ≥ 0x80, and '=', becomes "=" plus two uppercase hex
// digits; all other bytes are kept, with no line breaking here. For example, "Ан" gives
// "=D0=90=D0=BD" and "=" gives "=3D".
QByteArray quoted_printable(const QString& text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || c == '=')
            out += '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// As Android writes it: every name and address in quoted-printable, soft breaks at 76.
QByteArray phone_export(int count) {
    QByteArray out;
    // Lines longer than 75 bytes are split with soft breaks "=\r\n". Each piece holds at most 74
    // bytes, so with its trailing '=' it stays within 75 before the CRLF.
    auto qp_line = [&](const QByteArray& head, const QString& value) {
        QByteArray line = head + quoted_printable(value);
        while (line.size() > 75) {
            qsizetype cut = 74;
            while (line[cut - 1] == '=' || (cut >= 2 && line[cut - 2] == '=')) --cut;
            out += line.left(cut) + "=\r\n";
            line = line.mid(cut);
        }
        out += line + "\r\n";
    };
    // Every third contact (i % 3 == 0) also gets a home number, which is 1 667 of 5 000.
    for (int i = 0; i < count; ++i) {
        out += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        qp_line("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:",
                QStringLiteral("Контактов%1;Андрей;Петрович;;").arg(i));
        qp_line("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:",
                QStringLiteral("Андрей Петрович Контактов%1").arg(i));
        // Mobile numbers step by 7: i = 2 gives "+7 9100000014".
        out += QStringLiteral("TEL;CELL:+7 9%1\r\n").arg(100000000 + i * 7).toUtf8();
        if (i % 3 == 0) out += QStringLiteral("TEL;HOME:8 812 %1\r\n").arg(1000000 + i).toUtf8();
        qp_line("ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:",
                QStringLiteral(";;ул. Садовая, %1;Гатчина;Ленинградская обл.;188300;Россия")
                    .arg(i % 90));
        out += "END:VCARD\r\n";
    }
    return out;
}

// The file is semicolon-separated with a header row. The address is quoted for its comma, and the
// note is quoted around a CRLF, so each record spans two physical lines.
QByteArray spreadsheet(int count) {
    QByteArray out = QStringLiteral("ФИО;Телефон;Город;Адрес;Что растёт;Примечание\r\n").toUtf8();
    for (int i = 0; i < count; ++i)
        out += QStringLiteral(
                   "Контактов%1 Андрей;+7 9%2;Гатчина;\"ул. Садовая, %3\";яблони;"
                   "\"звонить\r\nзаранее\"\r\n")
                   .arg(i)
                   .arg(100000000 + i * 7)
                   .arg(i % 90)
                   .toUtf8();
    return out;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Throws when the file cannot be opened or when fewer bytes are written than given.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the contacts file");
}

void contacts_cases(const bench::SetContext& ctx) {
    using namespace bench;
    const AppPaths& paths = app_paths();
    // Large sets time only the phone export and return. Set T times the import rows, and other
    // sets record nothing here.
    if (is_large(ctx.set)) {
        measure(
            {QStringLiteral("contacts: export the clients for the phone (contacts_vcard)"), nullptr,
             [&] {
                 sink = sink +
                        contacts_vcard(ctx.window.storage(), false, clock_::today()).bytes.size();
             },
             Aim{500.0, std::nullopt},
             QStringLiteral("%1 active clients")
                 .arg(sql_scalar(ctx.window.storage().conn,
                                 "SELECT COUNT(*) FROM clients WHERE archived_at IS NULL OR "
                                 "archived_at = ''")
                          .toLongLong()),
             false},
            ctx.set, &ctx.floor);
        return;
    }
    if (ctx.set != QLatin1String("T")) return;
    const QString vcf = QDir(paths.DATA_ROOT).filePath(QStringLiteral("phone.vcf"));
    const QString csv = QDir(paths.DATA_ROOT).filePath(QStringLiteral("clients.csv"));
    write(vcf, phone_export(CONTACTS));
    write(csv, spreadsheet(CONTACTS));

    // What the user waits for between choosing the file and seeing the list: the file read,
    // the repeats found against the set's clients, the dialog built and painted.
    for (const auto& [label, path, kind] :
         {std::tuple{QStringLiteral("vCard 2.1 quoted-printable"), vcf, ContactsKind::VCard},
          std::tuple{QStringLiteral("CSV"), csv, ContactsKind::Csv}}) {
        // Copied into plain locals so the lambda can capture them by value.
        const QString file = path;
        const ContactsKind k = kind;
        measure({QStringLiteral("contacts: read and preview 5 000 (%1)").arg(label), nullptr,
                 [&ctx, file, k] {
                     // The dialog is built from a file read in the same run, so the reading is
                     // timed too. grab paints it, and its width plus the chosen count go to sink.
                     ContactsPreviewDialog dialog(&ctx.window, ctx.window.storage(),
                                                  read_contacts_file(file, k));
                     dialog.show();
                     sink = sink + (dialog.grab().width() + dialog.chosen().size());
                 },
                 Aim{1000.0, std::nullopt},
                 QStringLiteral("%1 KB file").arg(QFileInfo(file).size() / 1024), false},
                ctx.set, &ctx.floor);
    }

    // Each run adds into a fresh copy of the set's database.
    const QString copy = QDir(paths.DATA_ROOT).filePath(QStringLiteral("contacts_import.sqlite3"));
    std::unique_ptr<Storage> target;
    std::vector<Contact> chosen;
    auto fresh_target = [&] {
        // The previous Storage is released before a new copy is made at the same path.
        target.reset();
        target = fresh_copy_of_set(ctx.window, copy);
        // The contacts to add are planned once, against the first copy, and reused unchanged in
        // later runs.
        if (chosen.empty())
            chosen =
                plan_contacts(*target, read_contacts_file(vcf, ContactsKind::VCard).read).contacts;
    };
    // Runs after the rows, releasing the copy's Storage before deleting its file.
    auto done = [&] {
        target.reset();
        QFile::remove(copy);
    };
    // This row has no aim. Its note compares it with the backup-only row below, whose time is the
    // first part of this one.
    measure({QStringLiteral("contacts: add 5 000 (add_contacts, backup included)"), fresh_target,
             [&] { sink = sink + add_contacts(*target, chosen); }, std::nullopt,
             QStringLiteral("into a copy of the set; aim: 2 000 ms more than the row below"), false,
             done},
            ctx.set, &ctx.floor);
    measure({QStringLiteral("contacts: its full backup alone (backup)"), fresh_target,
             [&] { sink = sink + backup(*target).size(); }, std::nullopt,
             QStringLiteral("the first part of the row above"), false, done},
            ctx.set, &ctx.floor);
    // The generated input files are deleted from DATA_ROOT.
    QFile::remove(vcf);
    QFile::remove(csv);
}

}  // namespace

BENCH_CASES(contacts, contacts_cases);
