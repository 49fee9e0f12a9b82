#include "app/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/clock.h"
#include "app/paths.h"

void diagnostic_log(const QString& message) {
    const AppPaths& p = app_paths();
    // A command pointed at a data root that is not there must not make one to log into.
    if (!QFileInfo(p.DATA_ROOT).isDir()) return;
    QDir().mkpath(p.LOG_DIR);
    QFile f(p.LOG_PATH);
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    const QByteArray line = (now_iso() + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8();
    f.write(line);
}
