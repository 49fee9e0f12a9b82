#include "ui/kit/read_ahead.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>

namespace {
// The one begun by main(), if any; only the main thread sets and reads it.
ReadAhead* running = nullptr;
}  // namespace

QImage read_png(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

ReadAhead::ReadAhead(const QString& emblem_path) : emblem_path_(emblem_path) {
    emblem_ = std::async(std::launch::async, [path = emblem_path] {
        // Fills the application's font list; the main thread's first question about fonts
        // waits for it under the font list's own lock instead of filling it again.
        QFontDatabase::families();
        return read_png(path);
    });
    running = this;
}

ReadAhead::~ReadAhead() {
    if (running == this) running = nullptr;
    if (emblem_.valid()) emblem_.wait();
}

QImage ReadAhead::emblem(const QString& path) {
    if (running && running->emblem_.valid() && running->emblem_path_ == path)
        return running->emblem_.get();
    return read_png(path);
}
