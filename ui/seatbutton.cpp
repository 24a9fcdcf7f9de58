#include "seatbutton.h"

#include "devicepixels.h"
#include "returnkeyfilter.h"
#include "seataccessible.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

SeatButton::SeatButton(const QString &caption, const QString &seatName, QWidget *parent)
    : QPushButton(caption, parent)
    , m_seatName(seatName)
{
    setAutoDefault(false);
    ReturnKeyFilter::applyTo(this);
    describeState();
}

void SeatButton::setColor(tarvelle::SeatColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    describeState();
    update();
    // A screen reader says the new state when it hears of the change.
    QAccessibleStateChangeEvent event(this, SeatAccessible::toggledStates());
    QAccessible::updateAccessibility(&event);
}

QColor SeatButton::toQColor(tarvelle::SeatColor color)
{
    return QColor(color.red, color.green, color.blue);
}

// Red and green alone do not tell every user, nor a screen reader, whether a
// seat is taken: say it in words too. The caption stays the button's name.
void SeatButton::describeState()
{
    const QString state = tarvelle::IsOccupied(m_color) ? tr("occupied") : tr("empty");
    const QString description = m_seatName + QStringLiteral(": ") + state;
    setToolTip(description);
    setAccessibleDescription(description);
}

// The face is filled with the seat colour itself, so what the user sees is the
// colour the loader reads. An occupied seat is drawn pressed in, as a toggle
// button that stays down, so that its shape tells it apart as well as its
// colour; an empty one stands raised.
//
// Edges and the focus ring are laid out in device pixels, in whole multiples
// of one unit (one pixel at scale 1, two at scale 2), so that at any scale they
// fall on whole pixels and are as thick on all four sides.
void SeatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatio();
    const int unit = qMax(1, qRound(ratio));
    const bool sunken = tarvelle::IsOccupied(m_color) || isDown();
    {
        const DevicePixelArea area(painter, rect());
        const int width = area.width();
        const int height = area.height();
        area.fill(0, 0, width, height, toQColor(m_color));
        area.frame(0, unit, Qt::black);

        const QColor light(255, 255, 255);
        const QColor dark(64, 64, 64);
        const QColor &upperLeft = sunken ? dark : light;
        const QColor &lowerRight = sunken ? light : dark;
        area.fill(unit, unit, width - 2 * unit, unit, upperLeft);
        area.fill(unit, unit, unit, height - 2 * unit, upperLeft);
        area.fill(unit, height - 2 * unit, width - 2 * unit, unit, lowerRight);
        area.fill(width - 2 * unit, unit, unit, height - 2 * unit, lowerRight);

        // Black stands out from the red and the green face alike (5:1 and 15:1),
        // white beside it from the black; a unit of face colour keeps the ring
        // apart from the edge.
        if (hasFocus()) {
            area.frame(3 * unit, unit, Qt::black);
            area.frame(4 * unit, unit, Qt::white);
        }
    }

    // Pressed in, the caption moves with the face, by one unit: laid out as on
    // the raised seat and then moved, so that every glyph moves by whole device
    // pixels and is drawn as it was.
    if (sunken)
        painter.translate(unit / ratio, unit / ratio);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}
