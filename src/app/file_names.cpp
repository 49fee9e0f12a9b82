#include "app/file_names.h"

#include <QFileInfo>

namespace {
// "txt", "docx", "mp3": a few Latin letters and digits with at least one letter. Digits alone
// (a year) or Cyrillic (a name's initial) are part of the name.
bool names_a_file_type(const QString& text) {
    if (text.isEmpty() || text.size() > 5) return false;
    bool letter = false;
    for (const QChar c : text) {
        const bool latin = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!latin && !(c >= u'0' && c <= u'9')) return false;
        letter = letter || latin;
    }
    return letter;
}
}  // namespace

QString with_file_suffix(const QString& path, const QString& suffix) {
    // Only the file name's own dots count, never one in a folder name.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return path + QLatin1Char('.') + suffix;
    const QString current = name.mid(dot + 1);
    if (current.compare(suffix, Qt::CaseInsensitive) == 0) return path;
    if (current.isEmpty()) return path + suffix;
    if (dot > 0 && names_a_file_type(current))
        return path.left(path.size() - current.size()) + suffix;
    return path + QLatin1Char('.') + suffix;
}
