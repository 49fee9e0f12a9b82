// The style sheet as the user sees it: pictures of real widgets under the window's sheet.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "editors/date_edit.h"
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
};

QTEST_MAIN(TestStyle)
#include "test_style.moc"
