#include "ui/windows/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace win {
namespace {

// The 16-colour palette the pictures keep to.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kYellow(255, 255, 0);
const QColor kOlive(128, 128, 0);

// A chevron pointing down inside the unit square (0..32), its tip at tipY.
QPolygonF chevronDown(double cx, double tipY, double halfWidth, double depth, double thickness) {
    return QPolygonF({QPointF(cx - halfWidth, tipY - depth), QPointF(cx, tipY - thickness),
                      QPointF(cx + halfWidth, tipY - depth), QPointF(cx + halfWidth, tipY - depth + thickness),
                      QPointF(cx, tipY), QPointF(cx - halfWidth, tipY - depth + thickness)});
}

void fillShape(QPainter& p, const QPolygonF& shape, const QColor& fill, const QColor& edge) {
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawPolygon(shape);
}

void drawCross(QPainter& p, QPointF centre, double half, double thickness) {
    QPainterPath path;
    const double t = thickness / 2;
    path.addPolygon(QPolygonF({centre + QPointF(-half, -half + t), centre + QPointF(-half + t, -half),
                               centre + QPointF(half, half - t), centre + QPointF(half - t, half)}));
    path.closeSubpath();
    path.addPolygon(QPolygonF({centre + QPointF(half - t, -half), centre + QPointF(half, -half + t),
                               centre + QPointF(-half + t, half), centre + QPointF(-half, half - t)}));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(kMaroon, 1.0));
    p.setBrush(kRed);
    p.drawPath(path.simplified());
}

// A white cabinet: a box in oblique view with two drawers and their handles.
void drawCabinet(QPainter& p) {
    const QPolygonF top({QPointF(6, 8), QPointF(12, 3), QPointF(28, 3), QPointF(22, 8)});
    const QPolygonF side({QPointF(22, 8), QPointF(28, 3), QPointF(28, 24), QPointF(22, 29)});
    const QRectF front(6, 8, 16, 21);
    p.setPen(QPen(kBlack, 1.0));
    p.setBrush(kWhite);
    p.drawPolygon(top);
    p.setBrush(kSilver);
    p.drawPolygon(side);
    p.setBrush(kWhite);
    p.drawRect(front);
    p.setBrush(kWhite);
    p.drawRect(QRectF(8, 10.5, 12, 7.5));
    p.drawRect(QRectF(8, 19.5, 12, 7.5));
    p.setBrush(kGrey);
    p.drawRect(QRectF(12, 13, 4, 2));
    p.drawRect(QRectF(12, 22, 4, 2));
}

// A folder seen from the front, with its tab at the top left; open, the front leans
// back to show the inside. It keeps two units clear above and below, so that the
// picture fits a list row a pixel lower than itself.
void drawFolder(QPainter& p, bool open) {
    p.setPen(QPen(kOlive, 1.5));
    p.setBrush(kYellow);
    const QPolygonF back({QPointF(3, 7), QPointF(12, 7), QPointF(15, 10), QPointF(29, 10), QPointF(29, 27),
                          QPointF(3, 27)});
    p.drawPolygon(back);
    if (open) {
        p.setBrush(kWhite);
        p.drawRect(QRectF(6, 12, 20, 8));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(8, 16), QPointF(31, 16), QPointF(27, 27), QPointF(3, 27)}));
    } else {
        p.drawLine(QPointF(3, 13), QPointF(29, 13));
    }
}

}  // namespace

QPixmap drawPicture(Picture picture, int size) {
    return QPixmap::fromImage(drawPictureImage(picture, size));
}

QImage drawPictureImage(Picture picture, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    switch (picture) {
    case Picture::None:
        break;
    case Picture::ProgramIcon:
        drawCabinet(p);
        break;
    case Picture::ChevronDown:
        fillShape(p, chevronDown(16, 24, 10, 12, 6), kLime, kGreen);
        break;
    case Picture::ChevronDownDouble:
        fillShape(p, chevronDown(16, 17, 10, 10, 5), kLime, kGreen);
        fillShape(p, chevronDown(16, 28, 10, 10, 5), kLime, kGreen);
        break;
    case Picture::Cross:
        drawCross(p, QPointF(16, 16), 9, 6);
        break;
    case Picture::CrossDouble:
        drawCross(p, QPointF(10, 16), 6.5, 4.5);
        drawCross(p, QPointF(22, 16), 6.5, 4.5);
        break;
    case Picture::ChevronUpSmall: {
        QTransform flip(1, 0, 0, -1, 0, 32);
        fillShape(p, flip.map(chevronDown(16, 22, 8, 9, 5)), kBlue, kNavy);
        break;
    }
    case Picture::ChevronRight: {
        QTransform turn;  // down-pointing chevron turned a quarter to the left: points right
        turn.translate(16, 16).rotate(-90).translate(-16, -16);
        fillShape(p, turn.map(chevronDown(16, 24, 10, 12, 6)), kBlue, kNavy);
        break;
    }
    case Picture::FolderClosed:
        drawFolder(p, false);
        break;
    case Picture::FolderOpen:
        drawFolder(p, true);
        break;
    case Picture::ChevronLeft: {
        QTransform turn;
        turn.translate(16, 16).rotate(90).translate(-16, -16);
        fillShape(p, turn.map(chevronDown(16, 24, 10, 12, 6)), kBlue, kNavy);
        break;
    }
    }
    p.end();
    return image;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(drawPicture(Picture::ProgramIcon, size));
    return icon;
}

}  // namespace win
