// morvane-draw-pictures FOLDER: draws the shell's pictures (toolbar glyphs,
// the preferences button glyph, the welcome window's pictures and
// background, the download windows' backgrounds, the programs' window
// icons) as PNG files at 1x and 2x
// ("name.png" and "name@2x.png") into FOLDER, and writes FOLDER/pictures.qrc
// naming them for the resource compiler. Every picture is vector drawing on
// a small grid, so both scales come out crisp.
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

struct Picture {
    QString name;
    QSize size; // at 1x, in logical pixels
    Draw draw;  // draws in logical pixels
};

const QColor kInk(0x2b, 0x4a, 0x7a);
const QColor kBlue(0x3a, 0x78, 0xc8);
const QColor kLightBlue(0xa9, 0xc8, 0xee);
const QColor kOrange(0xf0, 0x8a, 0x24);
const QColor kGreen(0x4c, 0xa6, 0x4c);
const QColor kRed(0xd9, 0x4a, 0x3d);
const QColor kPaper(0xfb, 0xfb, 0xf8);

// Round joins and caps keep stroke ends soft at these small sizes. The default width is one
// logical pixel.
QPen Line(const QColor& color, qreal width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Toolbar glyphs: 15 x 15 logical pixels, strokes on half-pixel centres.

void DrawHome(QPainter& p) {
    // The roof is an open path drawn with no brush, so only its two slanted strokes show; the
    // house body drawn next overlaps their lower ends.
    QPainterPath roof;
    roof.moveTo(1.5, 7.5);
    roof.lineTo(7.5, 1.5);
    roof.lineTo(13.5, 7.5);
    p.setPen(Line(kRed, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roof);
    p.setPen(Line(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 7.5, 8, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(6.5, 9.5, 2, 4));
    p.setBrush(kOrange);
    p.drawRect(QRectF(10, 2, 2, 3.5));
}

void DrawEnvelope(QPainter& p, const QRectF& r) {
    p.setPen(Line(kInk));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 1, 1);
    QPainterPath flap;
    flap.moveTo(r.left(), r.top());
    // The flap's tip lies at the centre, 60% of the way down. For the toolbar's 12 x 8 envelope at
    // (1.5, 3.5), that is (7.5, 8.3).
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.6);
    flap.lineTo(r.right(), r.top());
    p.setPen(Line(kBlue));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

void DrawSupport(QPainter& p) {
    DrawEnvelope(p, QRectF(1.5, 3.5, 12, 8));
}

void DrawPrograms(QPainter& p) {
    p.setPen(Qt::NoPen);
    const QColor colors[] = {kBlue, kOrange, kGreen, kRed};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        // A 2 x 2 grid of 5.5-unit squares with a one-unit gap. For i = 3 the square is in column
        // 1, row 1, so it starts at (8, 8) and ends at 13.5.
        p.drawRoundedRect(QRectF(1.5 + (i % 2) * 6.5, 1.5 + (i / 2) * 6.5, 5.5, 5.5), 1.2, 1.2);
    }
}

void DrawBubble(QPainter& p, const QRectF& r, bool tailLeft, const QColor& fill) {
    QPainterPath bubble;
    bubble.addRoundedRect(r, 2, 2);
    QPainterPath tail;
    // The tail sits 2.5 units in from the chosen bottom corner. Its tip points outwards, two units
    // further left or right and 2.5 below the bubble's bottom edge.
    const qreal x = tailLeft ? r.left() + 2.5 : r.right() - 2.5;
    tail.moveTo(x - 1.5, r.bottom() - 0.5);
    tail.lineTo(tailLeft ? x - 2 : x + 2, r.bottom() + 2.5);
    tail.lineTo(x + 1.5, r.bottom() - 0.5);
    p.setPen(Line(kInk));
    p.setBrush(fill);
    // Uniting bubble and tail into one path gives a single outline, with no seam where the tail
    // meets the rounded rectangle.
    p.drawPath(bubble.united(tail));
}

void DrawForum(QPainter& p) {
    // The lower-right bubble is drawn first, so the paper-filled upper-left one overlaps it and
    // reads as in front.
    DrawBubble(p, QRectF(5.5, 5.5, 8, 5), false, kLightBlue);
    DrawBubble(p, QRectF(1.5, 1.5, 8, 5), true, kPaper);
}

void DrawNews(QPainter& p) {
    p.setPen(Line(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 1.5, 10, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(4, 3, 7, 2.5));
    p.setPen(Line(kInk.lighter(160)));
    // Starting at 7.5 and stepping 2 while below 13, this draws three lines: at 7.5, 9.5 and 11.5.
    for (qreal y = 7.5; y < 13; y += 2)
        p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
}

void DrawBell(QPainter& p, qreal s) {
    // On a 15-unit grid scaled by s.
    p.save();
    // The restore at the end undoes this scale, so callers keep their own transform. At s = 1.4
    // the 15-unit grid spans 21 units.
    p.scale(s, s);
    QPainterPath bell;
    bell.moveTo(2.5, 11.5);
    bell.cubicTo(4, 10, 3.5, 8, 3.8, 6);
    bell.cubicTo(4.2, 3, 6, 2.2, 7.5, 2.2);
    bell.cubicTo(9, 2.2, 10.8, 3, 11.2, 6);
    bell.cubicTo(11.5, 8, 11, 10, 12.5, 11.5);
    bell.closeSubpath();
    p.setPen(Line(kInk, 1.0));
    p.setBrush(kOrange);
    p.drawPath(bell);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(7.5, 12.8), 1.3, 1.3);
    p.restore();
}

void DrawSubscription(QPainter& p) {
    DrawBell(p, 1.0);
}

void DrawHowTo(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1, 1, 13, 13));
    QPainterPath mark;
    // The hook is two cubic curves ending at (7.5, 9), which leaves room for the dot centred at
    // 11.3 below it.
    mark.moveTo(5.3, 5.6);
    mark.cubicTo(5.3, 3.2, 9.7, 3.2, 9.7, 5.6);
    mark.cubicTo(9.7, 7.2, 7.5, 7.2, 7.5, 9.0);
    p.setPen(Line(Qt::white, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(7.5, 11.3), 1.0, 1.0);
}

// The preferences button glyph (16 x 16): a gear.
void DrawGear(QPainter& p) {
    const QPointF c(8, 8);
    QPainterPath gear;
    const int teeth = 8;
    // The outline goes round the centre in 16 steps of pi/8 radians. Even steps draw a chord at
    // radius 7 (a tooth tip) and odd steps a chord at 5.4 (the root). The lineTo from one step's
    // end to the next step's start is radial and forms each flank, which gives 8 teeth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = (i * M_PI) / teeth;
        const qreal next = ((i + 1) * M_PI) / teeth;
        const qreal r = i % 2 == 0 ? 7.0 : 5.4;
        const QPointF a = c + QPointF(std::cos(angle), std::sin(angle)) * r;
        const QPointF b = c + QPointF(std::cos(next), std::sin(next)) * r;
        if (i == 0)
            gear.moveTo(a);
        else
            gear.lineTo(a);
        gear.lineTo(b);
    }
    gear.closeSubpath();
    // The hole is subtracted from the gear path rather than painted, so it stays transparent on
    // the transparent image.
    QPainterPath hole;
    hole.addEllipse(c, 2.2, 2.2);
    p.setPen(Line(kInk, 0.8));
    // The gradient runs over the glyph's full 16-unit height in logical coordinates, lighter at
    // the top.
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, QColor(0x9a, 0xa7, 0xb8));
    fill.setColorAt(1, QColor(0x5d, 0x6b, 0x80));
    p.setBrush(fill);
    p.drawPath(gear.subtracted(hole));
}

// The programs' window icons: a disc with the program's mark, on a 32-unit
// grid scaled to the icon's size.
void DrawDisc(QPainter& p, qreal size, const QColor& accent, const Draw& mark) {
    p.save();
    // Scaling by size / 32 lets one set of coordinates serve every icon size. A 16-pixel icon
    // draws at half scale and a 128-pixel one at four times; Write's 2x device pixel ratio applies
    // on top of this.
    p.scale(size / 32.0, size / 32.0);
    QRadialGradient shine(QPointF(12, 10), 22);
    shine.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    shine.setColorAt(0.6, QColor(0xc6, 0xd2, 0xe2));
    shine.setColorAt(1, QColor(0x9d, 0xae, 0xc6));
    p.setPen(Line(kInk, 1.2));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(Line(accent.darker(130), 1.0));
    p.setBrush(accent);
    p.drawEllipse(QRectF(10.5, 10.5, 11, 11));
    p.setPen(Line(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 14, 4, 4));
    // The mark runs inside the same scaled transform before the restore, so its coordinates are on
    // the 32-unit grid too.
    mark(p);
    p.restore();
}

void DrawAmbrelIcon(QPainter& p, qreal size) {
    DrawDisc(p, size, kBlue, [](QPainter& q) {
        // A film frame in the lower right corner: the converter's videos.
        q.setPen(Line(kInk, 1.0));
        q.setBrush(kOrange);
        q.drawRoundedRect(QRectF(18.5, 20.5, 12, 9), 1.5, 1.5);
        q.setPen(Qt::NoPen);
        q.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i) {
            // These are three pairs of white sprocket holes along the frame's top and bottom
            // edges, at x = 20, 23.5 and 27.
            q.drawRect(QRectF(20 + i * 3.5, 21.8, 1.8, 1.4));
            q.drawRect(QRectF(20 + i * 3.5, 26.8, 1.8, 1.4));
        }
    });
}

void DrawTorveskIcon(QPainter& p, qreal size) {
    DrawDisc(p, size, kRed, [](QPainter& q) {
        // A flame in the lower right corner: the burner.
        QPainterPath flame;
        flame.moveTo(24.5, 31);
        flame.cubicTo(19.5, 31, 18.5, 26, 21.5, 22.5);
        flame.cubicTo(21.5, 25, 23, 25.5, 23.5, 25);
        flame.cubicTo(22.5, 22, 24.5, 19.5, 27, 18);
        flame.cubicTo(26.5, 21, 30.5, 23.5, 29.5, 27.5);
        flame.cubicTo(29, 29.8, 27, 31, 24.5, 31);
        q.setPen(Line(QColor(0x9a, 0x3a, 0x10), 0.9));
        // The gradient spans the flame from its top near y 18 to its base at 31, yellow above and
        // orange below.
        QLinearGradient fill(0, 18, 0, 31);
        fill.setColorAt(0, QColor(0xff, 0xd2, 0x4a));
        fill.setColorAt(1, kOrange);
        q.setBrush(fill);
        q.drawPath(flame);
    });
}

// The welcome window's pictures: 48 x 48, the toolbar glyphs' motifs drawn
// larger and with more detail.
void DrawWelcomeNews(QPainter& p) {
    p.setPen(Line(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(8.5, 5.5, 31, 38), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(12, 9, 24, 7));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(12, 19, 10, 9));
    p.setPen(Line(kInk.lighter(170), 1.5));
    // Short lines sit beside the light blue picture at y 20.5, 23.5 and 26.5. Full-width lines
    // follow below at 32.5, 35.5 and 38.5.
    for (qreal y = 20.5; y < 28; y += 3)
        p.drawLine(QPointF(25, y), QPointF(35, y));
    for (qreal y = 32.5; y < 41; y += 3)
        p.drawLine(QPointF(12.5, y), QPointF(35, y));
}

void DrawWelcomeSubscribe(QPainter& p) {
    DrawEnvelope(p, QRectF(4.5, 12.5, 34, 24));
    p.save();
    // After translating to (24, 2) and scaling by 1.4, the bell's grid covers x 24 to 45 and y 2
    // to 23. It overlaps the envelope's upper right while staying inside 48.
    p.translate(24, 2);
    DrawBell(p, 1.4);
    p.restore();
}

void DrawWelcomeForum(QPainter& p) {
    p.save();
    // Scaling by 3 turns the forum glyph's 15-unit grid into 45 of the 48 units. The pens scale
    // with it, so outlines become three units wide.
    p.scale(3.0, 3.0);
    DrawForum(p);
    p.restore();
}

// The welcome window's upper area: white with soft blue bands.
void DrawWelcomeBackground(QPainter& p) {
    p.fillRect(QRectF(0, 0, 368, 156), Qt::white);
    // Three bands are drawn, each 10 units lower and more opaque than the last (alpha 50, 80,
    // 110). Each is filled down to the bottom edge, so they stack into a deeper blue at the foot.
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        const qreal y = 118 + i * 10;
        band.moveTo(0, y);
        // The control points shift with i, so each band's wave differs. The right end lies 12
        // above the left; band 0 runs from y 118 to 106.
        band.cubicTo(120, y - 30 + i * 6, 250, y + 26 - i * 4, 368, y - 12);
        band.lineTo(368, 156);
        band.lineTo(0, 156);
        band.closeSubpath();
        QColor color = kLightBlue;
        color.setAlpha(50 + i * 30);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(band);
    }
}

// The download window's upper panel (365 x 108): white with the soft blue
// bands of the welcome window along its foot and, faint in the right-hand
// corner, an arrow going down into a tray.
void DrawDownloadBackground(QPainter& p) {
    const qreal w = 365, h = 108;
    p.fillRect(QRectF(0, 0, w, h), Qt::white);
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        // This is the welcome background's band scheme squeezed into a shorter panel. The bands
        // start at 84, 91 and 98, with alpha 40, 65 and 90.
        const qreal y = 84 + i * 7;
        band.moveTo(0, y);
        band.cubicTo(120, y - 20 + i * 4, 240, y + 18 - i * 3, w, y - 8);
        band.lineTo(w, h);
        band.lineTo(0, h);
        band.closeSubpath();
        QColor color = kLightBlue;
        color.setAlpha(40 + i * 25);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(band);
    }
    // Arrow and tray share one colour at alpha 34, so they show only faintly. The tray is an open
    // stroked path and the arrow a filled one.
    QColor mark = kBlue;
    mark.setAlpha(34);
    p.setPen(Line(mark, 3.0));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(326, 22);
    tray.lineTo(326, 30);
    tray.lineTo(352, 30);
    tray.lineTo(352, 22);
    p.drawPath(tray);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    QPainterPath arrow;
    // The shaft spans x 336 to 342 and the head 331 to 347. Its tip at (339, 24) dips below the
    // tray's top ends at y 22.
    arrow.moveTo(336, 4);
    arrow.lineTo(342, 4);
    arrow.lineTo(342, 14);
    arrow.lineTo(347, 14);
    arrow.lineTo(339, 24);
    arrow.lineTo(331, 14);
    arrow.lineTo(336, 14);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// The thank-you window's upper area (361 x 120): white, a soft blue glow
// where the converter's picture sits on the left, and the bands along the
// foot.
void DrawFinishDownloadBackground(QPainter& p) {
    const qreal w = 361, h = 120;
    p.fillRect(QRectF(0, 0, w, h), Qt::white);
    // The gradient's radius equals the ellipse's, so the glow fades to fully transparent exactly
    // at the ellipse edge.
    QRadialGradient glow(QPointF(44, 60), 52);
    QColor centre = kLightBlue;
    centre.setAlpha(120);
    QColor edge = kLightBlue;
    edge.setAlpha(0);
    glow.setColorAt(0, centre);
    glow.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(44, 60), 52, 52);
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        // The bands here start at y 100, 106 and 112, closer together than in the taller welcome
        // background.
        const qreal y = 100 + i * 6;
        band.moveTo(0, y);
        band.cubicTo(110, y - 16 + i * 4, 230, y + 14 - i * 3, w, y - 6);
        band.lineTo(w, h);
        band.lineTo(0, h);
        band.closeSubpath();
        QColor color = kLightBlue;
        color.setAlpha(40 + i * 25);
        p.setBrush(color);
        p.drawPath(band);
    }
}

std::vector<Picture> Pictures() {
    std::vector<Picture> pictures = {
        {"tbtnHome", {15, 15}, DrawHome},
        {"tbtnSupport", {15, 15}, DrawSupport},
        {"tbtnPrograms", {15, 15}, DrawPrograms},
        {"tbtnForum", {15, 15}, DrawForum},
        {"tbtnNews", {15, 15}, DrawNews},
        {"tbtnSubscription", {15, 15}, DrawSubscription},
        {"tbtnHowTo", {15, 15}, DrawHowTo},
        {"btnPreferences", {16, 16}, DrawGear},
        {"welcomeNews", {48, 48}, DrawWelcomeNews},
        {"welcomeSubscribe", {48, 48}, DrawWelcomeSubscribe},
        {"welcomeForum", {48, 48}, DrawWelcomeForum},
        {"welcomeBackground", {368, 156}, DrawWelcomeBackground},
        {"downloadBackground", {365, 108}, DrawDownloadBackground},
        {"finishDownloadBackground", {361, 120}, DrawFinishDownloadBackground},
    };
    // Each program gets one icon at each of five sizes, 16 to 128, ten entries in all; Write later
    // saves every entry at both scales.
    for (int size : {16, 32, 48, 64, 128}) {
        // Capturing size by value gives each entry its own copy, which it still needs when Write
        // calls it after the loop has ended.
        pictures.push_back({QString("Ambrel-%1").arg(size), {size, size}, [size](QPainter& p) {
                                DrawAmbrelIcon(p, size);
                            }});
        pictures.push_back({QString("Torvesk-%1").arg(size), {size, size}, [size](QPainter& p) {
                                DrawTorveskIcon(p, size);
                            }});
    }
    return pictures;
}

bool Write(const Picture& picture, const QString& folder, int scale, QStringList& files) {
    // The bitmap is picture.size times scale pixels, for example 30 x 30 for a 15 x 15 glyph at
    // 2x. Setting the device pixel ratio to scale makes the painter's coordinates logical, so draw
    // keeps its 1x numbers, and the transparent fill leaves undrawn areas see-through.
    QImage image(picture.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    {
        // The painter is destroyed at the end of this block, which ends painting before the image
        // is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.draw(painter);
    }
    const QString name = picture.name + (scale == 1 ? QString(".png") : QString("@2x.png"));
    if (!image.save(folder + "/" + name, "PNG")) {
        std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(folder), qPrintable(name));
        return false;
    }
    // Names collect in the order written, which becomes their order in pictures.qrc.
    files << name;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: morvane-draw-pictures FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    QStringList files;
    // Each picture's 1x file is written before its 2x one. The first failure ends the program with
    // 1, leaving earlier files in place and writing no pictures.qrc.
    for (const Picture& picture : Pictures()) {
        if (!Write(picture, folder, 1, files) || !Write(picture, folder, 2, files))
            return 1;
    }
    QFile qrc(folder + "/pictures.qrc");
    // A failure to open the qrc file exits with 1 and prints no message.
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // out is destroyed before qrc, and QTextStream flushes when destroyed, so the text reaches the
    // file before it closes.
    QTextStream out(&qrc);
    // File names are relative to the qrc's folder. The prefix makes each picture available as
    // :/morvane/pictures/ followed by its file name.
    out << "<RCC>\n  <qresource prefix=\"/morvane/pictures\">\n";
    for (const QString& file : files)
        out << "    <file>" << file << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return 0;
}
