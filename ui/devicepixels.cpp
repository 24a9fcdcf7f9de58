/*
 * Rounds a rectangle's edges to device pixels once, at construction, then lets fills and frames
 * work in plain integers until destruction restores the painter.
 */
#include "devicepixels.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>

DevicePixelArea::DevicePixelArea(QPainter &painter, const QRect &rect)
    : m_painter(painter)
{
    const qreal ratio = painter.device()->devicePixelRatio();
    const QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
    const QPoint snapped(qRound(origin.x()), qRound(origin.y()));
    m_left = qRound(origin.x() + rect.left() * ratio) - snapped.x();
    m_top = qRound(origin.y() + rect.top() * ratio) - snapped.y();
    // The far edge is rounded, not the width: at ratio 1.5 and origin 0, left 1 and width 3 give
    // edges 2 and 6, so 4.
    m_width = qRound(origin.x() + (rect.left() + rect.width()) * ratio) - snapped.x() - m_left;
    m_height = qRound(origin.y() + (rect.top() + rect.height()) * ratio) - snapped.y() - m_top;
    painter.save();
    // Cancels the ratio and shifts away the origin's fraction, so integer coordinates land on
    // whole pixels.
    painter.setWorldTransform(QTransform()
                                  .scale(1 / ratio, 1 / ratio)
                                  .translate(snapped.x() - origin.x(), snapped.y() - origin.y()));
}

DevicePixelArea::~DevicePixelArea()
{
    m_painter.restore();
}

void DevicePixelArea::fill(int x, int y, int width, int height, const QColor &color) const
{
    m_painter.fillRect(m_left + x, m_top + y, width, height, color);
}

void DevicePixelArea::frame(int inset, int thickness, const QColor &color) const
{
    // The upright strips start below the top one and end above the bottom one, so no corner is
    // painted twice.
    const int side = inset + thickness;
    fill(inset, inset, m_width - 2 * inset, thickness, color);
    fill(inset, m_height - side, m_width - 2 * inset, thickness, color);
    fill(inset, side, thickness, m_height - 2 * side, color);
    fill(m_width - side, side, thickness, m_height - 2 * side, color);
}
