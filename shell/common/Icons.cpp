#include "shell/common/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace ardo {

namespace {

const QColor kOutline(0x33, 0x40, 0x55);

// An icon drawn at a few sizes on a 24 by 24 grid.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon Icons::Application() {
    return Drawn([](QPainter& p) {
        // A sheet with ticked answers.
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(QColor(0xfb, 0xfb, 0xf4));
        p.drawRoundedRect(QRectF(3.5, 1.5, 17, 21), 1.5, 1.5);
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.0, Qt::SolidLine, Qt::RoundCap));
        for (const double y : {6.5, 12.0, 17.5}) {
            p.drawLine(QPointF(6.5, y), QPointF(8.0, y + 1.5));
            p.drawLine(QPointF(8.0, y + 1.5), QPointF(10.5, y - 1.5));
        }
        p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (const double y : {7.0, 12.5, 18.0}) p.drawLine(QPointF(12.5, y), QPointF(18.0, y));
    });
}

QIcon Icons::Printer() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 2.5, 10, 7));  // paper going in
        p.setBrush(QColor(0xb0, 0xbc, 0xcc));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 1.5, 1.5);  // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));  // printed sheet
        p.setPen(QPen(kOutline, 1.0));
        p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
        p.drawLine(QPointF(8.5, 19.3), QPointF(13.5, 19.3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        p.drawEllipse(QPointF(18.5, 11.5), 1.0, 1.0);
    });
}

QIcon Icons::Diskette() {
    return Drawn([](QPainter& p) {
        QPainterPath body;
        body.moveTo(3, 3);
        body.lineTo(18, 3);
        body.lineTo(21, 6);
        body.lineTo(21, 21);
        body.lineTo(3, 21);
        body.closeSubpath();
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(QColor(0x3d, 0x5a, 0x8a));
        p.drawPath(body);
        p.setBrush(QColor(0xd8, 0xdd, 0xe4));
        p.drawRect(QRectF(7, 3, 9, 6));  // shutter
        p.setBrush(kOutline);
        p.drawRect(QRectF(12.5, 4, 2, 4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 12, 12, 9));  // label
        p.setPen(QPen(QColor(0x88, 0x92, 0xa0), 0.8));
        p.drawLine(QPointF(8, 15), QPointF(16, 15));
        p.drawLine(QPointF(8, 18), QPointF(16, 18));
    });
}

QIcon Icons::TextSize() {
    return Drawn([](QPainter& p) {
        // The letter A.
        p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(2.5, 21), QPointF(8.5, 3.5));
        p.drawLine(QPointF(8.5, 3.5), QPointF(14.5, 21));
        p.drawLine(QPointF(5, 14.5), QPointF(12, 14.5));
        // The up-down arrow.
        p.setPen(QPen(QColor(0x1f, 0x5f, 0xb0), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 4.5), QPointF(19, 19.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x5f, 0xb0));
        p.drawPolygon(QPolygonF({QPointF(19, 2), QPointF(22, 7), QPointF(16, 7)}));
        p.drawPolygon(QPolygonF({QPointF(19, 22), QPointF(22, 17), QPointF(16, 17)}));
    });
}

}  // namespace ardo
