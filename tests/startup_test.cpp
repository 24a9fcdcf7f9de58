// Start-up as main runs it: the look every window shares, the splash on the
// screen, and the window icon once the splash is on its way.

#include "application.h"
#include "focusstyle.h"
#include "frmsplash.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

class StartupTest : public QObject
{
    Q_OBJECT

public:
    explicit StartupTest(QApplication &application)
        : m_application(application)
    { }

private slots:
    void startLoader();

private:
    QApplication &m_application;
};

void StartupTest::startLoader()
{
    // Before start-up: none of what it sets is there yet.
    QVERIFY(QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive));
    QVERIFY(QApplication::font().family() != QLatin1String("Liberation Sans"));
    QVERIFY(QApplication::windowIcon().isNull());
    // Linux with fonts-liberation2 has the face; Wine and a stock Windows do not.
    const bool systemHasFace = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"));

    QPointer<frmSplash> splash = StartLoader(m_application);
    QVERIFY(splash);
    QVERIFY(splash->isVisible());

    // Fusion, with the loader's own focus ring.
    auto *style = qobject_cast<FocusStyle *>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QApplication::font().pointSizeF(), 7.5);
    // The font is really there, not replaced by another: the system's where it
    // has one, else the carried one, registered as the program's first font.
    QCOMPARE(QFontInfo(splash->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontDatabase::applicationFontFamilies(0),
             systemHasFace ? QStringList() : QStringList {QStringLiteral("Liberation Sans")});
    QCOMPARE(QApplication::applicationName(), QStringLiteral("tarvelle-loader"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("net.tarvelle.loader"));

    // The icon follows once the event loop runs, every size from the resources,
    // and reaches the splash as it will reach the loader.
    QVERIFY(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QVERIFY(!splash->windowIcon().pixmap(QSize(32, 32)).toImage().isNull());

    delete splash;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // With no desktop to follow, Qt's own default style is Fusion already;
    // starting from another one shows whether start-up sets it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    StartupTest test(application);
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
