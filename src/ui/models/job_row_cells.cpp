/*
 * Turns one job row and one JobCell into the role data a table answers. job_cell_data builds on
 * job_cell_text, so a cell's display text and its tool tip always come from the same text. Fonts,
 * the date and amount forms, and whether the status is coloured all come from the caller's
 * JobCellStyle.
 */
#include "ui/models/job_row_cells.h"

#include "ui/kit/display_text.h"

QString job_cell_text(const JobRowValues& job, JobCell cell, const JobCellStyle& style) {
    switch (cell) {
        case JobCell::DATE:
            return style.date(job.job_date);
        case JobCell::CLIENT:
            return job.client_name;
        case JobCell::WORK:
            return job.work_type;
        case JobCell::STATUS:
            return job.status;
        case JobCell::CALL:
            return style.date(job.next_contact);
        case JobCell::PAID:
            return style.amount(job.paid);
        case JobCell::NET:
            return style.amount(job.net);
    }
    // This is reached only by a JobCell value outside the enumerators.
    return QString();
}

QVariant job_cell_data(const JobRowValues& job, JobCell cell, int role, const JobCellStyle& style) {
    switch (role) {
        case Qt::DisplayRole:
            return job_cell_text(job, cell, style);
        case Qt::ToolTipRole:
            // The tool tip is the cell's display text passed through plain_tool_tip.
            return plain_tool_tip(job_cell_text(job, cell, style));
        case Qt::FontRole:
            if (cell == JobCell::CLIENT) return style.client_font;
            if (cell == JobCell::WORK) return style.work_font;
            if (cell == JobCell::STATUS) return style.status_font;
            return {};
        case Qt::BackgroundRole:
            // The background is given only when the table's style asks for it, and status_colour
            // picks it from the status text.
            if (cell == JobCell::STATUS && style.status_colour) return status_colour(job.status);
            return {};
    }
    return {};
}
