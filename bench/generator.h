#pragma once
// Deterministic data sets for the benchmarks: a complete data folder (database and photo files)
// written through the program's own schema. The same size and the same day give the same rows.
#include <QString>
#include <optional>

struct DataSetSize {
    QString name;
    int clients;
    int jobs;
    int photos;
    int expense_lines;
    int call_statuses;
};

// S (smoke), T (realistic) and L (large); nothing for another name.
std::optional<DataSetSize> data_set_size(const QString& name);

// The data folder as the window leaves it at its first start: the folders and the demo data.
void generate_demo_root(const QString& out_root);

struct GeneratedCounts {
    long long clients = 0, archived_clients = 0, jobs = 0, reminders = 0, photos = 0,
              expense_lines = 0, call_statuses = 0;
    double seconds = 0;
};

// Writes out_root/Kronlist/Data/kronlist.sqlite3 and out_root/Kronlist/Data/Photos/<id>/...
// out_root must not hold a data set yet. Changes LOCALAPPDATA and the program's paths to
// out_root and leaves them so. Throws std::runtime_error on failure.
GeneratedCounts generate_data_set(const DataSetSize& size, const QString& out_root);

// Writes count JPEG pictures of 2 to 4 MB into folder (created), named library_0001.jpg and so
// on, as a phone takes them: a few different scenes, each file distinct. Same count, same bytes.
// Returns the bytes written; throws std::runtime_error on failure.
qint64 write_photo_library(const QString& folder, int count);
