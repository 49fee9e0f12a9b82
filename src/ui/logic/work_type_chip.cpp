#include "ui/logic/work_type_chip.h"

#include <QRegularExpression>
#include <QStringList>

QString work_type_chip_text(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    if (name.size() <= 22 || words.size() < 2) return name;
    int best = 1;
    qsizetype best_gap = -1;
    for (int split = 1; split < words.size(); ++split) {
        const qsizetype gap =
            std::abs(words.mid(0, split).join(u' ').size() - words.mid(split).join(u' ').size());
        if (best_gap < 0 || gap < best_gap) {
            best_gap = gap;
            best = split;
        }
    }
    return words.mid(0, best).join(u' ') + u'\n' + words.mid(best).join(u' ');
}
