#pragma once
// Names and folders shared by the full backup and the portable backup file.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/zip_archive.h"

// Local time as yyyy-mm-dd_hh-mm-ss, for backup file names.
QString backup_stamp();
// stamp, or stamp_2, stamp_3, ... : the first for which none of names(stamp) exists in dir, so
// that a copy is never overwritten.
QString unused_stamp(const QString& dir, const QString& stamp,
                     const std::function<QStringList(const QString&)>& names);
// Bytes of every file below photo_dir.
qint64 photo_folder_bytes(const QString& photo_dir);
// A restore's working folder, removed with everything in it when this goes out of scope (path
// may be set after construction, once the folder exists).
struct WorkFolder {
    QString path;
    ~WorkFolder();
};
// Creates dir/restore_tmp_<yyyymmdd_hhmmss_microseconds> and returns its path.
QString make_work_folder(const QString& dir);
// The restore's reading of a full backup archive: the database entry to database and every
// "photos/..." entry whose name is safe below photos, keeping the relative paths. False, with
// nothing extracted, when there is no database entry.
bool extract_full_backup(ZipReader& reader, const QString& database, const QString& photos,
                         ProgressMeter* meter);

// Wall time of each step of a long operation, written to the log when it ends (also on failure),
// so that a slow restore shows where its time went.
class PhaseTimes {
public:
    explicit PhaseTimes(QString operation) : operation_(std::move(operation)) { clock_.start(); }
    ~PhaseTimes();
    PhaseTimes(const PhaseTimes&) = delete;
    PhaseTimes& operator=(const PhaseTimes&) = delete;
    // Ends the step running since the previous mark (or the start) under this name.
    void mark(const char* step);

private:
    QString operation_;
    QString steps_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
};
