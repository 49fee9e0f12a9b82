#pragma once
// The background every table gives a job status.
#include <QColor>
#include <QString>

QColor status_background(const QString& status);
