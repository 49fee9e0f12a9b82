/*
 * Tests the CSV writer at three levels: the two static field encoders, the chained record builder
 * that returns the finished bytes, and saving those bytes to a file. Each row of fields_data feeds
 * fields, which checks text_field and value_field against their own expected output. The record
 * tests check the exact bytes: fields are joined by ';', each record ends in CRLF, and a
 * default-built writer starts with a UTF-8 byte order mark. The save tests use a fresh
 * QTemporaryDir for each case, so no file carries over between tests.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/csv_writer.h"

namespace {
// Returns an empty array when the file cannot be opened, so a missing file never matches nonempty
// expected bytes.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// A failed open is recorded by QVERIFY, which returns only from this helper, so the calling test
// keeps running after the failure is logged.
void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
}  // namespace

class TestCsvWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Per these rows, both encoders quote a field that holds ';', '"', LF or CR and double each
    // quote inside it, and a comma alone does not cause quoting. Only text_field adds a leading
    // apostrophe: before '=', '@', tab or CR, and before '+' or '-' unless the rest reads as a
    // number or phone (digits, spaces, no-break spaces, brackets, hyphens, comma).
    void fields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("as_text");
        QTest::addColumn<QString>("as_value");
        QTest::newRow("plain Cyrillic") << "Санитарная обрезка"
                                        << "Санитарная обрезка"
                                        << "Санитарная обрезка";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("semicolon") << "Сад; дом"
                                   << "\"Сад; дом\""
                                   << "\"Сад; дом\"";
        QTest::newRow("quote doubled") << "ООО \"Клен\""
                                       << "\"ООО \"\"Клен\"\"\""
                                       << "\"ООО \"\"Клен\"\"\"";
        QTest::newRow("line feed") << "две\nстроки"
                                   << "\"две\nстроки\""
                                   << "\"две\nстроки\"";
        QTest::newRow("CRLF inside") << "а\r\nб"
                                     << "\"а\r\nб\""
                                     << "\"а\r\nб\"";
        QTest::newRow("comma stays bare") << "1,5"
                                          << "1,5"
                                          << "1,5";
        QTest::newRow("equals") << "=1+2"
                                << "'=1+2"
                                << "=1+2";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)"
                            << "@SUM(A1)";
        QTest::newRow("tab") << "\tx"
                             << "'\tx"
                             << "\tx";
        // The apostrophe goes in first and the CR then forces quoting, so the apostrophe ends up
        // inside the quotes: \r=1 becomes "'\r=1".
        QTest::newRow("carriage return, then quoted") << "\r=1"
                                                      << "\"'\r=1\""
                                                      << "\"\r=1\"";
        QTest::newRow("plus letter") << "+cmd"
                                     << "'+cmd"
                                     << "+cmd";
        QTest::newRow("minus letter") << "-A1"
                                      << "'-A1"
                                      << "-A1";
        // A sign followed by a blank still counts as number-like, and the lone "-" row shows a
        // bare sign is left alone too.
        QTest::newRow("minus blank number stays") << "- 5"
                                                  << "- 5"
                                                  << "- 5";
        QTest::newRow("phone stays") << "+7 900 123-45-67"
                                     << "+7 900 123-45-67"
                                     << "+7 900 123-45-67";
        QTest::newRow("phone with brackets stays") << "+7 (900) 123-45-67"
                                                   << "+7 (900) 123-45-67"
                                                   << "+7 (900) 123-45-67";
        QTest::newRow("phone with no-break spaces stays") << "+7\u00a0900\u00a0123"
                                                          << "+7\u00a0900\u00a0123"
                                                          << "+7\u00a0900\u00a0123";
        QTest::newRow("negative number stays") << "-500"
                                               << "-500"
                                               << "-500";
        QTest::newRow("negative fraction stays") << "-1 234,50"
                                                 << "-1 234,50"
                                                 << "-1 234,50";
        // A digit after the sign no longer vouches for the rest of the text.
        QTest::newRow("digits then a command") << "-2+3+cmd|' /C calc'!A0"
                                               << "'-2+3+cmd|' /C calc'!A0"
                                               << "-2+3+cmd|' /C calc'!A0";
        // A letter or word after the digits breaks the number shape, so the apostrophe comes back.
        QTest::newRow("phone then a word") << "+7 900 доб. 5"
                                           << "'+7 900 доб. 5"
                                           << "+7 900 доб. 5";
        QTest::newRow("number then a cell reference") << "-1+A1"
                                                      << "'-1+A1"
                                                      << "-1+A1";
        // The rouble sign is not among the number characters, so the field gets an apostrophe even
        // though it starts like a plain amount.
        QTest::newRow("roubles with a sign") << "-2 500 ₽"
                                             << "'-2 500 ₽"
                                             << "-2 500 ₽";
        QTest::newRow("number then a tab") << "+1\t"
                                           << "'+1\t"
                                           << "+1\t";
        QTest::newRow("lone minus") << "-"
                                    << "-"
                                    << "-";
        // Both rules apply in order: the apostrophe is added, then the semicolon makes the whole
        // field quoted.
        QTest::newRow("formula and semicolon") << "=A1;B1"
                                               << "\"'=A1;B1\""
                                               << "\"=A1;B1\"";
        QTest::newRow("equals later is harmless") << "a=b"
                                                  << "a=b"
                                                  << "a=b";
    }
    // The same input goes through both encoders, so each row pins the difference between them.
    void fields() {
        QFETCH(QString, field);
        QFETCH(QString, as_text);
        QFETCH(QString, as_value);
        QCOMPARE(CsvWriter::text_field(field), as_text);
        QCOMPARE(CsvWriter::value_field(field), as_value);
    }

    // The text and value calls return the writer for chaining; end_record closes the record with
    // CRLF. text_record writes a whole record of text fields at once.
    void records_bytes() {
        CsvWriter csv;
        csv.text_record({"Дата", "Клиент"});
        csv.value("01.02.2025").text("=x").end_record();
        // Two empty values give just the separator between them: ";" followed by CRLF.
        csv.value("").value("").end_record();
        QCOMPARE(csv.bytes(),
                 QByteArray("\xEF\xBB\xBF") + "Дата;Клиент\r\n01.02.2025;'=x\r\n;\r\n");

        // Passing false leaves out the byte order mark, so the output starts directly with the
        // data.
        CsvWriter bare(false);
        bare.text("a").end_record();
        QCOMPARE(bare.bytes(), QByteArray("a\r\n"));

        // One empty field stays a record; a record with no field is an empty line.
        CsvWriter lone(false);
        // Trace: an empty text field is written as "" so its record is not blank; the second
        // end_record has no field and gives a bare CRLF; the empty value gives "" again; then x.
        lone.text("").end_record().end_record().value("").end_record().text("x").end_record();
        QCOMPARE(lone.bytes(), QByteArray("\"\"\r\n\r\n\"\"\r\nx\r\n"));
    }

    // Fills the target with 1000 bytes first, so a save that overwrote without truncating would
    // leave trailing x bytes; the folder listing then checks that no side file is left behind.
    void save_writes_and_replaces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        write_all(path, QByteArray(1000, 'x'));  // longer than the new file
        CsvWriter csv;
        csv.text_record({"Ёлка", "Клён"});
        csv.save(path);
        QCOMPARE(read_all(path), csv.bytes());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});
    }

    // A failed write reports the reason and leaves an earlier file as it was.
    void failed_save_keeps_old_file_data() {
        // Each row gives a name inside the temporary folder and whether an earlier file is written
        // at that path before saving.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("old_file");
        QTest::newRow("path is a folder") << "folder.csv" << false;
        QTest::newRow("folder missing") << "missing/out.csv" << false;
        // Room for the file's own name but not for a temporary name beside it: only a writer
        // that goes through a temporary file fails here, and must not touch the old file.
        QTest::newRow("no temporary file possible") << QString(248, 'a') + ".csv" << true;
    }
    // folder.csv is created in every case, so the first row's path is a directory and every row
    // also checks that the directory survives.
    void failed_save_keeps_old_file() {
        QFETCH(QString, name);
        QFETCH(bool, old_file);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
        const QString path = dir.filePath(name);
        const QByteArray old_bytes = "старый файл\r\n";
        if (old_file) write_all(path, old_bytes);

        CsvWriter csv;
        csv.text_record({"новое"});
        try {
            csv.save(path);
            // Reached only if save returns without throwing, which marks the case as failed.
            QFAIL("no error");
        } catch (const CsvWriteError& e) {
            // The message must start with the fixed Russian prefix and name the path in native
            // separators.
            QVERIFY(e.message().startsWith("Не удалось записать файл "));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(path)));
        }
        // An existing file must keep its exact earlier bytes after the failed save.
        if (old_file) QCOMPARE(read_all(path), old_bytes);
        QVERIFY(QFileInfo(dir.filePath("folder.csv")).isDir());
    }
};

// Builds a main around QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "test_csv_writer.moc"
