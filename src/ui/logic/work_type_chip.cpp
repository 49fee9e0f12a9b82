/*
 * Turns work-type names into chip text. work_type_chip_text breaks a long name of several words
 * into two lines balanced by character count. fit_work_type_chip_text checks those lines against
 * font metrics and, when one is too wide, falls back to a split balanced by pixel width, then to a
 * greedy first line with elision. Both use words_of, which splits on any run of whitespace.
 */
#include "ui/logic/work_type_chip.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {
QStringList words_of(const QString& name) {
    // Static, so the pattern is built once; empty parts are skipped, so outer blanks give no empty
    // word.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return name.split(blanks, Qt::SkipEmptyParts);
}
}  // namespace

QString work_type_chip_text(const QString& name) {
    const QStringList words = words_of(name);
    // Short or single-word names come back unchanged, spacing and all.
    if (name.size() <= 22 || words.size() < 2) return name;
    int best = 1;
    qsizetype best_gap = -1;
    for (int split = 1; split < words.size(); ++split) {
        // For the words "ab", "cd", "efg": split 1 gives 2 against 6, a gap of 4; split 2 gives 5
        // against 3, a gap of 2, so split 2 wins.
        const qsizetype gap =
            std::abs(words.mid(0, split).join(u' ').size() - words.mid(split).join(u' ').size());
        // The strict comparison keeps the earlier split on a tie.
        if (best_gap < 0 || gap < best_gap) {
            best_gap = gap;
            best = split;
        }
    }
    // Rebuilt from the words, so runs of blanks become one.
    return words.mid(0, best).join(u' ') + u'\n' + words.mid(best).join(u' ');
}

QString fit_work_type_chip_text(const QString& name, const QFontMetrics& metrics, int width) {
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
    const QString preferred = work_type_chip_text(name);
    const QStringList lines = preferred.split(u'\n');
    if (std::all_of(lines.begin(), lines.end(), fits)) return preferred;

    const QStringList words = words_of(name);
    // A name made only of blanks is elided as it stands.
    if (words.isEmpty()) return metrics.elidedText(name, Qt::ElideRight, width);
    // Two lines, split where the wider of them is narrowest.
    int best = 0, best_width = 0;
    for (int split = 1; split < words.size(); ++split) {
        const int wider =
            std::max(metrics.horizontalAdvance(words.mid(0, split).join(u' ')),
                     metrics.horizontalAdvance(words.mid(split).join(u' ')));
        // best 0 means no split has been seen yet; a single word runs no loop and falls through to
        // the greedy step.
        if (best == 0 || wider < best_width) {
            best = split;
            best_width = wider;
        }
    }
    if (best > 0 && best_width <= width)
        return words.mid(0, best).join(u' ') + u'\n' + words.mid(best).join(u' ');

    // Too long for two lines: the first takes the words that fit (the first word at least),
    // the second the rest, each cut with "…" where it has to be.
    int first = 1;
    while (first < words.size() && fits(words.mid(0, first + 1).join(u' '))) ++first;
    const QString top = metrics.elidedText(words.mid(0, first).join(u' '), Qt::ElideRight, width);
    // A single word too wide to fit returns here, elided on one line.
    if (first == words.size()) return top;
    return top + u'\n' +
           metrics.elidedText(words.mid(first).join(u' '), Qt::ElideRight, width);
}
