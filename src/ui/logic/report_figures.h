#pragma once
// What the reports page shows for a period, apart from any widget: the five card figures, the
// bars of the best work types and of income by month, and the repeat-client list. All money is
// whole roubles (a job's `paid`); the period is two ISO dates, both included, and an empty job
// date never lies in it.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "documents/core/document_reads.h"
#include "storage/records.h"

class Storage;

inline const QString REPORT_TODAY = QStringLiteral("Сегодня");
inline const QString REPORT_WEEK = QStringLiteral("Неделя");
inline const QString REPORT_MONTH = QStringLiteral("Месяц");
inline const QString REPORT_YEAR = QStringLiteral("Год");
inline const QString REPORT_CUSTOM = QStringLiteral("Произвольный период");
// In the order of the page's period choice; "Месяц" is the one shown first.
inline const QStringList REPORT_PERIODS = {REPORT_TODAY, REPORT_WEEK, REPORT_MONTH, REPORT_YEAR,
                                           REPORT_CUSTOM};
inline const QString REPORT_NO_DATA = QStringLiteral("За выбранный период данных нет");
// Income by month keeps only the latest months.
inline constexpr int REPORT_MONTHS_SHOWN = 12;

struct ReportPeriod {
    QDate start, end;
    bool operator==(const ReportPeriod&) const = default;
};

// Today: today..today; week: its Monday..today; month: the 1st..today; year: 1 January..today;
// the free period (or anything else): nothing, the dates stay as they are.
std::optional<ReportPeriod> report_period_for(const QString& preset, const QDate& today);

// One bar: a title above a progress bar, with "15 000 ₽ · 45%" beside the title.
struct ReportBar {
    QString title;
    long long value = 0;  // whole roubles
    long long share = 0;  // value / total * 100, truncated toward zero; 0 for a zero total
    QString value_text;   // money(value) + " · " + share + "%"
    // For the QProgressBar: maximum at least 1, value clamped to 0..maximum, both scaled down
    // together when the maximum would not fit an int.
    int progress_maximum = 1;
    int progress_value = 0;
    bool operator==(const ReportBar&) const = default;
};

ReportBar report_bar(const QString& title, long long value, long long total, long long maximum);

// One item of the repeat-client list: four lines of text and the client it opens (0 for the
// item that says there is no data).
struct RepeatClientItem {
    long long client_id = 0;
    QString text;
    bool operator==(const RepeatClientItem&) const = default;
};

struct ReportFigures {
    long long income = 0;  // "Доход за выбранный период": paid over the period's jobs
    long long completed = 0;  // "Выполненных работ"
    long long average = 0;  // "Средняя стоимость работы": income / completed, truncated
    long long new_clients = 0;     // "Новые клиенты": first dated job in the period
    long long repeat_clients = 0;  // "Повторные клиенты"
    // "Лучшие виды работ"; empty: show REPORT_NO_DATA instead.
    std::vector<ReportBar> work_types;
    // The repeat clients; when there are none, one item with REPORT_NO_DATA and client id 0.
    std::vector<RepeatClientItem> repeat_list;
    // "Доходы по месяцам", oldest first, at most REPORT_MONTHS_SHOWN; independent of the period
    // and of hide_zero. Empty: show REPORT_NO_DATA instead.
    std::vector<ReportBar> months;
    bool operator==(const ReportFigures&) const = default;
};

// The sums worked out in memory from every job, archived clients' included, in any order, and
// the active clients in name order: what the store's SQL gives, spelt out.
ReportSums report_sums(const std::vector<JobSummary>& jobs,
                       const std::vector<ClientRecord>& clients, const QString& start,
                       const QString& end);
ReportFigures report_figures(const std::vector<JobSummary>& jobs,
                             const std::vector<ClientRecord>& clients, const QString& start,
                             const QString& end, bool hide_zero);

// The same from the store's sums over the date and client indexes.
// Without with_months the months are not read and stay empty.
ReportFigures report_figures(const Storage& storage, const QString& start, const QString& end,
                             bool hide_zero, bool with_months = true);

// Every job and repeat-client candidate held in memory, so that a new period costs a walk over
// its own stretch of jobs instead of the store's sums. Read in pieces from the event loop;
// whoever holds it clears it at any change of the data. Gives what report_figures(storage, …)
// gives without the months.
class ReportIndex {
public:
    // Reads the next piece of at most `piece` jobs (a fifth as many clients); true once
    // everything is read.
    bool read_piece(const Storage& storage, int piece = 5000);
    bool ready() const { return phase_ == Phase::READY; }
    void clear() { *this = ReportIndex(); }
    // Only when ready().
    ReportFigures figures(const QString& start, const QString& end, bool hide_zero) const;

private:
    enum class Phase { JOBS, CLIENTS, READY };
    struct Job {
        long long id = 0;
        long long paid = 0;
        int date = -1;      // rank among the distinct dates; -1 for none
        int client = 0;     // dense client index
        int work_type = 0;  // index into work_types_
        bool done = false;
    };
    struct Client {
        long long id = 0;
        int first_dated = -1;  // date rank of its earliest dated job
        long long completed = 0;
        long long paid = 0;  // over the completed jobs
        int latest = -2;     // the greatest date rank of its completed jobs; -1: no date
        int candidate = -1;  // place in candidates_ when it can be a repeat client
    };
    void finish();
    Phase phase_ = Phase::JOBS;
    long long last_id_ = 0;
    std::vector<Job> jobs_;  // by date rank once ready; undated ones first
    std::vector<Client> clients_;
    QHash<long long, int> client_at_;
    QHash<QByteArray, int> date_at_;  // while reading: each distinct date's first index
    std::vector<QByteArray> dates_;   // sorted once ready (UTF-8, as the store compares)
    std::vector<QString> work_types_;
    QHash<QByteArray, int> work_type_at_;
    std::vector<int> first_dates_;              // every client's first dated rank, sorted
    std::vector<RepeatClientItem> candidates_;  // in the store's client order once ready
    std::vector<QByteArray> names_;             // the candidates' names while reading
};
