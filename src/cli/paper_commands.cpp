// The client papers from the command line: issue one for given jobs into a file, list the
// register.
#include <QDir>
#include <QFileInfo>

#include "app/values.h"
#include "cli/commands.h"
#include "documents/core/document_outputs.h"
#include "documents/core/docx_writer.h"
#include "documents/papers/amount_words.h"
#include "documents/papers/paper.h"
#include "documents/papers/paper_issue.h"
#include "storage/storage.h"

namespace cli {
namespace {

// Prints the message and a pointer to the help, then returns EXIT_USAGE (2).
int paper_usage(Invocation& in, const QString& message) {
    *in.err << message << "\nСправка: kronlist paper --help\n";
    return EXIT_USAGE;
}

// The customer's name as the register shows it: the client's, or for a deleted client the first
// line of the customer block as issued.
QString register_client(const IssuedPaper& issued) {
    if (!issued.client_name.isEmpty()) return issued.client_name;
    // Takes the first line of the customer block. For example, "Иванов И.И.\nул. Лесная 5" gives
    // "Иванов И.И. (клиент удалён)".
    try {
        const QString customer = issued_paper_content(issued).customer;
        return customer.section(QLatin1Char('\n'), 0, 0).trimmed() +
               QStringLiteral(" (клиент удалён)");
    } catch (const std::exception&) {
        // If the issued content cannot be read, only the marker is shown, so the register still
        // lists the paper.
        return QStringLiteral("(клиент удалён)");
    }
}

}  // namespace

int paper_command(Invocation& in) {
    // args[0] is the kind key and args[1] the output path.
    const std::optional<PaperKind> kind = paper_kind_from_key(in.args[0]);
    if (!kind)
        return paper_usage(in, QStringLiteral("Неизвестный вид документа: %1. Виды: estimate "
                                              "(смета), act (акт), invoice (счёт).")
                                   .arg(in.args[0]));
    const bool pdf = in.is_set(QStringLiteral("pdf"));
    const bool docx = in.is_set(QStringLiteral("docx"));
    // pdf == docx holds when both options are set or neither is, so exactly one format must be
    // given.
    if (pdf == docx) return paper_usage(in, QStringLiteral("Укажите один формат: --pdf или --docx."));
    QList<long long> job_ids;
    // Every value must be a positive integer, or the whole command stops. Repeats are dropped and
    // first order is kept: --job 3 --job 7 --job 3 gives [3, 7].
    for (const QString& value : in.parser->values(QStringLiteral("job"))) {
        bool ok = false;
        const long long id = value.toLongLong(&ok);
        if (!ok || id <= 0) return paper_usage(in, QStringLiteral("Неверный номер работы: ") + value);
        if (!job_ids.contains(id)) job_ids << id;
    }
    if (job_ids.isEmpty())
        return paper_usage(in, QStringLiteral("Укажите работы: --job НОМЕР (можно несколько раз)."));
    // With no --date option, the paper is dated today.
    QString date = today_iso();
    if (in.is_set(QStringLiteral("date"))) {
        const QString given = in.parser->value(QStringLiteral("date"));
        const std::optional<QDate> day = parse_iso(given);
        // Besides parsing, the text must be exactly 10 characters, the length of ГГГГ-ММ-ДД. The
        // accepted date is then rewritten in ISO form.
        if (!day || given.size() != 10)
            return paper_usage(in, QStringLiteral("Неверная дата: %1. Нужна дата ГГГГ-ММ-ДД.")
                                       .arg(given));
        date = iso_from_qdate(*day);
    }
    // A docx path goes through docx_file_name; a pdf path is used as given.
    const QString path = docx ? docx_file_name(in.args[1]) : in.args[1];

    // The store is opened only after all option checks have passed.
    Storage& storage = in.storage();
    Rows jobs;
    // read_paper_jobs fills jobs and returns problem text; any non-empty text is reported as a
    // usage error.
    if (const QString problem = read_paper_jobs(storage, job_ids, jobs); !problem.isEmpty())
        return paper_usage(in, problem);
    Paper paper = prefilled_paper(*kind, jobs, performer_details(storage), date);
    const QString target = QFileInfo(path).absoluteFilePath();
    try {
        // The client is taken from the first job row, and the file is written to the absolute
        // target path that is printed on success.
        issue_paper_file(storage, paper, jobs.first().integer(QStringLiteral("client_id")),
                         job_ids, docx ? PaperFormat::Docx : PaperFormat::Pdf, target);
    } catch (const DocumentWriteError& e) {
        *in.err << "Документ не выдан: файл не записан.\n" << e.message() << '\n';
        return EXIT_FAILED;
    } catch (const StorageError& e) {
        *in.err << "Документ не выдан.\n" << e.message() << '\n';
        return EXIT_FAILED;
    }
    *in.out << paper.title() << ": " << QDir::toNativeSeparators(target) << '\n';
    return EXIT_OK;
}

int papers_command(Invocation& in) {
    // client stays 0 when the option is absent. A non-zero value must name an existing client, and
    // the value is passed to client_papers as is.
    long long client = 0;
    if (in.is_set(QStringLiteral("client"))) {
        bool ok = false;
        client = in.parser->value(QStringLiteral("client")).toLongLong(&ok);
        if (!ok || client <= 0)
            return paper_usage(in, QStringLiteral("Неверный номер клиента: ") +
                                       in.parser->value(QStringLiteral("client")));
    }
    Storage& storage = in.storage();
    if (client && !storage.client(client))
        return paper_usage(in, QStringLiteral("Клиент не найден: %1").arg(client));
    // Prints one tab-separated line per paper: kind, number, date, customer, amount and a voided
    // marker. A kind key that is not recognised is printed raw.
    for (const IssuedPaper& issued : client_papers(storage, client)) {
        const std::optional<PaperKind> kind = paper_kind_from_key(issued.kind);
        *in.out << (kind ? paper_kind_name(*kind) : issued.kind) << "\t№ " << issued.number << '\t'
                << display_date(issued.paper_date) << '\t' << register_client(issued) << '\t'
                << paper_amount(issued.total_kopecks) << " ₽"
                << (issued.voided ? "\tаннулирован" : "") << '\n';
    }
    return EXIT_OK;
}

}  // namespace cli
