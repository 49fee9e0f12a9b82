#pragma once
// The one way a job is created, changed or deleted: the job editor is run, its result stored,
// the change announced and the user told. Started from several pages through the navigator.
#include <QMap>
#include <QString>
#include <optional>

class AppContext;
class QWidget;

// Runs the job editor for a stored job (job_id), or a new job with the client and the preset
// values (keys as the editor's fields, e.g. "job_date"). Every failure is shown here, never
// thrown on: it is called from the pages' slots.
void run_job_editor(QWidget* parent, AppContext& context, std::optional<long long> job_id,
                    std::optional<long long> client_id, const QMap<QString, QString>& defaults);
