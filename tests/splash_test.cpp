// The splash window: its place, its captions and picture, and the ways out
// of it: a click on the picture or Return, Enter or Space, which open the
// loader window, and the window system's close command, which ends the
// program.

// Mouse input goes through the window, so a click on a caption reaches the
// caption and not the picture beneath it, as it does for a user.
#define QTEST_QPA_MOUSE_HANDLING

#include "form1.h"
#include "frmsplash.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

class SplashTest : public SplashWindowTest
{
    Q_OBJECT

private slots:
    void window();
    void centredBeforeShown();
    void captions_data();
    void captions();
    void picture();
    void clickOnCaptionOpensNothing_data();
    void clickOnCaptionOpensNothing();
    void keys_data();
    void keys();
    void clickOnPictureOpensLoader();
    void closeCommandEndsProgram();
};

void SplashTest::window()
{
    QVERIFY(open());
    QCOMPARE(m_splash->size(), QSize(640, 433));
    QCOMPARE(m_splash->minimumSize(), QSize(640, 433));
    QCOMPARE(m_splash->maximumSize(), QSize(640, 433));
    // An ordinary window without frame (window managers hide a splash-type
    // window on a click, or will not close it), that ends the program when it
    // is closed.
    QCOMPARE(m_splash->windowType(), Qt::Window);
    QVERIFY(m_splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_splash->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(m_splash->windowTitle().isEmpty());

    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QPoint offset = m_splash->frameGeometry().center() - screen->geometry().center();
    QVERIFY2(
        qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
        qPrintable(QStringLiteral("centre is off by (%1,%2)").arg(offset.x()).arg(offset.y())));

    // Keys reach it without a click, and a screen reader names it and says
    // how to go on.
    QVERIFY(QTest::qWaitForWindowActive(m_splash.data()));
    QCOMPARE(QApplication::focusWidget(), m_splash.data());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_splash.data());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tarvelle Cabrisan"));
    const QString description = accessible->text(QAccessible::Description);
    QVERIFY2(description.contains(QLatin1String("Return"))
                 && description.contains(QLatin1String("loader")),
             qPrintable(description));
}

// The splash asks for the centre itself: the test platform, like some window
// managers, centres a window that asks for no place, which would hide a
// splash that lost its own placing.
void SplashTest::centredBeforeShown()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    m_splash = new frmSplash(QDir(m_dir->path()).filesystemPath());
    QVERIFY(m_splash->testAttribute(Qt::WA_Moved));
    const QRect area = screen->geometry();
    const QPoint expected
        = area.topLeft() + QPoint((area.width() - 640) / 2, (area.height() - 433) / 2);
    const QPoint place = m_splash->pos();
    QVERIFY2(qAbs(place.x() - expected.x()) <= 1 && qAbs(place.y() - expected.y()) <= 1,
             qPrintable(QStringLiteral("at (%1,%2), not (%3,%4)")
                            .arg(place.x())
                            .arg(place.y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

void SplashTest::captions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Label1") << "Tarvelle " << 48 << QRect(136, 8, 393, 65);
    QTest::newRow("Label2") << "Cabrisan" << 36 << QRect(176, 64, 305, 49);
}

void SplashTest::captions()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(QRect, geometry);
    QVERIFY(open());
    auto *label = m_splash->findChild<QLabel *>(QTest::currentDataTag());
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().pointSize(), pointSize);
    // The captions are laid out for Arial; a face with other metrics would
    // push "Tarvelle" out of its box.
    const QString family = QFontInfo(label->font()).family();
    QVERIFY2(family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans")
                 || family == QLatin1String("Arimo"),
             qPrintable(family));
    const QFontMetrics metrics(label->font());
    QVERIFY2(metrics.horizontalAdvance(text) <= geometry.width(), qPrintable(family));
}

void SplashTest::picture()
{
    QVERIFY(open());
    const QImage shown = m_splash->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // At twice the density, the picture rendered for it.
    const QImage picture(ratio == 2 ? QStringLiteral(":/splash/splash@2x.jpg")
                                    : QStringLiteral(":/splash/splash.jpg"));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() >= 640 * ratio && picture.height() >= 433 * ratio);

    // The picture lies pixel for pixel from the top-left corner: below the
    // captions every point shows the picture's own pixel.
    QSet<QRgb> colours;
    for (int y = 120; y < 433; y += 7) {
        for (int x = 0; x < 640; x += 9) {
            const QPoint device(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
            const QColor expected = picture.pixelColor(device);
            const QColor actual = shown.pixelColor(device);
            const int difference = qAbs(expected.red() - actual.red())
                + qAbs(expected.green() - actual.green()) + qAbs(expected.blue() - actual.blue());
            QVERIFY2(difference <= 2, qPrintable(QStringLiteral("at (%1,%2)").arg(x).arg(y)));
            if (y >= 300)
                colours.insert(actual.rgb());
        }
    }
    QVERIFY2(colours.size() >= 8, qPrintable(QString::number(colours.size())));
}

void SplashTest::clickOnCaptionOpensNothing_data()
{
    QTest::addColumn<QPoint>("point"); // in the splash
    QTest::newRow("Label1, on the T") << QPoint(150, 40);
    QTest::newRow("Label1, top left corner") << QPoint(136, 8);
    QTest::newRow("Label1, past the text") << QPoint(520, 20);
    QTest::newRow("Label1, bottom right corner") << QPoint(528, 72);
    QTest::newRow("Label2, middle") << QPoint(328, 88);
    QTest::newRow("Label2, below the glyphs") << QPoint(200, 110);
    QTest::newRow("Label2, bottom right corner") << QPoint(480, 112);
}

void SplashTest::clickOnCaptionOpensNothing()
{
    QFETCH(QPoint, point);
    QVERIFY(open());
    QTest::mouseClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
    QVERIFY(loaderWindows().isEmpty());
    QVERIFY(m_splash && m_splash->isVisible());

    QTest::mouseDClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
    QVERIFY(loaderWindows().isEmpty());
    QVERIFY(m_splash && m_splash->isVisible());
}

void SplashTest::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
    QTest::newRow("a letter") << int(Qt::Key_T) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << false;
    QTest::newRow("Alt+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << false;
}

// Return, Enter and Space act as the click, on their release; every other
// key, and those three with Ctrl, Alt or Shift, does nothing.
void SplashTest::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    QVERIFY(open());
    QTest::keyPress(m_splash.data(), Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
    QVERIFY(loaderWindows().isEmpty());
    QTest::keyRelease(m_splash.data(), Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
    if (!opens) {
        QVERIFY(loaderWindows().isEmpty());
        QVERIFY(m_splash && m_splash->isVisible());
        return;
    }
    QCOMPARE(loaderWindows().size(), 1);
    Form1 *loader = loaderWindows().first();
    // Active, with the focus on the first seat: keys go on there.
    QVERIFY(QTest::qWaitForWindowActive(loader));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("clk1a"));
    QVERIFY(QTest::qWaitFor([&] { return !m_splash; }));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
}

void SplashTest::clickOnPictureOpensLoader()
{
    QVERIFY(open());
    QTest::mouseClick(m_splash.data(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));

    const QList<Form1 *> loaders = loaderWindows();
    QCOMPARE(loaders.size(), 1);
    Form1 *loader = loaders.first();
    QVERIFY(loader->isVisible());
    auto *emptyWeight = loader->findChild<QLabel *>(QStringLiteral("lblEmptyWeight"));
    QVERIFY(emptyWeight);
    QCOMPARE(emptyWeight->text(), QStringLiteral("A/C Empty Weight: 10593 lbs"));
    // The loader saves into the folder the splash was given.
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(m_dir->path()).canonicalPath());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));

    QVERIFY(QTest::qWaitFor([&] { return !m_splash; }));
    QCOMPARE(loaderWindows().size(), 1);
    QVERIFY(loader->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(loader));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("clk1a"));
}

// The window system's close command, as its window manager sends it: the
// splash goes, no loader opens, nothing is written, and with its last window
// gone the program ends.
void SplashTest::closeCommandEndsProgram()
{
    QVERIFY(open());
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The program's own event loop, which ends with its last window; should
    // it run on, this ends it with 1.
    QTimer runsOn;
    runsOn.setSingleShot(true);
    connect(&runsOn, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    runsOn.start(10000);
    QWindow *window = m_splash->windowHandle();
    QTimer::singleShot(0, window, [window] { window->close(); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(lastWindowClosed.count(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !m_splash; }));
    QVERIFY(loaderWindows().isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

TARVELLE_WINDOW_TEST_MAIN(SplashTest)

#include "splash_test.moc"
