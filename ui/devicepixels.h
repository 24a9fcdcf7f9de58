// Painting laid out in device pixels: a rectangle of what a painter paints,
// its edges rounded to the whole device pixels the screen shows, so that the
// lines drawn in it are sharp and equally thick on every side at any scale.
// The seats' edges and focus ring and the other controls' focus ring are
// drawn so.
#pragma once

#include <QRect>

class QColor;
class QPainter;

class DevicePixelArea
{
public:
    // From here until the area goes, the painter paints in device pixels.
    DevicePixelArea(QPainter &painter, const QRect &rect);
    ~DevicePixelArea();
    DevicePixelArea(const DevicePixelArea &) = delete;
    DevicePixelArea &operator=(const DevicePixelArea &) = delete;

    // In device pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // A rectangle in device pixels from the area's top-left corner.
    void fill(int x, int y, int width, int height, const QColor &color) const;
    // A frame `thickness` device pixels wide, `inset` device pixels inside the
    // area's edge.
    void frame(int inset, int thickness, const QColor &color) const;

private:
    QPainter &m_painter;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};
