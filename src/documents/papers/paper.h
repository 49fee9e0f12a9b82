#pragma once
// A paper handed to a client: an estimate before the work, an act of completed work after it, an
// invoice for a company client. Plain content with no widgets: what the paper dialog edits, what
// the outputs draw and what the register keeps as issued (its JSON snapshot).
//
//   Paper paper = prefilled_paper(PaperKind::Act, storage.jobs_of_paper(ids), performer, date);
//   paper.lines[0].price_kopecks = 1500000;   // the dialog's edits
//   const QString json = paper_snapshot(paper);
#include <QList>
#include <QString>
#include <optional>

#include "storage/row.h"

class Storage;

enum class PaperKind { Estimate, Act, Invoice };

inline const QList<PaperKind> PAPER_KINDS = {PaperKind::Estimate, PaperKind::Act,
                                             PaperKind::Invoice};

// The stored key ("estimate", "act", "invoice") and the reverse; nullopt for anything else.
QString paper_kind_key(PaperKind kind);
std::optional<PaperKind> paper_kind_from_key(const QString& key);
// "Смета", "Акт выполненных работ", "Счёт на оплату".
QString paper_kind_name(PaperKind kind);

// The arborist's details from the settings, as the performer block prints them.
struct PerformerDetails {
    QString company;
    QString name;
    QString specialization;
    QString phone;
    QString city;
    QString inn;
    QString requisites;

    // True when nothing of the block is filled in (the dialog points at the settings then).
    bool empty() const;
};
PerformerDetails performer_details(const Storage& storage);
// Why the text is no ИНН (10 or 12 digits, or nothing at all), or empty text when it is one.
QString inn_problem(const QString& inn);
// The block's lines: the company when set, name, specialization, phone, city, "ИНН …" when set.
// An empty detail stays an empty line, so a paper printed before the settings are filled has
// room to write them in by hand.
QString performer_block(const PerformerDetails& details);

struct PaperLine {
    QString name;
    long long quantity = 1;
    QString unit = QStringLiteral("усл.");
    long long price_kopecks = 0;

    long long sum_kopecks() const { return quantity * price_kopecks; }
    bool operator==(const PaperLine&) const = default;
};

struct Paper {
    PaperKind kind = PaperKind::Estimate;
    int number = 0;
    QString date;  // ISO
    QString performer;
    QString performer_name;  // the act's signature line
    QString requisites;      // printed on an invoice under the performer
    QString customer;
    QList<PaperLine> lines;
    long long received_kopecks = 0;  // invoice: "Получено ранее"

    long long total_kopecks() const;
    // What is left to pay: the total less what was received, never below zero.
    long long remainder_kopecks() const;
    // The sum the words line reads: the remainder on an invoice, else the total.
    long long due_kopecks() const;
    // "Акт выполненных работ № 3 от 17.12.2026".
    QString title() const;
    bool operator==(const Paper&) const = default;
};

// The year a paper's number counts in: that of its date.
int paper_year(const QString& iso_date);

// Why these jobs cannot make one paper (no job, a job that is not stored, jobs of two clients),
// or empty text when they can. jobs: rows as Storage::job returns them, nullopt for a missing id.
QString paper_jobs_problem(const QList<OptRow>& jobs);

// Reads the jobs of the ids into jobs, in order, and answers paper_jobs_problem for them, a
// missing job named by its number.
QString read_paper_jobs(const Storage& storage, const QList<long long>& ids, Rows& jobs);

// Everything filled in from the jobs (rows as Storage::job returns them, of one client) and the
// performer's details; number 0 until issued.
Paper prefilled_paper(PaperKind kind, const Rows& jobs, const PerformerDetails& performer,
                      const QString& date);

// The paper as a JSON text and back. Reading a damaged or foreign text throws
// std::runtime_error with a Russian message.
QString paper_snapshot(const Paper& paper);
Paper paper_from_snapshot(const QString& json);

// "Всего на сумму: 15 000,00 ₽ (Пятнадцать тысяч рублей 00 копеек)"; "К оплате" on an invoice.
QString paper_words_line(const Paper& paper);

// The file a paper is saved as by default: "Акт № 3 от 17.12.2026 — Иванов.pdf", with characters
// that no file system takes replaced.
QString paper_file_name(const Paper& paper, const QString& client_name, const QString& suffix);
