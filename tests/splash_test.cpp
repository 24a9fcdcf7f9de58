// The splash window: its place, its captions and picture, and the one way
// out of it, a click on the picture, which opens the loader window.

// Mouse input goes through the window, so a click on a caption reaches the
// caption and not the picture beneath it, as it does for a user.
#define QTEST_QPA_MOUSE_HANDLING

#include "form1.h"
#include "frmsplash.h"
#include "windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class SplashTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void captions_data();
    void captions();
    void picture();
    void clickOnCaptionOpensNothing_data();
    void clickOnCaptionOpensNothing();
    void keysOpenNothing_data();
    void keysOpenNothing();
    void clickOnPictureOpensLoader();

private:
    bool open();

    MessageCapture m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<frmSplash> m_splash;
};

void SplashTest::init()
{
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SplashTest::cleanup()
{
    // The splash and the loader delete themselves on close; whatever a failed
    // test left open goes here.
    delete m_splash.data();
    qDeleteAll(loaderWindows());
    m_dir.reset();
}

bool SplashTest::open()
{
    m_splash = new frmSplash(QDir(m_dir->path()).filesystemPath());
    m_splash->show();
    return QTest::qWaitForWindowExposed(m_splash.data());
}

void SplashTest::window()
{
    QVERIFY(open());
    QCOMPARE(m_splash->size(), QSize(640, 433));
    QCOMPARE(m_splash->minimumSize(), QSize(640, 433));
    QCOMPARE(m_splash->maximumSize(), QSize(640, 433));
    QCOMPARE(m_splash->windowType(), Qt::SplashScreen);
    QVERIFY(m_splash->windowFlags().testFlag(Qt::FramelessWindowHint));

    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QPoint offset = m_splash->frameGeometry().center() - screen->geometry().center();
    QVERIFY2(
        qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
        qPrintable(QStringLiteral("centre is off by (%1,%2)").arg(offset.x()).arg(offset.y())));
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

void SplashTest::keysOpenNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("a letter") << int(Qt::Key_T);
}

void SplashTest::keysOpenNothing()
{
    QFETCH(int, key);
    QVERIFY(open());
    QTest::keyClick(m_splash.data(), Qt::Key(key));
    QCoreApplication::processEvents();
    QVERIFY(loaderWindows().isEmpty());
    QVERIFY(m_splash);
    QVERIFY(m_splash->isVisible());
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
}

TARVELLE_WINDOW_TEST_MAIN(SplashTest)

#include "splash_test.moc"
