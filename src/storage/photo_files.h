#pragma once
// File rules of the photo folder, shared by the photo operations and client deletion.
#include <QString>

// The file's resolved path (links followed) when it exists and lies below the resolved
// PHOTO_DIR; empty text otherwise (missing, outside, PHOTO_DIR itself), so that a deletion
// never reaches a file of the user's own.
QString resolved_photo_file(const QString& file);
