// The splash and the mouse, gesture by gesture: only a left click on the
// picture opens the loader, and a double click opens it and nothing more:
// the second press lands in the loader window (the window system puts it
// under the pointer) and must reach none of its controls. What makes a
// double click is the window system's rule, by the events' own time stamps:
// the events here carry stamps the test sets.

// Mouse input goes through the windows (windowtest.h), as the window system
// delivers it.
#include "windowfixture.h"

#include "form1.h"
#include "frmsplash.h"
#include "seatbutton.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

using namespace tarvelle;

namespace {

struct MouseStep
{
    enum Kind { Press, Move, Release } kind;
    Qt::MouseButton button;
    QPoint point; // in the splash
};
using MouseSteps = QList<MouseStep>;

const QPoint onPicture(40, 300);
// Where the click that opens the loader under the pointer lands, so that the
// loader, moved under it, lies on the screen.
const QPoint onPictureRight(560, 300);

// The double-click interval the tests set, in milliseconds.
constexpr int doubleClickInterval = 400;

// A mouse event as the window system delivers it, at `local` in `window`,
// stamped `timestamp`.
void sendMouse(QWindow *window, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPointF local, int timestamp)
{
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), buttons, button, type,
                        Qt::NoModifier, timestamp);
    QCoreApplication::processEvents();
}

// The mouse events that reach the widgets it watches, as "name: type".
class MouseEventRecord : public QObject
{
public:
    QStringList events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            events << QStringLiteral("%1: %2").arg(watched->objectName()).arg(int(event->type()));
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(MouseSteps)

class SplashInputTest : public SplashWindowTest
{
    Q_OBJECT

public:
    SplashInputTest()
        : SplashWindowTest(LeftMessages::Fail)
    { }

private slots:
#ifdef Q_OS_WIN
    void openingAsksNothingOfAnotherWindow();
#endif
    void gestureOpensNothing_data();
    void gestureOpensNothing();
    void doubleClickOpensOneLoader();
    void secondPressReachesNoControl_data();
    void secondPressReachesNoControl();
    void secondPressByTimeAndDistance_data();
    void secondPressByTimeAndDistance();

private:
    Form1 *clickSplash();
    Form1 *clickSplashAt(int timestamp);
    Form1 *openedLoader();
    QPoint putUnderFirstPress(Form1 *loader, QWidget *control, QPoint offset);

    QPointF m_firstPress; // on the screen, of the click that opened the loader
};

// A left click on the picture: the loader it opened, shown and active.
Form1 *SplashInputTest::clickSplash()
{
    QTest::mouseClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, onPicture);
    return openedLoader();
}

// The same click, pressed at `timestamp` and released 60 ms later.
Form1 *SplashInputTest::clickSplashAt(int timestamp)
{
    QWindow *window = m_splash->windowHandle();
    m_firstPress = window->mapToGlobal(QPointF(onPictureRight));
    sendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onPictureRight,
              timestamp);
    sendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onPictureRight,
              timestamp + 60);
    return openedLoader();
}

// The one loader window a click opened, once it is active; none, with what
// was missing in the log, when there is not exactly one or it stays inactive.
Form1 *SplashInputTest::openedLoader()
{
    const QList<Form1 *> loaders = loaderWindows();
    if (loaders.size() != 1) {
        qWarning("the click opened %d loader windows, not 1", int(loaders.size()));
        return nullptr;
    }
    if (!QTest::qWaitForWindowActive(loaders.first())) {
        qWarning("the loader window the click opened did not become active");
        return nullptr;
    }
    return loaders.first();
}

// Moves the loader so that the middle of `control` lies under the pointer,
// where the click on the splash was pressed, as when the loader opens under
// it; the point in the loader `offset` from that press on the screen.
QPoint SplashInputTest::putUnderFirstPress(Form1 *loader, QWidget *control, QPoint offset)
{
    const QPoint middle = control->mapTo(loader, control->rect().center());
    loader->windowHandle()->setPosition(m_firstPress.toPoint() - middle);
    QCoreApplication::processEvents();
    // The platform may place it a pixel off (frames, rounding at odd scales):
    // the point is where the press lands, whatever the place.
    return loader->windowHandle()->mapFromGlobal(m_firstPress.toPoint() + offset);
}

#ifdef Q_OS_WIN
// Qt's offscreen platform numbers its windows 1, 2, 3..., and Windows takes a
// handle whose upper half is left out for the window that holds its place in
// the system's table. A request from the splash to its own number would reach
// that window, of another program as well, and wait for its thread to answer
// (a test's watchdog never does). Here the window under the splash's number
// is one of this test's own; the splash, opened offscreen, leaves it alone.
// First of the test functions, before any window has a number.
void SplashInputTest::openingAsksNothingOfAnotherWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("only the offscreen platform numbers its windows");
    HWND other = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
    QVERIFY(other);
    const auto destroyOther = qScopeGuard([other] { DestroyWindow(other); });
    const auto number = WId(LOWORD(reinterpret_cast<quintptr>(other)));
    SetWindowLongPtrW(other, GWLP_USERDATA, 0x5a5a);
    if (GetWindowLongPtrW(reinterpret_cast<HWND>(number), GWLP_USERDATA) != 0x5a5a)
        QSKIP("here the handle's lower half alone names no window");

    // Windows numbered up to the one before it, so that the splash's is next.
    std::vector<std::unique_ptr<QWindow>> numbered;
    do {
        numbered.push_back(std::make_unique<QWindow>());
        numbered.back()->create();
    } while (numbered.back()->winId() + 1 < number);
    QCOMPARE(numbered.back()->winId() + 1, number);

    const LONG_PTR style = GetWindowLongPtrW(other, GWL_EXSTYLE);
    QVERIFY(open());
    QCOMPARE(m_splash->winId(), number);
    QCOMPARE(GetWindowLongPtrW(other, GWL_EXSTYLE), style);
}
#endif

void SplashInputTest::gestureOpensNothing_data()
{
    QTest::addColumn<MouseSteps>("steps");
    using S = MouseStep;
    QTest::newRow("right click") << MouseSteps {{S::Press, Qt::RightButton, onPicture},
                                                {S::Release, Qt::RightButton, onPicture}};
    QTest::newRow("middle click") << MouseSteps {{S::Press, Qt::MiddleButton, onPicture},
                                                 {S::Release, Qt::MiddleButton, onPicture}};
    QTest::newRow("back button click") << MouseSteps {{S::Press, Qt::BackButton, onPicture},
                                                      {S::Release, Qt::BackButton, onPicture}};
    QTest::newRow("right press, left release") << MouseSteps {
        {S::Press, Qt::RightButton, onPicture}, {S::Release, Qt::LeftButton, onPicture}};
    QTest::newRow("right press, left press, right release, left release outside")
        << MouseSteps {{S::Press, Qt::RightButton, onPicture},
                       {S::Press, Qt::LeftButton, onPicture},
                       {S::Release, Qt::RightButton, onPicture},
                       {S::Release, Qt::LeftButton, QPoint(700, 300)}};
    QTest::newRow("left release right of the window")
        << MouseSteps {{S::Press, Qt::LeftButton, onPicture},
                       {S::Move, Qt::LeftButton, QPoint(320, 300)},
                       {S::Move, Qt::LeftButton, QPoint(700, 300)},
                       {S::Release, Qt::LeftButton, QPoint(700, 300)}};
    QTest::newRow("left release one pixel right of the window")
        << MouseSteps {{S::Press, Qt::LeftButton, QPoint(630, 300)},
                       {S::Release, Qt::LeftButton, QPoint(640, 300)}};
    QTest::newRow("left release one pixel below the window") << MouseSteps {
        {S::Press, Qt::LeftButton, QPoint(40, 430)}, {S::Release, Qt::LeftButton, QPoint(40, 433)}};
    QTest::newRow("left release left of the window") << MouseSteps {
        {S::Press, Qt::LeftButton, QPoint(2, 300)}, {S::Release, Qt::LeftButton, QPoint(-1, 300)}};
    QTest::newRow("left release above the window") << MouseSteps {
        {S::Press, Qt::LeftButton, QPoint(40, 2)}, {S::Release, Qt::LeftButton, QPoint(40, -1)}};
    QTest::newRow("left press on a caption, release on the picture") << MouseSteps {
        {S::Press, Qt::LeftButton, QPoint(150, 40)}, {S::Release, Qt::LeftButton, onPicture}};
}

// None of these is a left click on the picture: the splash stays, and the
// left click that follows still opens the loader.
void SplashInputTest::gestureOpensNothing()
{
    QFETCH(MouseSteps, steps);
    QVERIFY(open());
    for (const MouseStep &step : steps) {
        switch (step.kind) {
        case MouseStep::Press:
            QTest::mousePress(m_splash.data(), step.button, Qt::NoModifier, step.point);
            break;
        case MouseStep::Move:
            QTest::mouseMove(m_splash.data(), step.point);
            break;
        case MouseStep::Release:
            QTest::mouseRelease(m_splash.data(), step.button, Qt::NoModifier, step.point);
            break;
        }
        QCoreApplication::processEvents();
        QVERIFY(loaderWindows().isEmpty());
        QVERIFY(m_splash && m_splash->isVisible());
    }

    QVERIFY(clickSplash());
    QVERIFY2(QTest::qWaitFor([&] { return !m_splash; }), "the splash did not close");
}

// Every event of a double click delivered to the splash: one loader opens,
// and nothing in it is clicked.
void SplashInputTest::doubleClickOpensOneLoader()
{
    QVERIFY(open());
    QTest::mouseDClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, onPicture);
    QVERIFY2(QTest::qWaitFor([&] { return !m_splash; }), "the splash did not close");
    QCOMPARE(loaderWindows().size(), 1);
    Form1 *loader = loaderWindows().first();
    for (SeatButton *seat : loader->findChildren<SeatButton *>())
        QVERIFY2(!IsOccupied(seat->color()), qPrintable(seat->objectName()));
    QCOMPARE(loader->loadingState().PassengerCount, Weight(0));
}

void SplashInputTest::secondPressReachesNoControl_data()
{
    QTest::addColumn<QString>("target");
    for (const char *name : {"clk1a", "clk2b", "clkFA", "Check1", "clkReset", "clkSave", "txtFuel"})
        QTest::newRow(name) << name;
}

// The rest of a double click after the splash closed: the second press, the
// double-click event the toolkit makes of it, a drag off the control while
// the button is held, and the release, at a control of the loader that
// opened under the pointer. None of them reaches any control, the drag does
// not end the gesture early, and the click after them is the user's.
void SplashInputTest::secondPressReachesNoControl()
{
    QFETCH(QString, target);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClickInterval);
    QVERIFY(open());
    const int start = QTest::lastMouseTimestamp + 1000;
    Form1 *loader = clickSplashAt(start);
    QVERIFY(loader);
    auto *control = loader->findChild<QWidget *>(target);
    QVERIFY(control);
    const QPoint underPointer = putUnderFirstPress(loader, control, QPoint());
    QVERIFY(
        control->rect().adjusted(4, 4, -4, -4).contains(control->mapFrom(loader, underPointer)));
    auto *focusAtOpen = loader->findChild<QWidget *>(QStringLiteral("clk1a"));
    QVERIFY(focusAtOpen->hasFocus());
    MouseEventRecord reached;
    for (QWidget *widget : loader->findChildren<QWidget *>())
        widget->installEventFilter(&reached);
    loader->installEventFilter(&reached);

    QWindow *window = loader->windowHandle();
    const QPoint middle = underPointer;
    // A drag to the left, past the control and far past the double-click distance.
    const QPoint farLeft = control->mapTo(loader, QPoint(-30, control->height() / 2));
    sendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, middle,
              start + 150);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(middle), QPointF(middle),
                            loader->mapToGlobal(QPointF(middle)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    doubleClick.setTimestamp(quint64(start + 150));
    QCoreApplication::sendEvent(window, &doubleClick);
    for (int step = 1; step <= 4; ++step) {
        const QPoint along = middle + (farLeft - middle) * step / 4;
        sendMouse(window, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, along,
                  start + 150 + 20 * step);
    }
    sendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, farLeft,
              start + 260);

    QVERIFY2(reached.events.isEmpty(), qPrintable(reached.events.join(QLatin1String(", "))));
    QVERIFY(focusAtOpen->hasFocus());
    for (SeatButton *seat : loader->findChildren<SeatButton *>())
        QVERIFY2(!IsOccupied(seat->color()), qPrintable(seat->objectName()));
    QVERIFY(!loader->findChild<QPushButton *>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("new_loads.txt"))));

    // The gesture is over: the next click is the user's, even at once.
    auto *seat = loader->findChild<SeatButton *>(QStringLiteral("clk2b"));
    const QPoint onSeat = seat->mapTo(loader, seat->rect().center());
    sendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onSeat,
              start + 300);
    sendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onSeat,
              start + 320);
    QVERIFY(IsOccupied(seat->color()));
}

void SplashInputTest::secondPressByTimeAndDistance_data()
{
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    QTest::addColumn<QPoint>("offset"); // of the second press from the first, on the screen
    QTest::addColumn<int>("elapsed"); // from the first press to the second, in ms
    QTest::addColumn<bool>("movedAway"); // past the distance and back before the second press
    QTest::addColumn<bool>("swallowed");
    QTest::newRow("same place, soon") << QPoint() << 150 << false << true;
    QTest::newRow("at the distance") << QPoint(distance, -distance) << 150 << false << true;
    QTest::newRow("one pixel past the distance")
        << QPoint(distance + 1, 0) << 150 << false << false;
    // From seat 9C, under the pointer, up to seat 9A.
    QTest::newRow("another seat, soon") << QPoint(0, -64) << 150 << false << false;
    QTest::newRow("just within the interval")
        << QPoint() << doubleClickInterval - 1 << false << true;
    QTest::newRow("at the interval") << QPoint() << doubleClickInterval << false << false;
    QTest::newRow("long after") << QPoint() << 60000 << false << false;
    QTest::newRow("moved away and back") << QPoint() << 150 << true << false;
}

// A press on a seat after the click that opened the loader is swallowed only
// when the two make a double click: close in time and place, by the events'
// own stamps; any other press is a click of its own and toggles the seat.
void SplashInputTest::secondPressByTimeAndDistance()
{
    QFETCH(QPoint, offset);
    QFETCH(int, elapsed);
    QFETCH(bool, movedAway);
    QFETCH(bool, swallowed);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClickInterval);
    QVERIFY(open());
    const int start = QTest::lastMouseTimestamp + 1000;
    Form1 *loader = clickSplashAt(start);
    QVERIFY(loader);
    auto *underPointer = loader->findChild<SeatButton *>(QStringLiteral("clk9c"));
    QVERIFY(underPointer);
    const QPoint onSeat = putUnderFirstPress(loader, underPointer, offset);
    auto *seat = qobject_cast<SeatButton *>(loader->childAt(onSeat));
    QVERIFY2(seat, "the second press lands on no seat");

    QWindow *window = loader->windowHandle();
    if (movedAway) {
        const int away = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1;
        sendMouse(window, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, onSeat + QPoint(0, away),
                  start + elapsed - 40);
        sendMouse(window, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, onSeat,
                  start + elapsed - 20);
    }
    sendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onSeat,
              start + elapsed);
    sendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onSeat,
              start + elapsed + 30);
    QCOMPARE(IsOccupied(seat->color()), !swallowed);
    QCOMPARE(loader->loadingState().PassengerCount, Weight(swallowed ? 0 : 1));
}

TARVELLE_WINDOW_TEST_MAIN(SplashInputTest)

#include "splash_input_test.moc"
