// The splash and the mouse, gesture by gesture: only a left click on the
// picture opens the loader, and a double click opens it and nothing more:
// the second press lands in the loader window (the window system puts it
// under the pointer) and must reach none of its controls.

// Mouse input goes through the windows (windowtest.h), as the window system
// delivers it.
#include "windowtest.h"

#include "form1.h"
#include "frmsplash.h"
#include "seatbutton.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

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

} // namespace

Q_DECLARE_METATYPE(MouseSteps)

class SplashInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gestureOpensNothing_data();
    void gestureOpensNothing();
    void doubleClickOpensOneLoader();
    void secondPressReachesNoControl_data();
    void secondPressReachesNoControl();
    void loaderTakesClicksWhenNoSecondPress();

private:
    bool openSplash();
    Form1 *clickSplash();

    MessageCapture m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<frmSplash> m_splash;
    int m_doubleClickInterval = 0;
};

void SplashInputTest::initTestCase()
{
    m_doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void SplashInputTest::init()
{
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SplashInputTest::cleanup()
{
    delete m_splash.data();
    qDeleteAll(loaderWindows());
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_doubleClickInterval);
    m_dir.reset();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

bool SplashInputTest::openSplash()
{
    m_splash = new frmSplash(QDir(m_dir->path()).filesystemPath());
    m_splash->show();
    return QTest::qWaitForWindowExposed(m_splash.data());
}

// A left click on the picture: the loader it opened, shown and active.
Form1 *SplashInputTest::clickSplash()
{
    QTest::mouseClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, onPicture);
    const QList<Form1 *> loaders = loaderWindows();
    if (loaders.size() != 1 || !QTest::qWaitForWindowActive(loaders.first()))
        return nullptr;
    return loaders.first();
}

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
    QVERIFY(openSplash());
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
    QVERIFY(QTest::qWaitFor([&] { return !m_splash; }));
}

// Every event of a double click delivered to the splash: one loader opens,
// and nothing in it is clicked.
void SplashInputTest::doubleClickOpensOneLoader()
{
    QVERIFY(openSplash());
    QTest::mouseDClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, onPicture);
    QVERIFY(QTest::qWaitFor([&] { return !m_splash; }));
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
// double-click event the toolkit makes of it and the release, all at a
// control of the loader. None of them reaches it; the click after them does.
void SplashInputTest::secondPressReachesNoControl()
{
    QFETCH(QString, target);
    // A slow machine must not end the double click before the test sends it.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    QVERIFY(openSplash());
    Form1 *loader = clickSplash();
    QVERIFY(loader);
    auto *control = loader->findChild<QWidget *>(target);
    QVERIFY(control);
    auto *focusAtOpen = loader->findChild<QWidget *>(QStringLiteral("clk1a"));
    QVERIFY(focusAtOpen->hasFocus());
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QAbstractButton *button : loader->findChildren<QAbstractButton *>()) {
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::pressed);
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::released);
        spies << std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked);
    }

    const QPoint point = control->rect().center();
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, point);
    const QPointF inWindow = control->mapTo(loader, point);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, inWindow, inWindow,
                            loader->mapToGlobal(inWindow), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(loader->windowHandle(), &doubleClick);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();

    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QVERIFY(focusAtOpen->hasFocus());
    for (SeatButton *seat : loader->findChildren<SeatButton *>())
        QVERIFY2(!IsOccupied(seat->color()), qPrintable(seat->objectName()));
    QVERIFY(!loader->findChild<QPushButton *>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("new_loads.txt"))));

    // The gesture is over: the next click is the user's.
    auto *seat = loader->findChild<SeatButton *>(QStringLiteral("clk2b"));
    click(seat);
    QVERIFY(IsOccupied(seat->color()));
}

// Without a second press, the loader takes clicks once the double-click
// interval has passed.
void SplashInputTest::loaderTakesClicksWhenNoSecondPress()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(50);
    QVERIFY(openSplash());
    Form1 *loader = clickSplash();
    QVERIFY(loader);
    QVERIFY(QTest::qWaitFor(
        [&] { return !loader->findChild<QObject *>(QStringLiteral("splashGestureGuard")); }));
    auto *seat = loader->findChild<SeatButton *>(QStringLiteral("clk2b"));
    click(seat);
    QVERIFY(IsOccupied(seat->color()));
}

TARVELLE_WINDOW_TEST_MAIN(SplashInputTest)

#include "splash_input_test.moc"
