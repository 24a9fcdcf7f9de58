// The program's style: Fusion, with a focus ring that every user can see on
// the push buttons (Reset, Save, Include Fuel) and the text boxes. Fusion's
// own focus frame is one pixel of light blue, too faint against the frame it
// replaces. The seats paint their own ring of the same make. A box that a
// caption overlaps is drawn in the part of it that shows.
#pragma once

#include <QProxyStyle>

class FocusStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FocusStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;

    // Thickness in device pixels at this many device pixels per pixel: the dark
    // ring at least two pixels, the light one inside it at least one, both
    // whole device pixels so that no edge is blurred.
    static int outerRingWidth(qreal ratio);
    static int innerRingWidth(qreal ratio);

private:
    static void drawFocusRing(QPainter *painter, const QRect &rect, const QPalette &palette);
};
