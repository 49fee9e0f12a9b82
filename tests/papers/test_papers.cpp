// Client papers: the amount in words, the content and its snapshot, numbering and the register,
// issuing with a file, the schema step and the backups that carry the register.
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QtTest>

#include "app/paths.h"
#include "documents/core/document_outputs.h"
#include "documents/papers/amount_words.h"
#include "documents/papers/paper.h"
#include "documents/papers/paper_issue.h"
#include "documents/papers/paper_render.h"
#include "exchange/full_backup.h"
#include "exchange/universal_backup.h"
#include "storage/papers.h"
#include "storage/sql.h"
#include "storage/storage.h"
#include "support/test_env.h"

namespace {

// Tests for client papers: amounts in words and figures, building a Paper from job rows and
// performer settings, snapshot serialisation, per-kind and per-year numbering in the register,
// issuing with a file, rendering, the schema upgrade and backup restore. Tests that need data
// build a fresh Fixture, which opens a Storage over a TestDataRoot and inserts two clients and
// three jobs. issue_paper numbers a Paper and stores its snapshot, and later reads go through
// client_papers, client_paper and issued_paper_content. The issue_paper_file tests show that when
// either the file write or the store insert fails, neither a file nor a register row is left and
// no number is used.
struct Fixture {
    // Declared before store, so C++ constructs it first and destroys it last: the Storage is
    // opened and closed while the root exists.
    TestDataRoot root;
    std::unique_ptr<Storage> store = std::make_unique<Storage>();
    // These ids stay 0 until the constructor body fills them from the rows it inserts.
    long long client = 0;
    long long other_client = 0;
    long long job_a = 0;
    long long job_b = 0;
    long long other_job = 0;

    Fixture() {
        // The name, town, address and phone set here are what the customer block is built from;
        // the prefilled test expects them joined as name, then town and address, then phone.
        client = store->add_client({{"name", "Иванова Мария"},
                                    {"phone", "+7 900 111-22-33"},
                                    {"town", "Зеленоград"},
                                    {"address", "ул. Лесная, 5"}});
        other_client = store->add_client({{"name", "Петров"}});
        // Price 12000 and paid 2000 are in rubles; the prefilled test reads them back as 1500000
        // kopecks total (with job_b) and 200000 received.
        job_a = store->add_job({{"client_id", client},
                                {"job_date", "2026-12-01"},
                                {"work_type", "Кронирование"},
                                {"details", "Две липы у забора"},
                                {"price", 12000},
                                {"paid", 2000}});
        // Without details, this job's line name is the work type alone, with no dash part.
        job_b = store->add_job({{"client_id", client},
                                {"job_date", "2026-12-05"},
                                {"work_type", "Вывоз порубочных остатков"},
                                {"price", 3000},
                                {"paid", 0}});
        // This job belongs to the second client, so mixing it with job_a makes paper_jobs_problem
        // report different clients.
        other_job = store->add_job({{"client_id", other_client}, {"job_date", "2026-12-02"}});
    }

    // Collects full job rows in the order of the given ids, which becomes the order of the paper's
    // lines.
    Rows jobs(const QList<long long>& ids) const {
        Rows rows;
        for (long long id : ids) rows << *store->job(id);
        return rows;
    }

    // Builds a paper for both of the main client's jobs, reading performer_details at call time,
    // so settings must be stored before this is called.
    Paper paper(PaperKind kind, const QString& date = "2026-12-17") const {
        return prefilled_paper(kind, jobs({job_a, job_b}), performer_details(*store), date);
    }
};

}  // namespace

class TestPapers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows cover the noun forms for 1, for 2 to 4 and for 5 and up, the 11 to 14 exceptions that
    // always take the plural, the feminine forms used with thousands, and millions.
    void amount_in_words_data() {
        QTest::addColumn<qlonglong>("kopecks");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0LL << "Ноль рублей 00 копеек";
        QTest::newRow("one kopeck") << 1LL << "Ноль рублей 01 копейка";
        QTest::newRow("two kopecks") << 2LL << "Ноль рублей 02 копейки";
        QTest::newRow("eleven kopecks") << 11LL << "Ноль рублей 11 копеек";
        QTest::newRow("twenty-one kopecks") << 21LL << "Ноль рублей 21 копейка";
        QTest::newRow("one") << 100LL << "Один рубль 00 копеек";
        QTest::newRow("two") << 200LL << "Два рубля 00 копеек";
        QTest::newRow("five") << 500LL << "Пять рублей 00 копеек";
        QTest::newRow("eleven") << 1100LL << "Одиннадцать рублей 00 копеек";
        QTest::newRow("twelve") << 1200LL << "Двенадцать рублей 00 копеек";
        QTest::newRow("fourteen") << 1400LL << "Четырнадцать рублей 00 копеек";
        QTest::newRow("twenty-one") << 2100LL << "Двадцать один рубль 00 копеек";
        QTest::newRow("hundred eleven") << 11100LL << "Сто одиннадцать рублей 00 копеек";
        QTest::newRow("one thousand") << 100000LL << "Одна тысяча рублей 00 копеек";
        QTest::newRow("two thousand") << 200000LL << "Две тысячи рублей 00 копеек";
        QTest::newRow("five thousand") << 500000LL << "Пять тысяч рублей 00 копеек";
        QTest::newRow("eleven thousand") << 1100000LL << "Одиннадцать тысяч рублей 00 копеек";
        QTest::newRow("fifteen thousand") << 1500000LL << "Пятнадцать тысяч рублей 00 копеек";
        QTest::newRow("twenty-one thousand")
            << 2100000LL << "Двадцать одна тысяча рублей 00 копеек";
        QTest::newRow("twenty-two thousand and two")
            << 2200200LL << "Двадцать две тысячи два рубля 00 копеек";
        QTest::newRow("one million") << 100000000LL << "Один миллион рублей 00 копеек";
        QTest::newRow("two million one thousand one")
            << 200100100LL << "Два миллиона одна тысяча один рубль 00 копеек";
        // 99999999999 kopecks is 999 999 999 rubles and 99 kopecks, the largest value checked,
        // with all three word groups full.
        QTest::newRow("largest")
            << 99999999999LL
            << "Девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот "
               "девяносто девять рублей 99 копеек";
        // 500000005 kopecks is 5 000 000 rubles and 5 kopecks: the zero thousands and units groups
        // add no words, and the kopecks keep two digits.
        QTest::newRow("million and kopecks") << 500000005LL << "Пять миллионов рублей 05 копеек";
    }
    void amount_in_words() {
        QFETCH(qlonglong, kopecks);
        QFETCH(QString, words);
        // The global qualifier is needed because this slot has the same name as the free function;
        // without it the call would resolve to the slot.
        QCOMPARE(::amount_in_words(kopecks), words);
    }

    // paper_amount divides by 100, groups rubles by threes with spaces and puts two kopeck digits
    // after a comma: 123456789 gives 1 234 567 and 89.
    void amount_figures() {
        QCOMPARE(paper_amount(1500000), QStringLiteral("15 000,00"));
        QCOMPARE(paper_amount(5), QStringLiteral("0,05"));
        QCOMPARE(paper_amount(123456789), QStringLiteral("1 234 567,89"));
    }

    // All four performer settings are set before f.paper, because prefilled_paper takes
    // performer_details as they are at that moment.
    void prefilled_from_jobs_and_settings() {
        Fixture f;
        f.store->set_setting("arborist_company", "ИП Соколов");
        f.store->set_setting("arborist_name", "Соколов Г. П.");
        f.store->set_setting("arborist_inn", "500100732259");
        f.store->set_setting("arborist_requisites", "Сбербанк\nр/с 40802810000000000001");
        const Paper invoice = f.paper(PaperKind::Invoice);
        QCOMPARE(invoice.customer,
                 QStringLiteral("Иванова Мария\nЗеленоград, ул. Лесная, 5\n+7 900 111-22-33"));
        QCOMPARE(invoice.lines.size(), 2);
        // When a job has details, the line name is the work type and the details joined by a dash.
        QCOMPARE(invoice.lines[0].name, QStringLiteral("Кронирование — Две липы у забора"));
        QCOMPARE(invoice.lines[1].name, QStringLiteral("Вывоз порубочных остатков"));
        QCOMPARE(invoice.lines[0].unit, QStringLiteral("усл."));
        // (12000 + 3000) rubles × 100 = 1500000 kopecks.
        QCOMPARE(invoice.total_kopecks(), 1500000LL);
        QCOMPARE(invoice.received_kopecks, 200000LL);
        // The remainder is the total minus the received amount: 1500000 − 200000 = 1300000, and
        // the invoice's words line uses this remainder.
        QCOMPARE(invoice.remainder_kopecks(), 1300000LL);
        QCOMPARE(paper_words_line(invoice), QStringLiteral("Всего на сумму: 13 000,00 ₽ "
                                                           "(Тринадцать тысяч рублей 00 копеек)"));
        // The performer block is the company, the person and a fixed third line, with the tax
        // number as its last line.
        QVERIFY(invoice.performer.startsWith("ИП Соколов\nСоколов Г. П.\nАрборист"));
        QVERIFY(invoice.performer.endsWith("\nИНН 500100732259"));
        QCOMPARE(invoice.requisites, QStringLiteral("Сбербанк\nр/с 40802810000000000001"));
        // An act asks for the whole sum: nothing received is taken off.
        const Paper act = f.paper(PaperKind::Act);
        QCOMPARE(act.due_kopecks(), 1500000LL);
        QCOMPARE(paper_words_line(act), QStringLiteral("Всего на сумму: 15 000,00 ₽ (Пятнадцать "
                                                       "тысяч рублей 00 копеек)"));
    }

    // paper_jobs_problem returns an empty string when the selection is usable, otherwise a
    // message. An unknown id such as 999 reaches it as an empty optional from store->job.
    void jobs_of_two_clients_are_refused() {
        Fixture f;
        QVERIFY(paper_jobs_problem({}).contains("Не выбрано"));
        QVERIFY(
            paper_jobs_problem({f.store->job(f.job_a), f.store->job(999)}).contains("не найдена"));
        QVERIFY(paper_jobs_problem({f.store->job(f.job_a), f.store->job(f.other_job)})
                    .contains("разных клиентов"));
        QVERIFY(paper_jobs_problem({f.store->job(f.job_a), f.store->job(f.job_b)}).isEmpty());
    }

    void snapshot_round_trip() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Invoice);
        paper.number = 7;
        paper.customer = "<b>ООО «Сад»</b>\nИНН 7701234567";
        paper.lines << PaperLine{"Доп. работа", 3, "ч", 150050};
        // The round trip keeps the number, customer text with markup and newlines, and an added
        // line with quantity 3 and price 150050 kopecks, compared through Paper equality.
        QCOMPARE(paper_from_snapshot(paper_snapshot(paper)), paper);
        // An unknown kind and input that is not JSON both throw std::runtime_error instead of
        // yielding a partly filled Paper.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, paper_from_snapshot("{\"kind\":\"bill\"}"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, paper_from_snapshot("not json"));
    }

    void numbers_run_per_kind_and_year_and_never_repeat() {
        Fixture f;
        Paper act1 = f.paper(PaperKind::Act, "2026-12-17");
        const IssuedPaper first = issue_paper(*f.store, act1, f.client, {f.job_a});
        QCOMPARE(first.number, 1);
        // This act is dated earlier in the same year yet gets 2: the next number comes from what
        // is already issued for the kind and year, not from the paper date.
        Paper act2 = f.paper(PaperKind::Act, "2026-03-01");
        QCOMPARE(issue_paper(*f.store, act2, f.client, {f.job_a}).number, 2);
        // Another kind and another year count from 1.
        Paper estimate = f.paper(PaperKind::Estimate, "2026-12-17");
        QCOMPARE(issue_paper(*f.store, estimate, f.client, {f.job_a}).number, 1);
        Paper next_year = f.paper(PaperKind::Act, "2027-01-02");
        QCOMPARE(issue_paper(*f.store, next_year, f.client, {f.job_a}).number, 1);
        // A voided paper keeps its number taken.
        void_paper(*f.store, first.id);
        Paper act3 = f.paper(PaperKind::Act, "2026-12-18");
        // The voided act still holds number 1 and act2 holds 2, so this one gets 3.
        QCOMPARE(issue_paper(*f.store, act3, f.client, {f.job_a, f.job_b}).number, 3);
        // A number already taken is refused by the store, whatever the caller thinks.
        IssuedPaper clash;
        clash.kind = "act";
        clash.year = 2026;
        clash.number = 3;
        clash.paper_date = "2026-12-20";
        clash.snapshot = "{}";
        QVERIFY_THROWS_EXCEPTION(StorageError, store_issued_paper(*f.store, clash));

        const std::vector<IssuedPaper> papers = client_papers(*f.store, f.client);
        // Five papers: three acts, one estimate and one for the next year. The list starts with
        // the latest paper date, so papers[1] is act3.
        QCOMPARE(papers.size(), size_t(5));
        QCOMPARE(papers.front().paper_date, QStringLiteral("2027-01-02"));
        const std::optional<IssuedPaper> voided = client_paper(*f.store, first.id);
        QVERIFY(voided && voided->voided);
        // client_name is filled from the clients table, not from the snapshot.
        QCOMPARE(voided->client_name, QStringLiteral("Иванова Мария"));
        const std::optional<IssuedPaper> last = client_paper(*f.store, papers[1].id);
        QCOMPARE(last->job_ids, (QList<long long>{f.job_a, f.job_b}));
        QCOMPARE(last->total_kopecks, 1500000LL);
        // The title combines the kind, the number and the paper date written day.month.year.
        QCOMPARE(issued_paper_content(*last).title(),
                 QStringLiteral("Акт выполненных работ № 3 от 18.12.2026"));
    }

    // The content is read back from the snapshot stored at issue time, so editing one job and
    // deleting the other must not change it.
    void issued_content_stays_when_the_jobs_change() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Estimate);
        const IssuedPaper issued = issue_paper(*f.store, paper, f.client, {f.job_a, f.job_b});
        f.store->update_job(f.job_a, {{"client_id", f.client},
                                      {"job_date", "2026-12-01"},
                                      {"work_type", "Удаление дерева"},
                                      {"price", 99000}});
        f.store->delete_job(f.job_b);
        const Paper kept = issued_paper_content(*client_paper(*f.store, issued.id));
        QCOMPARE(kept, paper);
        QCOMPARE(kept.lines[0].name, QStringLiteral("Кронирование — Две липы у забора"));
    }

    void deleting_a_client_keeps_its_papers_unless_asked() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Act);
        const IssuedPaper kept = issue_paper(*f.store, paper, f.client, {f.job_a});
        f.store->delete_client(f.client);
        const std::optional<IssuedPaper> after = client_paper(*f.store, kept.id);
        QVERIFY(after);
        // Deleting the client leaves the paper with no client id; its customer text still comes
        // from the snapshot.
        QVERIFY(!after->client_id);
        QCOMPARE(issued_paper_content(*after).customer, paper.customer);

        Paper other = prefilled_paper(PaperKind::Act, f.jobs({f.other_job}),
                                      performer_details(*f.store), "2026-12-17");
        const IssuedPaper gone = issue_paper(*f.store, other, f.other_client, {f.other_job});
        // The papers cannot be deleted (a failing disk): the client stays with them.
        sql_exec_plain(f.store->conn,
                       "CREATE TRIGGER refuse BEFORE DELETE ON client_papers"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(StorageError, delete_client_with_papers(*f.store, f.other_client));
        QVERIFY(f.store->client(f.other_client));
        QVERIFY(client_paper(*f.store, gone.id));
        sql_exec_plain(f.store->conn, "DROP TRIGGER refuse");
        // With the trigger gone the same call succeeds and removes the paper with the client.
        delete_client_with_papers(*f.store, f.other_client);
        QVERIFY(!client_paper(*f.store, gone.id));
        // The deleted paper's number is not given again: numbers count from the largest kept.
        QCOMPARE(next_paper_number(*f.store, "act", 2026), 3);
    }

    // Writing into a folder that does not exist throws DocumentWriteError; no register row is
    // added and number 1 stays free.
    void a_failed_write_issues_nothing() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Act);
        const QString target = f.root.path() + "/no such folder/act.pdf";
        QVERIFY_THROWS_EXCEPTION(
            DocumentWriteError,
            issue_paper_file(*f.store, paper, f.client, {f.job_a}, PaperFormat::Pdf, target));
        QVERIFY(client_papers(*f.store).empty());
        QCOMPARE(next_paper_number(*f.store, "act", 2026), 1);

        const QString good = f.root.path() + "/act.pdf";
        const IssuedPaper issued =
            issue_paper_file(*f.store, paper, f.client, {f.job_a}, PaperFormat::Pdf, good);
        // The first successful issue gets number 1, which shows the failed attempt used none.
        QCOMPARE(issued.number, 1);
        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        // The write leaves no temporary .part file next to the finished PDF.
        QVERIFY(!QFile::exists(good + ".part"));
    }

    // The reverse failure: the file would be written but the insert is refused, and the target
    // file must not be left behind.
    void a_failed_store_leaves_no_file() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Act);
        // The table refuses every insert, as a full or damaged disk would.
        sql_exec_plain(f.store->conn,
                       "CREATE TRIGGER refuse BEFORE INSERT ON client_papers"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString target = f.root.path() + "/act.docx";
        QVERIFY_THROWS_EXCEPTION(
            StorageError,
            issue_paper_file(*f.store, paper, f.client, {f.job_a}, PaperFormat::Docx, target));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + ".part"));
        // The caller's paper keeps number 0 when storing fails.
        QCOMPARE(paper.number, 0);
    }

    // Customer text containing markup and an entity must print literally, not be read as rich
    // text.
    void plain_text_blocks_print_as_typed() {
        Paper paper;
        paper.kind = PaperKind::Act;
        paper.number = 3;
        paper.date = "2026-12-17";
        paper.customer = "<b>ООО «Сад &amp; Огород»</b>\nвторая строка";
        paper.performer_name = "Соколов";
        // A 300-character line name is there for the wrapping check below.
        paper.lines << PaperLine{QString(300, QChar(u'Ж')), 1, "усл.", 100};
        const std::unique_ptr<QTextDocument> doc = paper_text_document(paper);
        const QString text = doc->toPlainText();
        QVERIFY(text.contains("<b>ООО «Сад &amp; Огород»</b>\nвторая строка"));
        QVERIFY(text.contains("Акт выполненных работ № 3 от 17.12.2026"));
        QVERIFY(text.contains("Исполнитель ________ / Соколов /"));
        QVERIFY(text.contains("Заказчик ________ / ________ /"));
        QVERIFY(text.contains("Вышеперечисленные работы выполнены полностью и в срок."));
        // The long name wraps inside its column instead of widening the page.
        doc->setPageSize(QSizeF(500, 800));
        // The 0.5 margin leaves room for layout rounding.
        QVERIFY(doc->size().width() <= 500.5);
        // In the DOCX XML, angle brackets and ampersands are escaped, so the typed entity becomes
        // doubly escaped and the newline becomes a w:br element.
        const QString xml = paper_docx_xml(paper);
        QVERIFY(xml.contains("&lt;b&gt;ООО «Сад &amp;amp; Огород»&lt;/b&gt;"));
        QVERIFY(xml.contains("<w:br/>"));
    }

    // A file without the register gets it after a copy of the file; a file left with the papers
    // but not their numbers (cut off between the two) gets the numbers, with nothing to copy.
    void an_older_database_gets_the_register_data() {
        // missing names the table dropped; copies is how many pre-schema backups the reopening
        // must leave.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("copies");
        QTest::newRow("no register") << "client_papers" << 1;
        QTest::newRow("papers without numbers") << "paper_numbers" << 0;
    }
    void an_older_database_gets_the_register() {
        QFETCH(QString, missing);
        QFETCH(int, copies);
        TestDataRoot root;
        {
            // The first Storage builds the full schema, then one table is dropped; the scope
            // closes the connection before the reopen.
            Storage store;
            sql_exec_plain(store.conn, "DROP TABLE " + missing);
        }
        // No pre-schema backup exists before the reopening that performs the upgrade.
        QVERIFY(QDir(app_paths().BACKUP_DIR).entryList({"before_schema_1_0_5_*"}).isEmpty());
        {
            // Reopening recreates both tables; the backup copy is made only when client_papers was
            // missing.
            Storage store;
            QVERIFY(table_exists(store.conn, "client_papers"));
            QVERIFY(table_exists(store.conn, "paper_numbers"));
            QCOMPARE(next_paper_number(store, "act", 2026), 1);
        }
        QCOMPARE(QDir(app_paths().BACKUP_DIR).entryList({"before_schema_1_0_5_*"}).size(), copies);
        // A third open finds the schema current and makes no further copy.
        Storage again;
        QCOMPARE(QDir(app_paths().BACKUP_DIR).entryList({"before_schema_1_0_5_*"}).size(), copies);
    }

    // Both backup kinds must carry the register: a voided invoice numbered 1 is saved, and each
    // restore removes the papers issued after the backup was made.
    void backups_carry_the_register() {
        Fixture f;
        Paper paper = f.paper(PaperKind::Invoice);
        const IssuedPaper issued = issue_paper(*f.store, paper, f.client, {f.job_a, f.job_b});
        void_paper(*f.store, issued.id);
        const QString portable = f.root.path() + "/copy.klbackup";
        const QString full = f.root.path() + "/copy.zip";
        // The third argument's meaning is not shown here; this call writes the portable backup to
        // the first path.
        create_universal_backup(*f.store, portable, false);
        create_full_backup(*f.store, full);
        // The second pass starts from the state the first restore left: one voided paper. It
        // issues another invoice, then restores the full backup.
        for (const QString& source : {portable, full}) {
            // What happens after the copy is gone again once it is restored.
            Paper later = f.paper(PaperKind::Invoice);
            issue_paper(*f.store, later, f.client, {f.job_a});
            QCOMPARE(client_papers(*f.store).size(), size_t(2));
            if (source == portable)
                restore_universal_backup(*f.store, source);
            else
                restore_full_backup(*f.store, source);
            const std::vector<IssuedPaper> papers = client_papers(*f.store);
            QCOMPARE(papers.size(), size_t(1));
            QCOMPARE(papers[0].number, 1);
            QVERIFY(papers[0].voided);
            QCOMPARE(issued_paper_content(papers[0]), paper);
            // After the restore the next invoice number is 2, counting the restored paper and not
            // the removed later one.
            QCOMPARE(next_paper_number(*f.store, "invoice", 2026), 2);
        }
    }
};

QTEST_MAIN(TestPapers)
#include "test_papers.moc"
