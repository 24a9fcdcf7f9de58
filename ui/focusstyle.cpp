#include "focusstyle.h"

#include "devicepixels.h"
#include "seatbutton.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

// The part of `rect`, in `widget`'s coordinates, that the controls stacked
// above the widget leave in view, cut back on the side where one of them lies
// over its edge: the loader's "kg" captions start a pixel inside the passenger
// and crew boxes. A box is drawn whole in it, frame, ring and text, and covers
// no caption; what it leaves shows the window behind.
QRect uncoveredPart(const QWidget *widget, QRect rect)
{
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || widget->isWindow())
        return rect;
    const QObjectList &siblings = parent->children();
    for (qsizetype index = siblings.indexOf(widget) + 1; index < siblings.size(); ++index) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings[index]);
        if (!sibling || sibling->isWindow() || !sibling->isVisible())
            continue;
        const QRect over = sibling->geometry().translated(-widget->pos()).intersected(rect);
        if (over.isEmpty())
            continue;
        // A strip along the side it is thinner across.
        if (over.width() <= over.height()) {
            if (over.right() == rect.right())
                rect.setRight(over.left() - 1);
            else if (over.left() == rect.left())
                rect.setLeft(over.right() + 1);
        } else {
            if (over.bottom() == rect.bottom())
                rect.setBottom(over.top() - 1);
            else if (over.top() == rect.top())
                rect.setTop(over.bottom() + 1);
        }
    }
    return rect;
}

} // namespace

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
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_PanelLineEdit || !frame || !qobject_cast<const QLineEdit *>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionFrame shown = *frame;
    shown.rect = uncoveredPart(widget, frame->rect);
    QProxyStyle::drawPrimitive(element, &shown, painter, widget);
    // The box's text is drawn after its panel, inside the frame, so the ring
    // never covers a letter or the cursor.
    if (shown.state & State_HasFocus)
        drawFocusRing(painter, shown.rect, shown.palette);
}

// A box's text lies inside the frame drawn in the part of the box that shows.
QRect FocusStyle::subElementRect(SubElement element, const QStyleOption *option,
                                 const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != SE_LineEditContents || !frame || !qobject_cast<const QLineEdit *>(widget))
        return QProxyStyle::subElementRect(element, option, widget);
    QStyleOptionFrame shown = *frame;
    shown.rect = uncoveredPart(widget, frame->rect);
    return QProxyStyle::subElementRect(element, &shown, widget);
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
