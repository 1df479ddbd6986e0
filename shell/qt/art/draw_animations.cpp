// morvane-draw-animations FOLDER: draws the frames of the progress window's
// four built-in animations into FOLDER/FMovieN/NNN.png and writes
// FOLDER/animations.qrc. The build then joins each set of frames into
// FOLDER/FMovieN.gif (join_animations.cmake) and builds them into the shell.
//
// The animations are 344 x 116 pixels (the progress window's animation area),
// 36 frames at 18 frames per second, looping:
//   FMovie1  a disc being written: the laser runs out from the hub and the
//            written ring grows behind it
//   FMovie2  a film strip running into a disc
//   FMovie3  files flying from a folder onto a disc
//   FMovie4  a disc going into a player that shows a play sign
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

namespace {

constexpr int kWidth = 344;
constexpr int kHeight = 116;
constexpr int kFrames = 36;

const QColor kInk(0x33, 0x3d, 0x4d);
const QColor kBlue(0x2f, 0x6f, 0xb8);
const QColor kLightBlue(0x84, 0xaa, 0xd5);
const QColor kOrange(0xf0, 0x8a, 0x24);
const QColor kRed(0xd8, 0x3b, 0x2b);
const QColor kSky(0xf4, 0xf8, 0xfc);

// Position in the loop, 0 .. 1.
using Draw = std::function<void(QPainter&, double)>;

QPen Line(const QColor& color, qreal width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Background(QPainter& p) {
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, Qt::white);
    sky.setColorAt(1, kSky);
    p.fillRect(QRectF(0, 0, kWidth, kHeight), sky);
    // A soft floor line.
    p.setPen(Line(QColor(0xdd, 0xe5, 0xef), 1));
    p.drawLine(QPointF(16, kHeight - 10.5), QPointF(kWidth - 16, kHeight - 10.5));
}

// A disc of RADIUS at CENTRE turned by ANGLE degrees; WRITTEN (0 .. 1) is the
// share of the data area already written, as a darker ring from the hub out.
void DrawDisc(QPainter& p, QPointF centre, qreal radius, qreal angle, qreal written) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    QRadialGradient face(QPointF(0, 0), radius);
    face.setColorAt(0.0, QColor(0xf7, 0xf9, 0xfc));
    face.setColorAt(0.6, QColor(0xdc, 0xe6, 0xf2));
    face.setColorAt(1.0, QColor(0xc3, 0xd2, 0xe6));
    p.setPen(Line(kInk, 1.2));
    p.setBrush(face);
    p.drawEllipse(QPointF(0, 0), radius, radius);
    const qreal inner = radius * 0.34;
    if (written > 0) {
        const qreal outer = inner + (radius * 0.94 - inner) * written;
        QPainterPath ring;
        ring.addEllipse(QPointF(0, 0), outer, outer);
        ring.addEllipse(QPointF(0, 0), inner, inner);
        QColor burnt = kBlue;
        burnt.setAlpha(190);
        p.setPen(Qt::NoPen);
        p.setBrush(burnt);
        p.drawPath(ring);
    }
    // The rainbow glint that shows the disc turning.
    QConicalGradient glint(QPointF(0, 0), 0);
    glint.setColorAt(0.00, QColor(255, 255, 255, 0));
    glint.setColorAt(0.08, QColor(255, 255, 255, 170));
    glint.setColorAt(0.16, QColor(255, 255, 255, 0));
    glint.setColorAt(0.50, QColor(255, 255, 255, 0));
    glint.setColorAt(0.58, QColor(255, 255, 255, 140));
    glint.setColorAt(0.66, QColor(255, 255, 255, 0));
    glint.setColorAt(1.00, QColor(255, 255, 255, 0));
    p.setBrush(glint);
    p.drawEllipse(QPointF(0, 0), radius * 0.95, radius * 0.95);
    // Hub.
    p.setPen(Line(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), radius * 0.3, radius * 0.3);
    p.setBrush(kSky);
    p.drawEllipse(QPointF(0, 0), radius * 0.12, radius * 0.12);
    p.restore();
}

// A little document sheet with its corner folded.
void DrawSheet(QPainter& p, QPointF topLeft, qreal scale, const QColor& band) {
    p.save();
    p.translate(topLeft);
    p.scale(scale, scale);
    QPainterPath sheet;
    sheet.moveTo(0, 0);
    sheet.lineTo(10, 0);
    sheet.lineTo(14, 4);
    sheet.lineTo(14, 18);
    sheet.lineTo(0, 18);
    sheet.closeSubpath();
    p.setPen(Line(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRect(QRectF(2.5, 6, 9, 3));
    p.setPen(Line(kInk.lighter(180), 0.8));
    p.drawLine(QPointF(2.5, 12), QPointF(11.5, 12));
    p.drawLine(QPointF(2.5, 14.5), QPointF(9, 14.5));
    p.restore();
}

void DrawFolder(QPainter& p, QRectF box) {
    p.setPen(Line(kInk, 1.2));
    p.setBrush(QColor(0xf6, 0xc3, 0x5c));
    QPainterPath back;
    back.moveTo(box.left(), box.top() + 6);
    back.lineTo(box.left(), box.top());
    back.lineTo(box.left() + box.width() * 0.38, box.top());
    back.lineTo(box.left() + box.width() * 0.46, box.top() + 6);
    back.lineTo(box.right(), box.top() + 6);
    back.lineTo(box.right(), box.bottom());
    back.lineTo(box.left(), box.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xfb, 0xd7, 0x84));
    p.drawRect(QRectF(box.left(), box.top() + 11, box.width(), box.height() - 11));
}

// FMovie1: the disc turns under the recorder's laser; the written ring grows.
void DiscBeingWritten(QPainter& p, double t) {
    Background(p);
    const QPointF centre(kWidth / 2.0, 58);
    const qreal radius = 48;
    DrawDisc(p, centre, radius, t * 360.0 * 3, t);
    // The laser head on its rail, moving out with the written ring.
    const qreal inner = radius * 0.34;
    const qreal reach = inner + (radius * 0.94 - inner) * t;
    const QPointF spot(centre.x() + reach, centre.y());
    p.setPen(Line(kInk.lighter(150), 2));
    p.drawLine(QPointF(centre.x() + inner, centre.y() + 52),
               QPointF(centre.x() + 120, centre.y() + 52));
    QLinearGradient beam(spot, QPointF(spot.x(), centre.y() + 46));
    beam.setColorAt(0, QColor(255, 60, 40, 230));
    beam.setColorAt(1, QColor(255, 60, 40, 60));
    p.setPen(Line(QColor(255, 60, 40, 200), 2));
    p.drawLine(spot, QPointF(spot.x(), centre.y() + 44));
    p.setPen(Line(kInk, 1.2));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(spot.x() - 9, centre.y() + 44, 18, 11), 2, 2);
    QRadialGradient glow(spot, 7);
    glow.setColorAt(0, QColor(255, 240, 200, 255));
    glow.setColorAt(1, QColor(255, 80, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(spot, 7, 7);
    // A percentage strip on the left: blocks lighting up.
    for (int i = 0; i < 10; ++i) {
        const bool lit = i < std::floor(t * 11);
        p.setPen(Line(kInk.lighter(160), 1));
        p.setBrush(lit ? kLightBlue : QColor(Qt::white));
        p.drawRoundedRect(QRectF(24 + (i % 2) * 14, 16 + (i / 2) * 17, 11, 13), 2, 2);
    }
}

// FMovie2: a film strip runs from the left into the disc on the right.
void FilmIntoDisc(QPainter& p, double t) {
    Background(p);
    const QPointF discCentre(272, 56);
    DrawDisc(p, discCentre, 44, t * 360.0 * 2,
             0.35 + 0.5 * (0.5 - 0.5 * std::cos(t * 2 * std::numbers::pi)));
    // The strip: a band with sprocket holes and frames, scrolling right.
    const qreal top = 36;
    const qreal height = 40;
    p.save();
    p.setClipRect(QRectF(0, 0, discCentre.x() - 20, kHeight));
    p.setPen(Line(kInk, 1.2));
    p.setBrush(QColor(0x3a, 0x42, 0x52));
    p.drawRect(QRectF(-4, top, discCentre.x(), height));
    const qreal frameWidth = 44;
    const qreal shift = std::fmod(t * frameWidth * 3, frameWidth);
    const QColor scenes[] = {kLightBlue, kOrange.lighter(130), QColor(0x9b, 0xd1, 0x8c),
                             kLightBlue.lighter(115)};
    for (int i = -1; i < 6; ++i) {
        const qreal x = 8 + i * frameWidth + shift;
        // Sprocket holes.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int h = 0; h < 3; ++h) {
            p.drawRoundedRect(QRectF(x + 4 + h * 13, top + 3, 7, 4), 1, 1);
            p.drawRoundedRect(QRectF(x + 4 + h * 13, top + height - 7, 7, 4), 1, 1);
        }
        // The picture in the frame: a little landscape.
        const QRectF frame(x + 3, top + 10, frameWidth - 6, height - 20);
        const int scene = ((i + 40) - static_cast<int>(std::floor(t * 3))) % 4;
        p.setBrush(scenes[scene]);
        p.drawRect(frame);
        p.setBrush(QColor(0xff, 0xe0, 0x6a));
        p.drawEllipse(QPointF(frame.right() - 9, frame.top() + 6), 3.5, 3.5);
        QPainterPath hill;
        hill.moveTo(frame.left(), frame.bottom());
        hill.quadTo(frame.left() + frame.width() * 0.35, frame.top() + 6,
                    frame.left() + frame.width() * 0.7, frame.bottom());
        hill.closeSubpath();
        p.setBrush(QColor(0x4f, 0x8f, 0x4a));
        p.drawPath(hill);
    }
    p.restore();
    // The strip's end fading under the disc's edge.
    QLinearGradient fade(discCentre.x() - 60, 0, discCentre.x() - 20, 0);
    fade.setColorAt(0, QColor(255, 255, 255, 0));
    fade.setColorAt(1, QColor(255, 255, 255, 220));
    p.fillRect(QRectF(discCentre.x() - 60, top - 1, 40, height + 2), fade);
}

// FMovie3: sheets fly from a folder on the left onto a disc on the right.
void FilesOntoDisc(QPainter& p, double t) {
    Background(p);
    DrawFolder(p, QRectF(30, 40, 58, 46));
    const QPointF discCentre(282, 58);
    DrawDisc(p, discCentre, 40, t * 360.0, 0.2 + 0.6 * t);
    const QColor bands[] = {kBlue, kOrange, kRed};
    for (int i = 0; i < 3; ++i) {
        const double u = std::fmod(t + i / 3.0, 1.0);
        const qreal x = 60 + (discCentre.x() - 70) * u;
        const qreal arc = std::sin(u * std::numbers::pi);
        const qreal y = 46 - 38 * arc;
        const qreal scale = 1.1 - 0.35 * u;
        p.save();
        p.translate(x, y);
        p.rotate(-12 + 24 * u);
        QColor shadow(0, 0, 0, static_cast<int>(30 * arc));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(QPointF(6, 62 + 38 * arc), 9 * scale, 2.5);
        DrawSheet(p, QPointF(0, 0), scale, bands[i]);
        p.restore();
    }
    // Dotted path from the folder to the disc.
    p.setPen(QPen(kLightBlue, 1.5, Qt::DotLine));
    QPainterPath trail;
    trail.moveTo(70, 52);
    trail.quadTo(170, -10, discCentre.x() - 30, 48);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trail);
}

// FMovie4: a disc slides into a player; the screen above shows a play sign.
void DiscIntoPlayer(QPainter& p, double t) {
    Background(p);
    // The television.
    const QRectF tv(184, 8, 120, 74);
    p.setPen(Line(kInk, 1.4));
    p.setBrush(QColor(0x4a, 0x52, 0x60));
    p.drawRoundedRect(tv, 6, 6);
    const QRectF screen = tv.adjusted(7, 7, -7, -7);
    const double on = std::clamp((t - 0.55) / 0.15, 0.0, 1.0);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor::fromRgbF(0.12 + 0.4 * on, 0.16 + 0.5 * on, 0.22 + 0.6 * on));
    glass.setColorAt(1, QColor::fromRgbF(0.08 + 0.25 * on, 0.1 + 0.35 * on, 0.16 + 0.5 * on));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRoundedRect(screen, 3, 3);
    if (on > 0) {
        const qreal pulse = 1.0 + 0.08 * std::sin(t * 8 * std::numbers::pi);
        QPolygonF play;
        const QPointF c = screen.center();
        play << QPointF(c.x() - 9 * pulse, c.y() - 12 * pulse) << QPointF(c.x() + 13 * pulse, c.y())
             << QPointF(c.x() - 9 * pulse, c.y() + 12 * pulse);
        QColor white(255, 255, 255, static_cast<int>(230 * on));
        p.setBrush(white);
        p.drawPolygon(play);
    }
    p.setPen(Line(kInk, 1.4));
    p.drawLine(QPointF(tv.center().x() - 12, tv.bottom() + 1),
               QPointF(tv.center().x() + 12, tv.bottom() + 1));
    // The player under it with its tray.
    const QRectF player(176, 88, 136, 17);
    p.setBrush(QColor(0xd9, 0xdf, 0xe8));
    p.drawRoundedRect(player, 3, 3);
    p.setBrush(kInk);
    p.drawRect(QRectF(player.left() + 12, player.top() + 7, 56, 3));
    p.setBrush(on > 0 ? QColor(0x5c, 0xd1, 0x6a) : QColor(0x9a, 0xa3, 0xb0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(player.right() - 14, player.center().y()), 3, 3);
    // The disc: slides from the left towards the tray and shrinks into it.
    const double slide = std::clamp(t / 0.5, 0.0, 1.0);
    const double eased = 0.5 - 0.5 * std::cos(slide * std::numbers::pi);
    if (t < 0.55) {
        const qreal x = 60 + (player.left() + 40 - 60) * eased;
        const qreal y = 54 + (player.top() + 8 - 54) * eased;
        const qreal radius = 36 - 26 * eased;
        DrawDisc(p, QPointF(x, y), radius, t * 720, 1.0);
    }
    // A small stack of discs waiting on the left.
    for (int i = 0; i < 3; ++i) {
        p.setPen(Line(kInk, 1.0));
        p.setBrush(i == 2 ? kLightBlue : QColor(0xdc, 0xe6, 0xf2));
        p.drawEllipse(QRectF(22, 92 - i * 4, 60, 10));
    }
}

bool WriteAnimation(const QString& folder, int number, const Draw& draw, QTextStream& qrc) {
    const QString name = QString("FMovie%1").arg(number);
    QDir frames(folder + "/" + name);
    if (!frames.mkpath(".")) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(frames.path()));
        return false;
    }
    for (int i = 0; i < kFrames; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter, static_cast<double>(i) / kFrames);
        }
        const QString file = frames.filePath(QString("%1.png").arg(i, 3, 10, QChar('0')));
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    qrc << "    <file>" << name << ".gif</file>\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: morvane-draw-animations FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    QString qrcText;
    QTextStream qrc(&qrcText);
    qrc << "<!DOCTYPE RCC><RCC version=\"1.0\">\n  <qresource prefix=\"/morvane/animations\">\n";
    const Draw draws[] = {DiscBeingWritten, FilmIntoDisc, FilesOntoDisc, DiscIntoPlayer};
    for (int n = 0; n < 4; ++n)
        if (!WriteAnimation(folder, n + 1, draws[n], qrc))
            return 1;
    qrc << "  </qresource>\n</RCC>\n";
    qrc.flush();
    QFile file(folder + "/animations.qrc");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(qrcText.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s/animations.qrc\n", argv[1]);
        return 1;
    }
    return 0;
}
