#pragma once
// Names and folders shared by the full backup and the portable backup file.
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
// Extracts every "photos/..." entry whose name is safe below folder, keeping the relative paths;
// seen (when given) gets each extracted entry's name and digest.
void extract_photo_entries(ZipReader& reader, const QString& folder, ProgressMeter* meter,
                           const std::function<void(const QString&, const EntryDigest&)>& seen);
// The restore's reading of a full backup archive: the database entry to database and the safe
// photo entries below photos. False, with nothing extracted, when there is no database entry.
bool extract_full_backup(ZipReader& reader, const QString& database, const QString& photos,
                         ProgressMeter* meter);
