// What the windows put on the screen at the scale they run at (each run of
// this test takes one: 1, 1.25, 1.5, 1.75, 2): the seat edges and focus ring
// on whole device pixels and as thick on all four sides, an occupied seat
// drawn pressed in with its caption, a focus indicator that stands out on
// every control, the outline lines, and the splash picture sharp at every
// density. Pixels are read from the window's backing store, the image the
// window system shows, in device pixels.

#include "windowfixture.h"

#include "form1.h"
#include "frmsplash.h"
#include "outlineline.h"
#include "seatbutton.h"

#include <QBackingStore>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace tarvelle;

namespace {

// The device pixels of the window that holds `widget`, as last painted.
QImage shownPixels(QWidget *widget)
{
    QWidget *window = widget->window();
    window->repaint();
    auto *image = dynamic_cast<QImage *>(window->backingStore()->paintDevice());
    return image ? image->copy() : QImage();
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor &color)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green())
        + 0.0722 * channel(color.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

QString describe(const QColor &color)
{
    return QStringLiteral("(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// A seat as it lies in the window's device pixels: the rectangle its black
// frame encloses, found by looking, and the frame's thickness.
struct SeatPixels
{
    QRect rect;
    int unit = 0;
};

SeatPixels locate(const QImage &image, const QWidget *seat)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect place(seat->mapTo(seat->window(), QPoint(0, 0)), seat->size());
    const int middleX = int((place.center().x() + 0.5) * ratio);
    const int middleY = int((place.center().y() + 0.5) * ratio);
    const QColor black(0, 0, 0);
    // From two pixels outside the seat inwards to the first black pixel.
    const auto firstBlack = [&](int x, int y, int dx, int dy) {
        for (int step = 0; step < 8; ++step, x += dx, y += dy) {
            if (image.pixelColor(x, y) == black)
                return QPoint(x, y);
        }
        return QPoint(-1, -1);
    };
    const int left = firstBlack(int(place.left() * ratio) - 2, middleY, 1, 0).x();
    const int right = firstBlack(int((place.right() + 1) * ratio) + 1, middleY, -1, 0).x();
    const int top = firstBlack(middleX, int(place.top() * ratio) - 2, 0, 1).y();
    const int bottom = firstBlack(middleX, int((place.bottom() + 1) * ratio) + 1, 0, -1).y();
    SeatPixels found;
    if (left < 0 || right < 0 || top < 0 || bottom < 0)
        return found;
    found.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    while (image.pixelColor(left + found.unit, top + found.rect.height() / 2) == black
           && found.unit < found.rect.width() / 2)
        ++found.unit;
    return found;
}

// The caption's pixels: those inside the seat's rings (more than five units
// in from its black frame) that are not the face colour.
QSet<QPoint> captionInk(const QImage &image, const SeatPixels &seat, const QColor &face)
{
    QSet<QPoint> ink;
    const QRect inside
        = seat.rect.adjusted(5 * seat.unit, 5 * seat.unit, -5 * seat.unit, -5 * seat.unit);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y) != face)
                ink << QPoint(x, y) - seat.rect.topLeft();
        }
    }
    return ink;
}

// The picture `source` shown at `ratio` device pixels per 640th of its width:
// each device pixel of `area` the average of the source pixels it covers.
QImage areaAverage(const QImage &source, qreal ratio, const QRect &area)
{
    QImage result(area.size(), QImage::Format_RGB32);
    const double scale = source.width() / (640 * ratio); // source pixels per device pixel
    for (int y = 0; y < area.height(); ++y) {
        const double y0 = (area.top() + y) * scale, y1 = y0 + scale;
        for (int x = 0; x < area.width(); ++x) {
            const double x0 = (area.left() + x) * scale, x1 = x0 + scale;
            double sum[3] = {0, 0, 0};
            double weight = 0;
            for (int sy = int(y0); sy < std::ceil(y1); ++sy) {
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                for (int sx = int(x0); sx < std::ceil(x1); ++sx) {
                    const double wx = std::min(x1, sx + 1.0) - std::max(x0, double(sx));
                    const QRgb pixel = source.pixel(sx, sy);
                    sum[0] += wx * wy * qRed(pixel);
                    sum[1] += wx * wy * qGreen(pixel);
                    sum[2] += wx * wy * qBlue(pixel);
                    weight += wx * wy;
                }
            }
            result.setPixel(
                x, y,
                qRgb(qRound(sum[0] / weight), qRound(sum[1] / weight), qRound(sum[2] / weight)));
        }
    }
    return result;
}

// How much fine detail a picture has: the mean step in green between
// neighbouring pixels of a row. Blur lowers it, dropped pixels raise it.
double roughness(const QImage &image)
{
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x)
            total += std::abs(qGreen(image.pixel(x, y)) - qGreen(image.pixel(x + 1, y)));
    }
    return total / (double(image.height()) * (image.width() - 1));
}

} // namespace

class PaintingTest : public LoaderWindowTest
{
    Q_OBJECT

public:
    PaintingTest()
        : LoaderWindowTest(LeftMessages::Fail)
    { }

private slots:
    void initTestCase();

    void windowSizes();
    void seatPixels_data();
    void seatPixels();
    void captionShift_data();
    void captionShift();
    void focusIndicator_data();
    void focusIndicator();
    void captionBesideBox_data();
    void captionBesideBox();
    void outlineLines_data();
    void outlineLines();
    void splashPicture();
};

void PaintingTest::initTestCase()
{
    qInfo("device pixel ratio %g", qApp->devicePixelRatio());
}

// Both windows keep their sizes in device-independent pixels; the screen
// shows them with as many device pixels as the scale asks.
void PaintingTest::windowSizes()
{
    QVERIFY(open());
    QCOMPARE(m_form->size(), QSize(604, 244));
    frmSplash splash(QDir(m_dir->path()).filesystemPath());
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCOMPARE(splash.size(), QSize(640, 433));

    const qreal ratio = m_form->devicePixelRatioF();
    const QImage loaderPixels = shownPixels(m_form.get());
    const QImage splashPixels = shownPixels(&splash);
    QCOMPARE(loaderPixels.devicePixelRatio(), ratio);
    QVERIFY(qAbs(loaderPixels.width() - 604 * ratio) < 1);
    QVERIFY(qAbs(loaderPixels.height() - 244 * ratio) < 1);
    QVERIFY(qAbs(splashPixels.width() - 640 * ratio) < 1);
    QVERIFY(qAbs(splashPixels.height() - 433 * ratio) < 1);
}

void PaintingTest::seatPixels_data()
{
    QTest::addColumn<QString>("seat");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("held"); // the mouse button held down on it
    QTest::newRow("empty") << "clk2b" << false << false << false;
    QTest::newRow("occupied") << "clk2b" << true << false << false;
    QTest::newRow("empty, focused") << "clk1a" << false << true << false;
    QTest::newRow("occupied, focused") << "clk1a" << true << true << false;
    QTest::newRow("flight attendant, occupied, focused") << "clkFA" << true << true << false;
    QTest::newRow("empty, held down") << "clk9b" << false << true << true;
}

// From the outside in, in rings one unit thick: a black frame; an edge light
// above and left and dark below and right when raised, the other way round
// when pressed in; a ring of face; with the focus a black and a white ring;
// then the face. The unit is a whole number of device pixels within one of
// the scale, the same on all four sides, and the face is exactly the seat's
// colour.
void PaintingTest::seatPixels()
{
    QFETCH(QString, seat);
    QFETCH(bool, occupied);
    QFETCH(bool, focused);
    QFETCH(bool, held);
    QVERIFY(open());
    auto *button = control<SeatButton>(qPrintable(seat));
    QVERIFY(button);
    if (occupied)
        click(button);
    QCOMPARE(IsOccupied(button->color()), occupied);
    if (held)
        QTest::mousePress(button, Qt::LeftButton);
    if (focused)
        button->setFocus();
    else
        control<QWidget>("txtCargo")->setFocus();
    QCOMPARE(button->hasFocus(), focused);

    const QImage image = shownPixels(button);
    const qreal ratio = image.devicePixelRatio();
    const SeatPixels pixels = locate(image, button);
    const QColor face = SeatButton::toQColor(button->color());
    if (held)
        QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY2(pixels.unit > 0, "no black frame around the seat");
    QVERIFY2(qAbs(pixels.unit - ratio) < 1, qPrintable(QString::number(pixels.unit)));
    const int unit = pixels.unit;
    const QRect rect = pixels.rect;
    QVERIFY(qAbs(rect.width() - button->width() * ratio) <= 1);
    QVERIFY(qAbs(rect.height() - button->height() * ratio) <= 1);

    QCOMPARE(face, occupied ? QColor(0, 255, 0) : QColor(255, 0, 0));
    const QColor upperLeft = image.pixelColor(rect.left() + unit, rect.center().y());
    const QColor lowerRight = image.pixelColor(rect.right() - unit, rect.center().y());
    const bool sunken = occupied || held;
    QVERIFY2(sunken ? luminance(upperLeft) < luminance(lowerRight)
                    : luminance(upperLeft) > luminance(lowerRight),
             qPrintable(describe(upperLeft) + QStringLiteral(" above ") + describe(lowerRight)));
    const QColor ringOuter = focused ? QColor(0, 0, 0) : face;
    const QColor ringInner = focused ? QColor(255, 255, 255) : face;

    // Every pixel of the outer five rings, and of the sixth above and left.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int fromLeft = x - rect.left();
            const int fromTop = y - rect.top();
            const int fromRight = rect.right() - x;
            const int fromBottom = rect.bottom() - y;
            const int depth = std::min({fromLeft, fromTop, fromRight, fromBottom});
            const int ring = depth / unit;
            QColor expected;
            switch (ring) {
            case 0:
                expected = Qt::black;
                break;
            case 1:
                // The two edges meet on a diagonal of the corner unit; left to the look.
                if (std::min(fromLeft, fromTop) < 2 * unit
                    && std::min(fromRight, fromBottom) < 2 * unit)
                    continue;
                expected = std::min(fromLeft, fromTop) < 2 * unit ? upperLeft : lowerRight;
                break;
            case 2:
                expected = face;
                break;
            case 5:
                // Above and left of the caption, which moves down and right when pressed.
                if (std::min(fromRight, fromBottom) < 6 * unit)
                    continue;
                expected = face;
                break;
            case 3:
                expected = ringOuter;
                break;
            case 4:
                expected = ringInner;
                break;
            default:
                continue;
            }
            if (image.pixelColor(x, y) != expected) {
                QFAIL(qPrintable(
                    QStringLiteral("ring %1 at device (%2,%3) of %4: %5, not %6")
                        .arg(ring)
                        .arg(fromLeft)
                        .arg(fromTop)
                        .arg(QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height()))
                        .arg(describe(image.pixelColor(x, y)), describe(expected))));
            }
        }
    }
    if (focused) {
        const double best = std::max(contrast(ringOuter, face), contrast(ringInner, face));
        QVERIFY2(best >= 3, qPrintable(QString::number(best)));
    }
}

void PaintingTest::captionShift_data()
{
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<bool>("held");
    QTest::newRow("occupied") << true << false;
    QTest::newRow("empty, held down") << false << true;
    QTest::newRow("occupied, held down") << true << true;
}

// Pressed in, a seat's caption moves down and right by one unit with its face,
// and is otherwise drawn exactly as on the raised seat.
void PaintingTest::captionShift()
{
    QFETCH(bool, occupied);
    QFETCH(bool, held);
    QVERIFY(open());
    control<QWidget>("txtCargo")->setFocus();
    auto *seat = control<SeatButton>("clk2b");
    QVERIFY(seat);
    const QImage raisedImage = shownPixels(seat);
    const SeatPixels raised = locate(raisedImage, seat);
    QVERIFY(raised.unit > 0);
    const QSet<QPoint> upright
        = captionInk(raisedImage, raised, SeatButton::toQColor(seat->color()));

    if (occupied)
        click(seat);
    QCOMPARE(IsOccupied(seat->color()), occupied);
    if (held)
        QTest::mousePress(seat, Qt::LeftButton);
    const QImage pressedImage = shownPixels(seat);
    const QColor face = SeatButton::toQColor(seat->color());
    if (held)
        QTest::mouseRelease(seat, Qt::LeftButton); // a click, which toggles the seat
    const SeatPixels pressed = locate(pressedImage, seat);
    QCOMPARE(pressed.rect, raised.rect);
    QCOMPARE(pressed.unit, raised.unit);
    const QSet<QPoint> down = captionInk(pressedImage, pressed, face);

    QVERIFY2(upright.size() > 20, qPrintable(QString::number(upright.size())));
    QSet<QPoint> shifted;
    for (const QPoint &point : upright)
        shifted << point + QPoint(raised.unit, raised.unit);
    QCOMPARE(down, shifted);
}

void PaintingTest::focusIndicator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressed"); // the check box checked, the seat occupied
    // How many pixels of the control's right side lie under its caption: the
    // passenger and crew boxes end at 161 and their "kg" captions start at 160.
    QTest::addColumn<int>("underCaption");
    for (const char *name :
         {"clkReset", "clkSave", "Check1", "txtCargo", "txtFuel", "clk1a", "clkFA"})
        QTest::newRow(name) << QString::fromLatin1(name) << false << 0;
    for (const char *name : {"txtAvgPassengerWeight", "txtAvgCrewWeight"})
        QTest::newRow(name) << QString::fromLatin1(name) << false << 1;
    QTest::newRow("Check1, checked") << QStringLiteral("Check1") << true << 0;
    QTest::newRow("clkFA, occupied") << QStringLiteral("clkFA") << true << 0;
}

// The focus indicator of every kind of control, as the accessibility
// guidelines measure it: going in from the outline of what the control shows,
// the focus changes pixels to colours 3:1 or more away from what they showed
// without it, at least a pixel's worth of them (in whole device pixels), and
// all round: at every point of the outline as many as along most of it, so
// that no caption or neighbour thins the ring anywhere.
void PaintingTest::focusIndicator()
{
    QFETCH(QString, name);
    QFETCH(bool, pressed);
    QFETCH(int, underCaption);
    QVERIFY(open());
    auto *target = control<QWidget>(qPrintable(name));
    QVERIFY(target);
    if (pressed)
        click(target);
    // Away from the target, on a control that does not touch it.
    QWidget *elsewhere = control<QWidget>(qobject_cast<SeatButton *>(target) ? "txtFuel" : "clk5a");
    elsewhere->setFocus();
    QVERIFY(!target->hasFocus());
    const QImage without = shownPixels(target);
    target->setFocus();
    QVERIFY(target->hasFocus());
    const QImage with = shownPixels(target);
    const qreal ratio = with.devicePixelRatio();

    const QRect place = QRect(target->mapTo(m_form.get(), QPoint(0, 0)), target->size())
                            .adjusted(0, 0, -underCaption, 0);
    const QRect device(
        QPoint(qRound(place.left() * ratio), qRound(place.top() * ratio)),
        QPoint(qRound((place.right() + 1) * ratio) - 1, qRound((place.bottom() + 1) * ratio) - 1));
    const int thickness = std::max(1, int(ratio)); // one pixel, in whole device pixels
    // How far in an indicator may lie: the seats' ring is three to five units
    // in, and captions and text begin further in still.
    const int reach = 5 * qRound(ratio);
    // Each point of the outline with the direction inwards from it, but for
    // those within `reach` of a corner, whose way straight in may pass beside
    // a ring drawn a few pixels inside the outline (the seats').
    struct Step
    {
        QPoint start;
        QPoint inwards;
    };
    QList<Step> outline;
    for (int x = device.left() + reach; x <= device.right() - reach; ++x) {
        outline.append({QPoint(x, device.top()), QPoint(0, 1)});
        outline.append({QPoint(x, device.bottom()), QPoint(0, -1)});
    }
    for (int y = device.top() + reach; y <= device.bottom() - reach; ++y) {
        outline.append({QPoint(device.left(), y), QPoint(1, 0)});
        outline.append({QPoint(device.right(), y), QPoint(-1, 0)});
    }
    QList<int> strength; // at each point of the outline
    for (const Step &step : outline) {
        int strong = 0;
        for (int depth = 0; depth < reach; ++depth) {
            const QPoint point = step.start + step.inwards * depth;
            strong += contrast(with.pixelColor(point), without.pixelColor(point)) >= 3;
        }
        strength << strong;
    }
    QList<int> sorted = strength;
    std::sort(sorted.begin(), sorted.end());
    const int usual = sorted[sorted.size() / 2];
    qInfo("%s: %d device pixels at 3:1 or more at most points of the outline, %d at the least",
          qPrintable(name), usual, sorted.first());
    QVERIFY2(usual >= thickness, qPrintable(QString::number(usual)));
    for (qsizetype index = 0; index < outline.size(); ++index) {
        const QPoint at = outline[index].start;
        QVERIFY2(strength[index] >= usual,
                 qPrintable(QStringLiteral("%1 device pixels in from (%2,%3), %4 elsewhere")
                                .arg(strength[index])
                                .arg(at.x())
                                .arg(at.y())
                                .arg(usual)));
    }
}

void PaintingTest::captionBesideBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    // The "kg" captions of the passenger and crew boxes start a pixel inside
    // them, the transparent one and the opaque one; the others stand clear.
    QTest::newRow("Label4") << "txtAvgPassengerWeight"
                            << "Label4";
    QTest::newRow("Label5") << "txtAvgCrewWeight"
                            << "Label5";
    QTest::newRow("Label2") << "txtCargo"
                            << "Label2";
    QTest::newRow("Label9") << "txtFuel"
                            << "Label9";
}

// A box's caption shows whole beside it, with the focus on the box and
// without: the window shows the caption as the caption alone paints itself
// on the window's background, and nothing of the box or its ring.
void PaintingTest::captionBesideBox()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QVERIFY(open());
    auto *target = control<QWidget>(qPrintable(box));
    auto *label = control<QWidget>(qPrintable(caption));
    QVERIFY(target && label);

    // The caption by itself, laid on the window's background.
    QImage alone = label->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = alone.devicePixelRatio();
    alone.setDevicePixelRatio(1);
    QImage expected(alone.size(), QImage::Format_RGB32);
    expected.fill(m_form->palette().color(QPalette::Window));
    QPainter(&expected).drawImage(0, 0, alone);

    const QPoint at = label->mapTo(m_form.get(), QPoint(0, 0));
    const QRect device(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)), expected.size());
    for (const bool focused : {false, true}) {
        (focused ? target : control<QWidget>("clk5a"))->setFocus();
        QCOMPARE(target->hasFocus(), focused);
        const QImage shown = shownPixels(target).copy(device);
        QCOMPARE(shown.size(), expected.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                const QColor got = shown.pixelColor(x, y);
                // Text blended straight onto the window and through a
                // transparent picture may differ by a rounding step.
                const int difference = std::max({std::abs(want.red() - got.red()),
                                                 std::abs(want.green() - got.green()),
                                                 std::abs(want.blue() - got.blue())});
                if (difference > 2) {
                    QFAIL(qPrintable(QStringLiteral("%1 focused %2: at device (%3,%4) of the "
                                                    "caption %5, not %6")
                                         .arg(box)
                                         .arg(focused)
                                         .arg(x)
                                         .arg(y)
                                         .arg(describe(got), describe(want))));
                }
            }
        }
    }
}

void PaintingTest::outlineLines_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // End points in device-independent pixels, twips / 15.
    QTest::newRow("Line1") << QPoint(8, 112) << QPoint(520, 112);
    QTest::newRow("Line2") << QPoint(600, 152) << QPoint(520, 112);
    QTest::newRow("Line3") << QPoint(520, 216) << QPoint(600, 176);
    QTest::newRow("Line4") << QPoint(8, 216) << QPoint(520, 216);
    QTest::newRow("Line5") << QPoint(472, 216) << QPoint(472, 112);
    QTest::newRow("Line6") << QPoint(600, 176) << QPoint(600, 152);
    QTest::newRow("Line7") << QPoint(96, 120) << QPoint(96, 160);
    QTest::newRow("Line8") << QPoint(96, 216) << QPoint(96, 176);
}

// Every point along each line is drawn dark on the window's background, also
// where it passes through the transparent "Captain" label, and the window
// beside the line is not.
void PaintingTest::outlineLines()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QVERIFY(open());
    QVERIFY(control<OutlineLine>(QTest::currentDataTag()));
    const QImage image = shownPixels(m_form.get());
    const qreal ratio = image.devicePixelRatio();
    const QColor background = m_form->palette().color(QPalette::Window);
    const double lineLuminance = luminance(m_form->palette().color(QPalette::WindowText));
    const double halfway = (luminance(background) + lineLuminance) / 2;
    const int reach = int(std::ceil(ratio));

    const QPointF along = QPointF(to - from);
    const int steps = int(std::max(std::abs(along.x()), std::abs(along.y()))) * 2;
    for (int step = 2; step <= steps - 2; ++step) {
        const QPointF point = QPointF(from) + along * step / steps + QPointF(0.5, 0.5);
        const QPoint device(int(point.x() * ratio), int(point.y() * ratio));
        double darkest = 1;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx)
                darkest = std::min(darkest, luminance(image.pixelColor(device + QPoint(dx, dy))));
        }
        QVERIFY2(darkest < halfway,
                 qPrintable(QStringLiteral("at (%1,%2)").arg(point.x()).arg(point.y())));
    }
    // Four pixels beside the middle of the line, the window shows its background.
    const QPointF middle = (QPointF(from) + QPointF(to)) / 2 + QPointF(0.5, 0.5);
    const QPointF normal = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y());
    for (const double side : {-4.0, 4.0}) {
        const QPoint beside = ((middle + normal * side) * ratio).toPoint();
        if (image.rect().contains(beside))
            QCOMPARE(image.pixelColor(beside), background);
    }
}

// The picture at every density: at ratio 1 and 2 the one rendered for it, pixel
// for pixel; in between the larger one scaled smoothly, so it matches the
// average of the larger picture's pixels under each screen pixel and has as
// much fine detail, and no row or column is a copy of its neighbour (as when
// a smaller picture is blown up).
void PaintingTest::splashPicture()
{
    frmSplash splash(QDir(m_dir->path()).filesystemPath());
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    const QImage image = shownPixels(&splash).convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const QImage large
        = QImage(QStringLiteral(":/splash/splash@2x.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage small
        = QImage(QStringLiteral(":/splash/splash.jpg")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(large.size(), QSize(1280, 890));
    QCOMPARE(small.size(), QSize(640, 445));

    // Below the captions, clear of the window's last device row.
    const int top = int(120 * ratio);
    const int bottom = int(432 * ratio);
    const int right = int(639 * ratio);

    int repeatedRows = 0;
    for (int y = top; y < bottom; ++y) {
        if (std::equal(image.constScanLine(y), image.constScanLine(y) + right * 4,
                       image.constScanLine(y + 1)))
            ++repeatedRows;
    }
    int repeatedColumns = 0;
    for (int x = 0; x < right; ++x) {
        bool same = true;
        for (int y = top; y < bottom && same; ++y)
            same = image.pixel(x, y) == image.pixel(x + 1, y);
        repeatedColumns += same;
    }
    QCOMPARE(repeatedRows, 0);
    QCOMPARE(repeatedColumns, 0);

    // What each device pixel should show: the area average of the picture's
    // pixels under it, taken from the picture that has at least as many.
    const QRect area(0, top, right, bottom - top);
    const QImage expected = areaAverage(ratio <= 1 ? small : large, ratio, area);
    double total = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb shown = image.pixel(area.topLeft() + QPoint(x, y));
            total += std::abs(qRed(want) - qRed(shown)) + std::abs(qGreen(want) - qGreen(shown))
                + std::abs(qBlue(want) - qBlue(shown));
        }
    }
    const double meanDifference = total / (3.0 * area.width() * area.height());
    const double detail = roughness(image.copy(area));
    const double expectedDetail = roughness(expected);
    qInfo("mean difference from the area average %.3f, detail %.3f against %.3f", meanDifference,
          detail, expectedDetail);
    // Measured with the pictures as rendered: smooth scaling of the larger
    // picture stays within 1.4 of the average at every ratio and within 2 %
    // of its detail; the smaller one scaled up is 2.4 or more away and 10 to
    // 20 % blurrier, the larger one scaled without smoothing 18 to 25 % grainier.
    QVERIFY2(meanDifference < 2.0, qPrintable(QString::number(meanDifference)));
    QVERIFY2(qAbs(detail - expectedDetail) < 0.06 * expectedDetail,
             qPrintable(QStringLiteral("%1 against %2").arg(detail).arg(expectedDetail)));
}

TARVELLE_WINDOW_TEST_MAIN(PaintingTest)

#include "painting_test.moc"
