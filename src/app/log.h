#pragma once
#include <QString>

// Appends "yyyy-mm-ddThh:mm:ss message" to the diagnostic log; never fails.
void diagnostic_log(const QString& message);
