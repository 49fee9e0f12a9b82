#pragma once
// What the window's first frame needs and no data decide, read on a worker thread while the
// main thread opens the data: the list of the machine's fonts (the style's first question, the
// longest single wait of a start) and then the side bar's emblem picture.
#include <QImage>
#include <QString>
#include <future>

class ReadAhead {
public:
    // Begins at once. Held by main() for the window's life; the application object must outlive
    // it (the font list belongs to the application).
    explicit ReadAhead(const QString& emblem_path);
    // Waits for the worker: nothing of it may run once the application is gone.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The picture at `path`, as read ahead when it is the one begun (waits for it; taken once),
    // or read now.
    static QImage emblem(const QString& path);

private:
    QString emblem_path_;
    std::future<QImage> emblem_;
};

// A PNG picture read as PNG (a reader left to find the format itself first loads every image
// plugin to ask it); null when the file is missing or unreadable.
QImage read_png(const QString& path);
