/*
 * Lists one client's issued papers as rows, each with a label and buttons, and rebuilds the whole
 * list on every refill. show_client stores the client id and refills. The context's changed signal
 * refills only while the widget is visible. Each row's buttons pass that paper's id to
 * open_issued_paper or void_issued_paper, and this widget is the parent for whatever those open.
 */
#include "ui/pages/paper_register.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/values.h"
#include "documents/papers/amount_words.h"
#include "documents/papers/paper.h"
#include "storage/papers.h"
#include "storage/storage.h"
#include "ui/context/app_context.h"
#include "ui/flows/client_papers.h"
#include "ui/kit/builders.h"
#include "ui/kit/wrap_label.h"

PaperRegister::PaperRegister(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("paperRegister"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // The change itself is ignored; any news at all rebuilds the list for the stored client.
    connect(&context_, &AppContext::changed, this, [this] {
        // Deferred while hidden: the card shows it again through show_client.
        if (isVisible()) refill();
    });
}

void PaperRegister::show_client(std::optional<long long> client_id) {
    client_id_ = client_id;
    refill();
}

void PaperRegister::refill() {
    // Taking item 0 until the layout returns null empties it. Deleting each row widget also
    // deletes its buttons and their connections. Deleting a null widget or layout does nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    const std::vector<IssuedPaper> papers =
        client_id_ ? client_papers(context_.storage(), *client_id_) : std::vector<IssuedPaper>{};
    if (papers.empty()) {
        auto* none = new QLabel(QStringLiteral("Документов пока нет"));
        none->setObjectName(QStringLiteral("muted"));
        rows_->addWidget(none);
        return;
    }
    for (const IssuedPaper& paper : papers) {
        auto* row_widget = new QWidget;
        row_widget->setObjectName(QStringLiteral("paperRow"));
        auto* row = new QHBoxLayout(row_widget);
        row->setContentsMargins(0, 0, 0, 0);
        // A kind key with no known kind is shown as its raw key text.
        const std::optional<PaperKind> kind = paper_kind_from_key(paper.kind);
        QString text = QStringLiteral("%1 № %2 от %3 — %4 ₽")
                           .arg(kind ? paper_kind_name(*kind) : paper.kind)
                           .arg(paper.number)
                           .arg(display_date(paper.paper_date))
                           .arg(paper_amount(paper.total_kopecks));
        if (paper.voided) text += QStringLiteral(" — аннулирован");
        auto* label = new WrapLabel(text);
        // Plain text keeps stored fields from being read as rich text markup.
        label->setTextFormat(Qt::PlainText);
        if (paper.voided) label->setObjectName(QStringLiteral("muted"));
        row->addWidget(label, 1);
        auto* open = new QPushButton(QStringLiteral("Открыть"));
        open->setObjectName(QStringLiteral("smallButton"));
        // The id is copied by value because the lambdas outlive the vector of papers and the loop
        // variable.
        const long long id = paper.id;
        connect(open, &QPushButton::clicked, this,
                [this, id] { open_issued_paper(this, context_, id); });
        row->addWidget(open);
        // A voided paper gets only the open button, so it cannot be voided a second time.
        if (!paper.voided) {
            auto* cancel = new QPushButton(QStringLiteral("Аннулировать"));
            cancel->setObjectName(QStringLiteral("smallButton"));
            connect(cancel, &QPushButton::clicked, this,
                    [this, id] { void_issued_paper(this, context_, id); });
            row->addWidget(cancel);
        }
        rows_->addWidget(row_widget);
    }
}
