#pragma once
// A deterministic file in the web edition's JSON shape, for timing the import: camel-case and
// older snake-case keys, loose values (grouped prices with decimal commas, dotted and slashed
// dates, nulls, number identifiers), one client in fifty repeated.
#include <QString>

struct WebExportCounts {
    int clients = 0;
    int jobs = 0;
    long long bytes = 0;
};

// Writes the file; throws std::runtime_error when it cannot be written.
WebExportCounts write_web_export(const QString& path, int clients, int jobs, unsigned seed = 15);
