#include "focusstyle.h"

#include "devicepixels.h"
#include "seatbutton.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

FocusStyle::FocusStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

int FocusStyle::outerRingWidth(qreal ratio)
{
    return int(std::ceil(2 * ratio - 0.01));
}

int FocusStyle::innerRingWidth(qreal ratio)
{
    return qMax(1, int(ratio + 0.01));
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus)
        && !qobject_cast<const SeatButton *>(widget))
        drawFocusRing(painter, option->rect, option->palette);
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The box's text is drawn after its panel, inside the frame, so the ring
    // never covers a letter or the cursor.
    if (element == PE_PanelLineEdit && (option->state & State_HasFocus)
        && qobject_cast<const QLineEdit *>(widget))
        drawFocusRing(painter, option->rect, option->palette);
}

// Over the control's own frame, from its outer edge inwards: a ring in the
// text colour, dark on the light faces, frames and window around it (at least
// 9:1 in the default colours), then one in the base colour that keeps it apart
// from what lies inside. Laid out in device pixels, as the seats' ring is.
void FocusStyle::drawFocusRing(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    const qreal ratio = painter->device()->devicePixelRatio();
    const int outer = outerRingWidth(ratio);
    const int inner = innerRingWidth(ratio);
    const DevicePixelArea area(*painter, rect);
    if (area.width() <= 2 * (outer + inner) || area.height() <= 2 * (outer + inner))
        return;
    area.frame(0, outer, palette.color(QPalette::WindowText));
    area.frame(outer, inner, palette.color(QPalette::Base));
}
