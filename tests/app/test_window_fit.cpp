/*
 * Checks compute_window_fit against a table of screens and window sizes. The fit_data table gives
 * the available screen area, the preferred and minimum sizes, a margin and a ratio, together with
 * the expected rectangle. The fit test unpacks each row, calls the function once and compares the
 * result's top-left corner and size with that rectangle.
 */
#include <QtTest>

#include "app/window_fit.h"

class TestWindowFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QList<int>>("args");  // preferred w, h, min w, h, margin
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("expected");

        // Preferred 1280 x 820, minimum 980 x 680, margin 80, shared by most rows.
        const QList<int> main_window = {1280, 820, 980, 680, 80};
        // The expected height 669 is 728 × 0.92 = 669.76 rounded down, which is below the 680
        // minimum. The offsets centre the window: (1366 − 1280) / 2 = 43 and (728 − 669) / 2 =
        // 29.5, kept as 29.
        QTest::newRow("main window, 1366x728: height limit beats the minimum")
            << QRect(0, 0, 1366, 728) << main_window << 0.92 << QRect(43, 29, 1280, 669);
        QTest::newRow("main window, large screen keeps the preferred size")
            << QRect(0, 0, 1920, 1040) << main_window << 0.92 << QRect(320, 110, 1280, 820);
        QTest::newRow("offset area: centred within it")
            << QRect(1920, 40, 1920, 1040) << main_window << 0.92 << QRect(2240, 150, 1280, 820);
        QTest::newRow("minimum wins over a smaller preferred size")
            << QRect(0, 0, 1920, 1080) << QList<int>{400, 300, 520, 420, 72} << 0.9
            << QRect(700, 330, 520, 420);
        // Even the floor does not fit 300 x 200, and the corner stays at the area's origin rather
        // than going to (−30, −60).
        QTest::newRow("tiny screen: floors 360 x 320, no negative offset")
            << QRect(0, 0, 300, 200) << main_window << 0.92 << QRect(0, 0, 360, 320);
        // (1001 − 560) / 2 = 220.5 and (901 − 600) / 2 = 150.5 are both kept as the lower whole
        // number.
        QTest::newRow("odd remainder rounds down")
            << QRect(0, 0, 1001, 901) << QList<int>{560, 600, 420, 260, 120} << 0.75
            << QRect(220, 150, 560, 600);
    }

    void fit() {
        QFETCH(QRect, available);
        QFETCH(QList<int>, args);
        QFETCH(double, ratio);
        QFETCH(QRect, expected);
        const WindowFit f =
            compute_window_fit(available, args[0], args[1], args[2], args[3], args[4], ratio);
        QCOMPARE(QRect(f.top_left, f.size), expected);
    }
};

QTEST_APPLESS_MAIN(TestWindowFit)
#include "test_window_fit.moc"
