#include "seatbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

SeatButton::SeatButton(const QString &caption, const QString &seatName, QWidget *parent)
    : QPushButton(caption, parent)
    , m_seatName(seatName)
{
    setAutoDefault(false);
    describeState();
}

void SeatButton::setColor(tarvelle::SeatColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    describeState();
    update();
}

QColor SeatButton::toQColor(tarvelle::SeatColor color)
{
    return QColor(color.red, color.green, color.blue);
}

// Red and green alone do not tell every user, nor a screen reader, whether a
// seat is taken: say it in words too.
void SeatButton::describeState()
{
    const QString state = tarvelle::IsOccupied(m_color) ? tr("occupied") : tr("empty");
    const QString description = m_seatName + QStringLiteral(": ") + state;
    setToolTip(description);
    setAccessibleDescription(description);
}

// The face is filled with the seat colour itself, so what the user sees is the
// colour the loader reads; a raised or, while pressed, sunken edge frames it.
void SeatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, toQColor(m_color));

    // Edges as filled rows and columns, so they fall on whole pixels at any scale.
    const bool sunken = isDown();
    const QColor light = sunken ? QColor(64, 64, 64) : QColor(255, 255, 255);
    const QColor dark = sunken ? QColor(255, 255, 255) : QColor(64, 64, 64);
    const int width = area.width();
    const int height = area.height();
    painter.fillRect(0, 0, width, 1, Qt::black);
    painter.fillRect(0, height - 1, width, 1, Qt::black);
    painter.fillRect(0, 0, 1, height, Qt::black);
    painter.fillRect(width - 1, 0, 1, height, Qt::black);
    painter.fillRect(1, 1, width - 2, 1, light);
    painter.fillRect(1, 1, 1, height - 2, light);
    painter.fillRect(1, height - 2, width - 2, 1, dark);
    painter.fillRect(width - 2, 1, 1, height - 2, dark);

    const QRect textArea = sunken ? area.translated(1, 1) : area;
    painter.setPen(Qt::black);
    painter.drawText(textArea, Qt::AlignCenter, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area.adjusted(3, 3, -3, -3);
        focus.backgroundColor = toQColor(m_color);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
