#pragma once
// The cells the job tables share (every job on the jobs page, the Today page's coming jobs,
// the period's jobs on the money page): one place forms a job row's text, tool tip, weight and
// status colour, so the tables cannot drift apart. Each model maps its columns onto these
// cells and answers its own roles (the job id, the Today table's second line) itself.
#include <QFont>
#include <QString>
#include <QVariant>

enum class JobCell { DATE, CLIENT, WORK, STATUS, CALL, PAID, NET };

// One job row's values, whichever record the table keeps.
struct JobRowValues {
    const QString& job_date;  // as stored
    const QString& client_name;
    const QString& work_type;
    const QString& status;
    const QString& next_contact;  // as stored
    long long paid;               // whole roubles
    long long net;                // whole roubles
};

// How one table writes its cells. The fonts are made once, with the table, not per cell.
struct JobCellStyle {
    QString (*date)(const QString& stored);  // the date's form
    QString (*amount)(long long roubles);    // the amounts' form
    // Emphasis (Qt::FontRole), an invalid font for none: client, work, status.
    QVariant client_font;
    QVariant work_font;
    QVariant status_font;
    bool status_colour;  // the status cell on its colour (Qt::BackgroundRole)
};

// A cell's Qt::DisplayRole, Qt::ToolTipRole (the whole text where the cell elides it),
// Qt::FontRole and Qt::BackgroundRole; an invalid value for every other role.
QVariant job_cell_data(const JobRowValues& job, JobCell cell, int role, const JobCellStyle& style);
QString job_cell_text(const JobRowValues& job, JobCell cell, const JobCellStyle& style);
