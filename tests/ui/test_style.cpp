// The style sheet as the user sees it: pictures of real widgets under the window's sheet.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "editors/date_edit.h"
#include "ui/kit/builders.h"
#include "ui/kit/style.h"

namespace {
const QColor PAGE(0xf3, 0xf7, 0xef);
const QColor MUTED_TEXT(0x5f, 0x6f, 0x66);

// The darkest colour drawn anywhere in the picture: the text's, where a glyph covers a pixel
// fully (everything else on these faces is lighter).
QColor darkest(const QImage& image) {
    QColor found = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < found.lightness())
                found = image.pixelColor(x, y);
    return found;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}
}  // namespace

class TestStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A control that cannot be used must not look like one that can ("+ Добавить расход" of a
    // new job): the page colour for its face and the muted colour for its text.
    void disabled_controls_look_disabled_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"button", "primary", "danger", "text", "combo", "spin", "date"})
            QTest::newRow(kind) << kind;
    }

    void disabled_controls_look_disabled() {
        QFETCH(QString, kind);
        const std::function<QWidget*()> make = [&]() -> QWidget* {
            if (kind == "text") return new QLineEdit(QStringLiteral("Гатчина"));
            if (kind == "combo") {
                auto* combo = new QComboBox;
                combo->addItem(QStringLiteral("Наличные"));
                return combo;
            }
            if (kind == "spin") {
                auto* spin = new QSpinBox;
                spin->setRange(0, 100'000);
                spin->setValue(1500);
                return spin;
            }
            if (kind == "date") {
                auto* date = new DateEdit;
                date->set_iso(QStringLiteral("2025-06-10"));
                return date;
            }
            auto* button = new QPushButton(QStringLiteral("+ Добавить расход"));
            if (kind != "button") button->setObjectName(kind);
            return button;
        };
        QWidget host;
        host.setStyleSheet(style_sheet());
        auto* layout = new QVBoxLayout(&host);
        QWidget* enabled = make();
        QWidget* disabled = make();
        disabled->setEnabled(false);
        layout->addWidget(enabled);
        layout->addWidget(disabled);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const QImage on = enabled->grab().toImage();
        const QImage off = disabled->grab().toImage();
        const QPoint face(6, off.height() / 2);
        QCOMPARE(off.pixelColor(face), PAGE);
        QVERIFY(on.pixelColor(face) != PAGE);
        QVERIFY2(near(darkest(off), MUTED_TEXT), qPrintable(darkest(off).name()));
        QVERIFY2(!near(darkest(on), MUTED_TEXT), qPrintable(darkest(on).name()));
    }

    // The money page's cards get shorter when the period becomes "Год": the shadow must go
    // with the card, not stay painted where the card used to end. Read from what is on the
    // screen (the window's backing store), not from a fresh grab, which repaints everything.
    void soft_shadow_follows_its_widget_data() {
        QTest::addColumn<QRect>("after");
        QTest::newRow("shorter") << QRect(40, 40, 200, 60);
        QTest::newRow("narrower") << QRect(40, 40, 80, 200);
        QTest::newRow("moved") << QRect(200, 160, 200, 200);
        QTest::newRow("hidden") << QRect();
    }

    void soft_shadow_follows_its_widget() {
        QFETCH(QRect, after);
        const QRect before(40, 40, 200, 200);
        QWidget host;
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        host.resize(480, 420);
        auto* card = new QFrame(&host);
        card->setAutoFillBackground(true);
        card->setGeometry(before);
        add_soft_shadow(card);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const auto on_screen = [&] {
            QCoreApplication::processEvents();
            return host.screen()->grabWindow(host.winId()).toImage();
        };
        // Just under the card's old bottom edge and right of its old right edge.
        const QPoint below(before.center().x(), before.bottom() + 5);
        const QPoint right(before.right() + 4, before.center().y() + 5);
        const QImage first = on_screen();
        QVERIFY2(first.pixelColor(below).lightness() < 250, "no shadow to begin with");

        if (after.isNull())
            card->hide();
        else
            card->setGeometry(after);
        const QImage then = on_screen();
        for (const QPoint& p : {below, right}) {
            const QRect reach = after.adjusted(-9, -4, 9, 14);
            if (!after.isNull() && reach.contains(p)) continue;  // under the card or its shadow
            QVERIFY2(then.pixelColor(p) == QColor(Qt::white),
                     qPrintable(QStringLiteral("(%1, %2) is %3")
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(then.pixelColor(p).name())));
        }
    }

    // The shadow is put together from pieces: no seam or step where they meet. Along a straight
    // edge every line is the same, left and right mirror each other, and it fades out to the
    // page within its reach.
    void soft_shadow_has_no_seams() {
        QWidget host;
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        host.resize(400, 300);
        const QRect box(60, 50, 231, 141);
        auto* card = new QFrame(&host);
        card->setAutoFillBackground(true);
        card->setGeometry(box);
        add_soft_shadow(card);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = host.grab().toImage();
        const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
        const auto where = [](int x, int y) {
            return qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y));
        };
        // Below the card, from just under it to the end of the shadow.
        for (int y = box.bottom() + 1; y <= box.bottom() + 14; ++y) {
            for (int x = box.left() + 20; x <= box.right() - 20; ++x)
                QVERIFY2(at(x, y) == at(box.center().x(), y), where(x, y));
            for (int d = 0; d <= 19; ++d)
                QVERIFY2(at(box.left() + d, y) == at(box.right() - d, y), where(box.left() + d, y));
        }
        // Beside it, down the whole height, both sides alike.
        for (int y = box.top() - 4; y <= box.bottom() + 14; ++y)
            for (int d = 1; d <= 9; ++d)
                QVERIFY2(at(box.left() - d, y) == at(box.right() + d, y), where(box.left() - d, y));
        for (int y = box.top() + 30; y <= box.bottom() - 20; ++y)
            QVERIFY2(at(box.left() - 3, y) == at(box.left() - 3, box.center().y()), where(60, y));
        QVERIFY(at(box.center().x(), box.bottom() + 3).lightness() < 250);
        QCOMPARE(at(box.center().x(), box.bottom() + 15), QColor(Qt::white));
        QCOMPARE(at(box.left() - 10, box.center().y()), QColor(Qt::white));
    }
};

QTEST_MAIN(TestStyle)
#include "test_style.moc"
