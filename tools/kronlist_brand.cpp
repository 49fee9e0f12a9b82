// kronlist-brand ASSETS_DIR
// Draws the brand pictures in the program's palette and writes them into ASSETS_DIR:
// kronlist.ico (16 to 256 px, PNG entries in one .ico) and kronlist_emblem.png (side bar).
// The pictures are committed; run this again only to change them.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

namespace {

struct Palette {
    QColor crown_light, crown_dark, leaves, trunk, ground;
};

// The accent greens of the style sheet for the emblem on the light side bar.
const Palette ON_LIGHT = {QColor("#2f7d50"), QColor("#1f613c"), QColor("#9fceb0"),
                          QColor("#7a4a00"), QColor("#b97920")};
// Light greens on the accent square for the icon, so it reads at 16 px.
const Palette ON_ACCENT = {QColor("#dff1e5"), QColor("#9fceb0"), QColor("#ffffff"),
                           QColor("#fff0d8"), QColor("#fff0d8")};

// A rounded tree crown over a short trunk, drawn into box (a square).
void draw_tree(QPainter& p, const QRectF& box, const Palette& c, bool detailed) {
    const double s = box.width();
    const auto at = [&](double x, double y) { return QPointF(box.x() + x * s, box.y() + y * s); };

    // Trunk with two limbs reaching into the crown.
    QPainterPath trunk;
    trunk.moveTo(at(0.44, 0.92));
    trunk.cubicTo(at(0.46, 0.80), at(0.47, 0.70), at(0.45, 0.58));
    trunk.lineTo(at(0.36, 0.48));
    trunk.lineTo(at(0.40, 0.47));
    trunk.lineTo(at(0.48, 0.55));
    trunk.lineTo(at(0.50, 0.44));
    trunk.lineTo(at(0.53, 0.44));
    trunk.lineTo(at(0.53, 0.55));
    trunk.lineTo(at(0.62, 0.47));
    trunk.lineTo(at(0.65, 0.49));
    trunk.lineTo(at(0.55, 0.60));
    trunk.cubicTo(at(0.54, 0.72), at(0.55, 0.82), at(0.58, 0.92));
    trunk.closeSubpath();

    // Crown: overlapping rounds united into one outline.
    QPainterPath crown;
    const struct {
        double x, y, r;
    } lobes[] = {{0.50, 0.30, 0.21}, {0.31, 0.40, 0.17}, {0.69, 0.40, 0.17},
                 {0.38, 0.22, 0.15}, {0.63, 0.22, 0.15}, {0.50, 0.46, 0.15}};
    for (const auto& l : lobes) {
        QPainterPath round;
        round.addEllipse(at(l.x, l.y), l.r * s, l.r * s);
        crown = crown.united(round);
    }

    p.setPen(Qt::NoPen);
    if (detailed) {
        // Ground line under the tree.
        p.setBrush(c.ground);
        p.drawRoundedRect(QRectF(at(0.24, 0.905), at(0.76, 0.935)), 0.015 * s, 0.015 * s);
    }
    p.setBrush(c.trunk);
    p.drawPath(trunk);

    QLinearGradient fill(at(0.5, 0.08), at(0.5, 0.62));
    fill.setColorAt(0, c.crown_light);
    fill.setColorAt(1, c.crown_dark);
    p.setBrush(fill);
    p.drawPath(crown);

    if (detailed) {
        // A few lighter leaf clusters give the crown depth.
        QColor leaf = c.leaves;
        leaf.setAlpha(150);
        p.setBrush(leaf);
        const struct {
            double x, y, r;
        } spots[] = {{0.40, 0.20, 0.045}, {0.57, 0.16, 0.035}, {0.27, 0.38, 0.035},
                     {0.47, 0.33, 0.03},  {0.68, 0.33, 0.04},  {0.60, 0.44, 0.03}};
        for (const auto& sp : spots) p.drawEllipse(at(sp.x, sp.y), sp.r * s, sp.r * s);
    }
}

QImage icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size, size);
    QRadialGradient face(QPointF(size * 0.35, size * 0.25), size * 0.9);
    face.setColorAt(0, QColor("#287047"));
    face.setColorAt(1, QColor("#1f613c"));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(square, size * 0.2, size * 0.2);
    const double inset = size >= 32 ? size * 0.08 : size * 0.04;
    draw_tree(p, square.adjusted(inset, inset, -inset, -inset), ON_ACCENT, size >= 48);
    return image;
}

QImage emblem_image() {
    const int w = 336, h = 336;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A white disc with the card border, as the cards of the pages.
    p.setPen(QPen(QColor("#d4dfd7"), 3));
    p.setBrush(QColor("#ffffff"));
    p.drawEllipse(QRectF(40, 8, 256, 256));
    draw_tree(p, QRectF(56, 20, 224, 224), ON_LIGHT, true);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(QColor("#174d34"));
    p.drawText(QRectF(0, 268, w, 64), Qt::AlignCenter, QStringLiteral("Кронлист"));
    return image;
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An .ico container whose entries are PNG images (read by Windows Vista on and by Qt).
QByteArray ico_bytes(const QList<QImage>& images) {
    QList<QByteArray> pngs;
    for (const QImage& im : images) pngs << png_bytes(im);
    QByteArray out;
    const auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    put16(0);  // reserved
    put16(1);  // icon
    put16(quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        out.append(char(size >= 256 ? 0 : size));  // 0 means 256
        out.append(char(size >= 256 ? 0 : images[i].height()));
        out.append(char(0));  // no palette
        out.append(char(0));  // reserved
        put16(1);             // colour planes
        put16(32);            // bits per pixel
        put32(quint32(pngs[i].size()));
        put32(offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs) out.append(png);
    return out;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The chevrons of drop-down lists and spin buttons (the style sheet replaces the native ones).
QImage arrow_image(bool up) {
    QImage img(24, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(3, 12);
        path.lineTo(12, 3);
        path.lineTo(21, 12);
    } else {
        path.moveTo(3, 4);
        path.lineTo(12, 13);
        path.lineTo(21, 4);
    }
    QPen pen(QColor(0x4e, 0x5f, 0x56));
    pen.setWidthF(3.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(path);
    p.end();
    img.setDevicePixelRatio(2);
    return img;
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: kronlist-brand ASSETS_DIR\n";
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QList<QImage> sizes;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) sizes << icon_image(size);
    const bool ok = write_file(dir.filePath(QStringLiteral("kronlist.ico")), ico_bytes(sizes)) &&
                    emblem_image().save(dir.filePath(QStringLiteral("kronlist_emblem.png"))) &&
                    arrow_image(false).save(dir.filePath(QStringLiteral("arrow_down.png"))) &&
                    arrow_image(true).save(dir.filePath(QStringLiteral("arrow_up.png")));
    if (!ok) err << "cannot write the brand pictures into " << dir.path() << "\n";
    return ok ? 0 : 2;
}
