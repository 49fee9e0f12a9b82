/*
 * Checks that WrapLabel::heightForWidth matches the height of a word-wrapped QLabel holding the
 * same text. The comparison runs at several widths after each change of text, font, contents
 * margins and indent.
 */
#include <QLabel>
#include <QtTest>

#include "ui/kit/wrap_label.h"

// The remembered heights are the heights QLabel gives, through every change of what they hang on.
class TestWrapLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heights_follow_text_font_and_margins() {
        WrapLabel wrapped(QStringLiteral("Сохраните резервную копию базы на флешку"));
        QLabel plain(wrapped.text());
        plain.setWordWrap(true);
        const auto same_heights = [&](const char* after) {
            // The widths grow and then shrink back to 120 and 60, so each of those is asked again
            // after wider widths have been asked.
            for (int width : {60, 120, 240, 480, 120, 60})
                QVERIFY2(wrapped.heightForWidth(width) == plain.heightForWidth(width),
                         qPrintable(QStringLiteral("%1, width %2").arg(after).arg(width)));
        };
        same_heights("at first");
        const QString longer = QStringLiteral(
            "Сохраните резервную копию базы на флешку, внешний диск или в облачную папку: "
            "копия хранит клиентов, работы, расходы и фотографии");
        // Each change is made to both labels before comparing, so any gap comes from WrapLabel
        // alone.
        wrapped.setText(longer);
        plain.setText(longer);
        same_heights("a longer text");
        QFont large = wrapped.font();
        large.setPointSize(large.pointSize() * 2);
        wrapped.setFont(large);
        plain.setFont(large);
        same_heights("a larger font");
        wrapped.setContentsMargins(30, 0, 30, 0);
        plain.setContentsMargins(30, 0, 30, 0);
        same_heights("wider margins");
        wrapped.setIndent(40);
        plain.setIndent(40);
        same_heights("an indent");
    }
};

QTEST_MAIN(TestWrapLabel)
#include "test_wrap_label.moc"
