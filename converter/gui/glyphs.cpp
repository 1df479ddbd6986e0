/*
 * Paints the title list's four button glyphs with QPainter on 16-by-16 logical pixels and packs
 * them into a QIcon. Draw makes one pixmap per glyph, scale and state, and GlyphIcon asks for 1x
 * and 2x, normal and disabled: four pixmaps per icon.
 */
#include "converter/gui/glyphs.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace morvane::converter::gui {

namespace {

constexpr int kSize = 16; // logical pixels

const QColor kInk(0x2b, 0x4a, 0x7a);
const QColor kBlue(0x3a, 0x78, 0xc8);
const QColor kLightBlue(0xa9, 0xc8, 0xee);
const QColor kGreen(0x3c, 0x9a, 0x3c);
const QColor kRed(0xd0, 0x3e, 0x32);
const QColor kPaper(0xfb, 0xfb, 0xf8);

QPen Line(const QColor& color, qreal width) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A strip of film with a green plus: add video files.
void DrawAddFiles(QPainter& p) {
    p.setPen(Line(kInk, 1.0));
    p.setBrush(kLightBlue);
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 11), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Four sprocket holes down each edge, 2.5 apart, at y 3.5, 6, 8.5 and 11.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(2.5, 3.5 + i * 2.5, 1.2, 1.2));
        p.drawRect(QRectF(9.3, 3.5 + i * 2.5, 1.2, 1.2));
    }
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.3, 4, 4.4, 8));
    p.setBrush(kGreen);
    // A green disc in the bottom-right quarter (8 to 16), with a white plus centred on 12,12 and
    // reaching 2.2 each way.
    p.drawEllipse(QRectF(8, 8, 8, 8));
    p.setPen(Line(Qt::white, 1.6));
    p.drawLine(QPointF(12, 9.8), QPointF(12, 14.2));
    p.drawLine(QPointF(9.8, 12), QPointF(14.2, 12));
}

void DrawRemove(QPainter& p) {
    p.setPen(Line(kRed, 2.6));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawArrow(QPainter& p, bool up) {
    QPainterPath arrow;
    arrow.moveTo(8, 1.5);
    arrow.lineTo(14.5, 8);
    arrow.lineTo(10.5, 8);
    arrow.lineTo(10.5, 14.5);
    arrow.lineTo(5.5, 14.5);
    arrow.lineTo(5.5, 8);
    arrow.lineTo(1.5, 8);
    arrow.closeSubpath();
    // The down arrow is the up one mirrored: y becomes 16 minus y, so the tip at 1.5 lands at
    // 14.5.
    if (!up) {
        p.translate(0, kSize);
        p.scale(1, -1);
    }
    p.setPen(Line(kInk, 1.0));
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

QPixmap Draw(Glyph glyph, int scale, bool disabled) {
    QPixmap pixmap(kSize * scale, kSize * scale);
    // With the ratio set to the scale, painter coordinates stay 0 to 16 while a 2x pixmap holds 32
    // by 32 pixels.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (disabled)
        p.setOpacity(0.35);
    switch (glyph) {
    case Glyph::AddFiles:
        DrawAddFiles(p);
        break;
    case Glyph::Remove:
        DrawRemove(p);
        break;
    case Glyph::MoveUp:
        DrawArrow(p, true);
        break;
    case Glyph::MoveDown:
        DrawArrow(p, false);
        break;
    }
    return pixmap;
}

} // namespace

QIcon GlyphIcon(Glyph glyph) {
    QIcon icon;
    for (int scale : {1, 2}) {
        icon.addPixmap(Draw(glyph, scale, false), QIcon::Normal);
        icon.addPixmap(Draw(glyph, scale, true), QIcon::Disabled);
    }
    return icon;
}

} // namespace morvane::converter::gui
