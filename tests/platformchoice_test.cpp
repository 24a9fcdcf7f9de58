// Start-up's choice of platform plugin: the user's choice is kept, and without
// one the program asks for X11 through XWayland first, then Wayland.
#include "platformchoice.h"

#include <QtTest>

#include <vector>

// Checks the start-up functions with tables of inputs and one fixed value. Qt Test calls each slot
// once for every row that the slot of the same name ending in _data adds. UserChosePlatform gets
// the environment value and the arguments as parameters, while the effect of ChoosePlatform is
// read from the process environment, so that test sets both variables before each call.
class PlatformChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void userChoice_data();
    void userChoice();
    void choosePlatform_data();
    void choosePlatform();
    void preferredPlatforms();
};

void PlatformChoiceTest::userChoice_data()
{
    QTest::addColumn<QByteArray>("environment"); // QT_QPA_PLATFORM
    QTest::addColumn<QStringList>("arguments"); // the program's name first
    QTest::addColumn<bool>("chosen");

    const QString program = QStringLiteral("tarvelle-loader");
    QTest::newRow("neither") << QByteArray() << QStringList {program} << false;
    QTest::newRow("environment") << QByteArray("wayland") << QStringList {program} << true;
    // Set but empty counts as no choice, just like the null value in the first row.
    QTest::newRow("environment empty") << QByteArray("") << QStringList {program} << false;
    QTest::newRow("-platform") << QByteArray() << QStringList {program, "-platform", "xcb"} << true;
    QTest::newRow("--platform") << QByteArray() << QStringList {program, "--platform", "wayland"}
                                << true;
    QTest::newRow("both") << QByteArray("xcb") << QStringList {program, "-platform", "wayland"}
                          << true;
    // "-platformtheme" begins with "-platform", so matching by prefix would wrongly report a
    // choice here.
    QTest::newRow("other arguments")
        << QByteArray() << QStringList {program, "-style", "fusion", "-platformtheme", "x"}
        << false;
    // The program's own name is not an argument.
    QTest::newRow("program named -platform") << QByteArray() << QStringList {"-platform"} << false;
}

void PlatformChoiceTest::userChoice()
{
    QFETCH(QByteArray, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, chosen);

    // Owns the bytes that argv points into, so it has to live until the call returns.
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // No null pointer ends this array, so the callee has to stop at the count.
    std::vector<const char *> argv;
    for (const QByteArray &argument : storage)
        argv.push_back(argument.constData());
    QCOMPARE(UserChosePlatform(environment, int(argv.size()), argv.data()), chosen);
}

void PlatformChoiceTest::choosePlatform_data()
{
    QTest::addColumn<QByteArray>("environment"); // QT_QPA_PLATFORM before, empty: unset
    QTest::addColumn<bool>("platformArgument");
    // QT_WAYLAND_DISABLE_WINDOWDECORATION, empty: unset; start-up leaves it as it is.
    QTest::addColumn<QByteArray>("decorations");
    QTest::addColumn<QByteArray>("expectedPlatform");

    // Taken from the function itself, so the rows hold on every system; preferredPlatforms() pins
    // the actual value.
    const QByteArray preferred = PreferredPlatforms();
    QTest::newRow("neither") << QByteArray() << false << QByteArray() << preferred;
    QTest::newRow("environment") << QByteArray("offscreen") << false << QByteArray()
                                 << QByteArray("offscreen");
    // An empty expectation means the variable must still be unset after the call.
    QTest::newRow("-platform") << QByteArray() << true << QByteArray() << QByteArray();
    QTest::newRow("decorations off by the user")
        << QByteArray() << false << QByteArray("1") << preferred;
}

void PlatformChoiceTest::choosePlatform()
{
    QFETCH(QByteArray, environment);
    QFETCH(bool, platformArgument);
    QFETCH(QByteArray, decorations);
    QFETCH(QByteArray, expectedPlatform);

    // Unsetting on an empty value also clears what the test's own caller had exported or an
    // earlier row left.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("QT_QPA_PLATFORM", environment);
    set("QT_WAYLAND_DISABLE_WINDOWDECORATION", decorations);
    // Writable arrays, because a string literal does not convert to the char * elements below.
    char program[] = "tarvelle-loader";
    char option[] = "-platform";
    char value[] = "xcb";
    char *withArgument[] = {program, option, value, nullptr};
    char *without[] = {program, nullptr};
    if (platformArgument)
        ChoosePlatform(3, withArgument);
    else
        ChoosePlatform(1, without);
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), expectedPlatform);
    // qgetenv returns an empty array for an unset and for an empty variable alike; only this check
    // tells them apart.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !expectedPlatform.isEmpty());
    // Qt's own title bar where the compositor draws none: never turned off here.
    QCOMPARE(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), decorations);
    QCOMPARE(qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"),
             !decorations.isEmpty());
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
}

void PlatformChoiceTest::preferredPlatforms()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt tries the names from left to right, so the order matters.
    QCOMPARE(PreferredPlatforms(), QByteArray("xcb;wayland"));
#else
    QCOMPARE(PreferredPlatforms(), QByteArray());
#endif
}

// Creates no application object, so no platform plugin is loaded and the tests need no display.
QTEST_APPLESS_MAIN(PlatformChoiceTest)

#include "platformchoice_test.moc"
