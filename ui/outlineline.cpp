/*
 * Draws one line between two points of the parent, in a widget that just covers the box they span.
 */
#include "outlineline.h"

#include <QPainter>

OutlineLine::OutlineLine(QPoint from, QPoint to, QWidget *parent)
    : QWidget(parent)
    , m_from(from)
    , m_to(to)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Both corners are inclusive: from (10, 5) to (10, 20) gives a width of 1 and a height of 16.
    setGeometry(QRect(QPoint(qMin(from.x(), to.x()), qMin(from.y(), to.y())),
                      QPoint(qMax(from.x(), to.x()), qMax(from.y(), to.y()))));
}

void OutlineLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = palette().color(QPalette::WindowText);
    if (m_from.x() == m_to.x() || m_from.y() == m_to.y()) {
        // Walls and partitions are one pixel wide at any scale.
        painter.fillRect(rect(), color);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.0));
    // From the parent's coordinates to the pixel centres of this widget: a point at its top-left
    // corner becomes (0.5, 0.5).
    const QPointF offset = QPointF(geometry().topLeft()) - QPointF(0.5, 0.5);
    painter.drawLine(QPointF(m_from) - offset, QPointF(m_to) - offset);
}
