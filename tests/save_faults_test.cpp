// Save through the loader window while the file system works against it: a
// folder the user may not write to, a folder that is gone, a full disk, a file
// size limit, a directory where the file should be, a read-only file. Each
// time the earlier new_loads.txt must stay byte for byte, nothing else may be
// left in the folder, one message must name the file, and once the fault is
// mended the same window saves again (a folder that is gone stays gone: a new
// one at its name is not the program's).

#include "windowtest.h"

#include "form1.h"
#include "linuxfaults.h"
#include "seatbutton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarvelle::testsupport;

namespace {

// Everything in a folder, hidden entries too, so that a left-over temporary
// file shows.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Seat 1A and the flight attendant at the start weights: 84 kg passengers and
// 81 kg crew.
const QByteArray firstLoading
    = "station_load.0=185.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"
      "station_load.1=179.000, 24.500, -2.250, 1.750 // Flight Attendant\r\n"
      "station_load.2=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
      "station_load.3=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
      "station_load.4=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n";
// The same with 2A, taken before the failing Save, and 9B, taken after it.
const QByteArray mendedLoading
    = "station_load.0=185.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"
      "station_load.1=185.000, 15.750, 2.250, 1.750 // Seat 2A\r\n"
      "station_load.2=185.000, -15.750, 0.000, 1.750 // Seat 9B\r\n"
      "station_load.3=179.000, 24.500, -2.250, 1.750 // Flight Attendant\r\n"
      "station_load.4=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
      "station_load.5=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
      "station_load.6=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n";

enum class Fault {
    FolderNotWritable,
    FolderGone,
    FullFileSystem,
    FileSizeLimit,
    TargetIsDirectory,
    TargetReadOnly,
};

} // namespace

class SaveFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void faultKeepsTheEarlierFile_data();
    void faultKeepsTheEarlierFile();

private:
    void runInChild(const ChildRun &child, const QString &how);

    MessageCapture m_messages;
};

void SaveFaultsTest::faultKeepsTheEarlierFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QStringList>("mustSay"); // besides the file's path
    QTest::addColumn<QStringList>("mustNotSay");
    QTest::addColumn<bool>("unprivileged"); // permissions do not stop root
    QTest::addColumn<QString>("home"); // HOME during the Save; empty: as it is

    QTest::newRow("folder not writable")
        << Fault::FolderNotWritable
        << QStringList {QStringLiteral("is not writable for you"),
                        QStringLiteral("move the program"), QStringLiteral("of your own")}
        << QStringList {} << true << QString();
    // A home folder that is not there, or is not the user's to write in, is
    // no place to suggest.
    QTest::newRow("folder not writable, no home folder")
        << Fault::FolderNotWritable
        << QStringList {QStringLiteral("is not writable for you"),
                        QStringLiteral("to a place of your own and start it from there")}
        << QStringList {QStringLiteral("home folder"), QStringLiteral("nonexistent")} << true
        << QStringLiteral("/nonexistent");
    QTest::newRow("folder not writable, home folder not writable")
        << Fault::FolderNotWritable
        << QStringList {QStringLiteral("is not writable for you"),
                        QStringLiteral("to a place of your own and start it from there")}
        << QStringList {QStringLiteral("home folder")} << true << QStringLiteral("/usr");
    QTest::newRow("folder gone")
        << Fault::FolderGone
        << QStringList {QStringLiteral("No such file or directory"),
                        QStringLiteral("the program's folder was removed while the loader was "
                                       "open; start it again from where it is now")}
        << QStringList {} << false << QString();
    QTest::newRow("full file system")
        << Fault::FullFileSystem << QStringList {QStringLiteral("No space left on device")}
        << QStringList {} << false << QString();
    QTest::newRow("file size limit")
        << Fault::FileSizeLimit << QStringList {QStringLiteral("File too large")} << QStringList {}
        << false << QString();
    QTest::newRow("new_loads.txt is a directory")
        << Fault::TargetIsDirectory << QStringList {QStringLiteral("directory")} << QStringList {}
        << false << QString();
    QTest::newRow("new_loads.txt read-only")
        << Fault::TargetReadOnly << QStringList {QStringLiteral("not writable")} << QStringList {}
        << true << QString();
}

void SaveFaultsTest::faultKeepsTheEarlierFile()
{
    QFETCH(Fault, fault);
    QFETCH(QStringList, mustSay);
    QFETCH(QStringList, mustNotSay);
    QFETCH(bool, unprivileged);
    QFETCH(QString, home);
    TARVELLE_QTEST_NEEDS_LINUX();
    const QString testCase = QStringLiteral("%1:%2").arg(
        QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag()));
    if (unprivileged && RunningAsRoot()) {
        runInChild(RunThisProgramAsNobody({testCase}), QStringLiteral("as nobody"));
        return;
    }
    // Without root only a user namespace lets a test mount, and a process with
    // threads cannot enter one: the case runs again in a child started in one.
    if (fault == Fault::FullFileSystem && !RunningAsRoot() && !InOwnUserNamespace()) {
        runInChild(RunThisProgramInUserNamespace({testCase}),
                   QStringLiteral("in a user namespace"));
        return;
    }

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString folder = base.filePath(QStringLiteral("loader"));
    const QString target = folder + QStringLiteral("/new_loads.txt");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<TmpfsMount> mount;
    if (fault == Fault::FullFileSystem) {
        mount = std::make_unique<TmpfsMount>(QFile::encodeName(folder).toStdString(),
                                             "size=16k,mode=0755");
        if (!mount->mounted())
            QSKIP(mount->error().c_str());
    }

    const WorkingDirectoryKeeper workingDirectory;
    m_messages.clear();
    Form1 form(folder);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto click = [&form](const char *name) { return clickChild(&form, name); };
    auto color = [&form](const char *name) {
        return form.findChild<SeatButton *>(QLatin1String(name))->color();
    };

    // A first Save that works leaves the earlier file.
    QVERIFY(click("clk1a"));
    QVERIFY(click("clkFA"));
    QVERIFY(click("clkSave"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(readFile(target), firstLoading);
    QVERIFY(click("clk2a"));

    // The fault.
    const QString filler = folder + QStringLiteral("/.filler");
    const QString kept = target + QStringLiteral("/keep.txt");
    std::unique_ptr<FileSizeLimit> limit;
    switch (fault) {
    case Fault::FolderNotWritable:
        QVERIFY(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
        break;
    case Fault::FolderGone:
        QVERIFY(QDir(folder).removeRecursively());
        break;
    case Fault::FullFileSystem: {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (file.write(block) == block.size()) {
        }
        QVERIFY2(file.size() > 0, qPrintable(file.errorString()));
        break;
    }
    case Fault::FileSizeLimit:
        // Fewer bytes than the loading has, more than any write before it needs.
        limit = std::make_unique<FileSizeLimit>(100);
        QVERIFY2(limit->active(), limit->error().c_str());
        break;
    case Fault::TargetIsDirectory: {
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkpath(target));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(firstLoading), firstLoading.size());
        break;
    }
    case Fault::TargetReadOnly:
        QVERIFY(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        break;
    }
    const QStringList entriesBefore
        = QFileInfo::exists(folder) ? entriesOf(folder) : QStringList {};

    m_messages.clear();
    const QByteArray homeBefore = qgetenv("HOME");
    if (!home.isEmpty())
        qputenv("HOME", QFile::encodeName(home));
    QVERIFY(click("clkSave"));
    qputenv("HOME", homeBefore);
    limit.reset();

    QCOMPARE(m_messages.size(), 1);
    const QString message = m_messages.first().text;
    qInfo("%s", qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    switch (fault) {
    case Fault::FolderGone:
        QVERIFY2(!QFileInfo::exists(folder), "Save made the folder again");
        break;
    case Fault::TargetIsDirectory:
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(entriesOf(target), QStringList {QStringLiteral("keep.txt")});
        QCOMPARE(readFile(kept), firstLoading);
        break;
    default:
        QCOMPARE(readFile(target), firstLoading);
        break;
    }
    if (fault != Fault::FolderGone)
        QCOMPARE(entriesOf(folder), entriesBefore);

    // The window goes on: a seat still toggles, and once the fault is mended
    // the next Save writes the whole loading.
    QVERIFY(form.isVisible());
    QVERIFY(click("clk9b"));
    QCOMPARE(color("clk9b"), tarvelle::OccupiedSeatColor);
    switch (fault) {
    case Fault::FolderNotWritable:
        QVERIFY(QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        break;
    case Fault::FolderGone:
        // A new folder at the old name is someone else's: Save must not write there.
        QVERIFY(QDir().mkpath(folder));
        break;
    case Fault::FullFileSystem:
        QVERIFY(QFile::remove(filler));
        break;
    case Fault::FileSizeLimit:
        break;
    case Fault::TargetIsDirectory:
        QVERIFY(QDir(target).removeRecursively());
        break;
    case Fault::TargetReadOnly:
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        break;
    }
    QVERIFY(click("clkSave"));
    if (fault == Fault::FolderGone) {
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(entriesOf(folder), QStringList {});
    } else {
        QVERIFY2(m_messages.size() == 1, qPrintable(m_messages.joined()));
        QCOMPARE(readFile(target), mendedLoading);
        QCOMPARE(entriesOf(folder), QStringList {QStringLiteral("new_loads.txt")});
    }

    // Last, so that every other check has run: the failing Save's message
    // said what went wrong.
    for (const QString &words : mustSay)
        QVERIFY2(message.contains(words, Qt::CaseInsensitive), qPrintable(message));
    for (const QString &words : mustNotSay)
        QVERIFY2(!message.contains(words, Qt::CaseInsensitive), qPrintable(message));
}

// A case that this process cannot run, run again by a child process of this
// test: as the user nobody (permissions do not stop root), or in a user
// namespace (where a user other than root may mount).
void SaveFaultsTest::runInChild(const ChildRun &child, const QString &how)
{
    if (!child.refused.isEmpty())
        QSKIP(qPrintable(child.refused));
    QVERIFY2(child.error.isEmpty(), qPrintable(child.error));
    for (const QString &line : child.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("QINFO")))
            qInfo("%s: %s", qPrintable(how),
                  qPrintable(line.section(QLatin1Char(')'), 1).trimmed()));
    }
    QVERIFY2(child.normalExit && child.exitCode == 0,
             qPrintable(QStringLiteral("%1, exit code %2:\n%3")
                            .arg(how)
                            .arg(child.exitCode)
                            .arg(child.output)));
    // The child must have run the case, not skipped it.
    QVERIFY2(child.output.contains(
                 QStringLiteral("PASS   : SaveFaultsTest::faultKeepsTheEarlierFile(%1)")
                     .arg(QLatin1String(QTest::currentDataTag()))),
             qPrintable(child.output));
}

TARVELLE_WINDOW_TEST_MAIN(SaveFaultsTest)

#include "save_faults_test.moc"
