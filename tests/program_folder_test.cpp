// The loader window and the program's folder: entered by its bytes whatever
// its name, written to even after it was moved, and never exchanged for
// another folder: when the load step cannot enter it, Save writes nowhere.

#include "files.h"
#include "windowtest.h"

#include "form1.h"
#include "frmsplash.h"
#include "output/platform.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using tarvelle::testsupport::ReadFile;

namespace {

// What Save writes right after start: the captain, the first officer and no cargo.
const std::string startLoading
    = "station_load.0=179.000, 27.000, -2.250, 1.750 // Captain\r\n"
      "station_load.1=179.000, 27.000, 2.250, 1.750 // First Officer\r\n"
      "station_load.2=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay\r\n";

// "café" in Latin-1, as a folder's name: the bytes 63 61 66 E9, no UTF-8.
const char *const latin1Name = "caf\xE9";
const QString shownLatin1Name = QStringLiteral("caf\uFFFD");

} // namespace

class ProgramFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderNameThatIsNoUtf8();
    void movedFolderIsStillTheOneWrittenTo();
    void folderNotEnteredMeansNoSaveElsewhere();
    void folderPathTooLong();
    void programInAFolderThatIsNoUtf8();

private:
    bool open(const fs::path &folder);
    bool clickSave();

    MessageCapture m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_base;
    std::unique_ptr<Form1> m_form;
};

void ProgramFolderTest::init()
{
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_base = fs::path(m_dir->path().toStdString());
}

void ProgramFolderTest::cleanup()
{
    m_form.reset();
    fs::current_path(m_base.parent_path());
    // Qt cannot name a folder that is no UTF-8, so it could not remove it.
    fs::remove_all(m_base);
    m_dir.reset();
}

bool ProgramFolderTest::open(const fs::path &folder)
{
    m_form = std::make_unique<Form1>(folder);
    m_form->show();
    return QTest::qWaitForWindowActive(m_form.get());
}

bool ProgramFolderTest::clickSave()
{
    return clickChild(m_form.get(), "clkSave");
}

void ProgramFolderTest::folderNameThatIsNoUtf8()
{
    const fs::path folder = m_base / latin1Name;
    fs::create_directory(folder);
    QVERIFY(open(folder));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(fs::current_path(), folder);
    QVERIFY(clickSave());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(ReadFile(folder / "new_loads.txt"), startLoading);

    // A message names the folder with a replacement character.
    fs::remove(folder / "new_loads.txt");
    fs::create_directory(folder / "new_loads.txt");
    QVERIFY(clickSave());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(shownLatin1Name + QStringLiteral("/new_loads.txt")),
             qPrintable(m_messages.first().text));
}

void ProgramFolderTest::movedFolderIsStillTheOneWrittenTo()
{
    const fs::path folder = m_base / "loader";
    const fs::path moved = m_base / "moved";
    fs::create_directory(folder);
    QVERIFY(open(folder));
    fs::rename(folder, moved);
    fs::create_directory(folder); // someone else's, at the old name
    QVERIFY(clickSave());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
    QCOMPARE(ReadFile(moved / "new_loads.txt"), startLoading);
    QVERIFY(fs::is_empty(folder));
}

void ProgramFolderTest::folderNotEnteredMeansNoSaveElsewhere()
{
    // The folder the program was started from stays as it is.
    const fs::path start = m_base / "start";
    fs::create_directory(start);
    fs::current_path(start);
    const fs::path missing = m_base / "gone";
    m_form = std::make_unique<Form1>(missing);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.contains(QString::fromStdString(missing.string())),
             qPrintable(m_messages.first().text));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QVERIFY(clickSave());
    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages.last().text.contains(QStringLiteral("new_loads.txt"))
                 && m_messages.last().text.contains(QString::fromStdString(missing.string())),
             qPrintable(m_messages.last().text));
    QVERIFY(fs::is_empty(start));
    QVERIFY(!fs::exists(missing));
}

// A folder whose full path is longer than the system takes (PATH_MAX on Linux,
// MAX_PATH on a Windows without long paths): the message says so, and what to
// do. Its folders are made and removed one step at a time, by short names.
void ProgramFolderTest::folderPathTooLong()
{
    const std::string name(200, 'y');
    constexpr int depth = 22; // 4422 bytes below the base
    fs::current_path(m_base);
    fs::path deep = m_base;
    for (int level = 0; level < depth; ++level) {
        fs::create_directory(name);
        fs::current_path(name);
        deep /= name;
    }
    fs::current_path(m_base);

    m_form = std::make_unique<Form1>(deep);
    QCOMPARE(m_messages.size(), 1);
    const QString message = m_messages.first().text;
    QVERIFY2(message.contains(QStringLiteral("the folder's path is too long for the system (File "
                                             "name too long). Move the program's folder to a "
                                             "place with a shorter path")),
             qPrintable(message));
    QCOMPARE(fs::current_path(), m_base);

    for (int level = 0; level < depth - 1; ++level)
        fs::current_path(name);
    for (int level = depth; level > 0; --level) {
        fs::remove(name);
        fs::current_path("..");
    }
    QVERIFY(fs::is_empty(m_base));
}

// The program as users start it: from a folder whose name is not UTF-8, from
// another working directory, through the splash, which passes Qt's name of
// the program's folder. The child is a copy of this test in such a folder.
void ProgramFolderTest::programInAFolderThatIsNoUtf8()
{
    if (std::getenv("TARVELLE_PROGRAM_FOLDER_CHILD")) {
        // The splash deletes itself once it has opened the loader.
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
        QTest::mouseClick(splash.data(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
        QCOMPARE(loaderWindows().size(), 1);
        Form1 *loader = loaderWindows().first();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
        tarvelle::platform::Error error;
        QCOMPARE(fs::current_path(), tarvelle::platform::ExecutableDirectory(error));
        // Save pressed with the keyboard: a press of the mouse this soon would
        // still count as part of the click that opened the loader.
        QWidget *save = loader->findChild<QWidget *>(QStringLiteral("clkSave"));
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.joined()));
        delete loader;
        QVERIFY(QTest::qWaitFor([&] { return !splash; }));
        return;
    }

    const fs::path folder = m_base / latin1Name;
    const fs::path start = m_base / "start";
    fs::create_directory(folder);
    fs::create_directory(start);
    tarvelle::platform::Error error;
    const fs::path program = folder / "program_folder_test";
    fs::copy_file(tarvelle::platform::ExecutableDirectory(error) / "program_folder_test", program);
    QVERIFY(!error);

    const pid_t child = fork();
    if (child == 0) {
        const int log = ::open((m_base / "child.log").c_str(), O_WRONLY | O_CREAT, 0644);
        if (chdir(start.c_str()) != 0 || log < 0)
            _exit(126);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        setenv("TARVELLE_PROGRAM_FOLDER_CHILD", "1", 1);
        execl(program.c_str(), "program_folder_test", "programInAFolderThatIsNoUtf8",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             qPrintable(QStringLiteral("child status %1:\n%2")
                            .arg(status)
                            .arg(QString::fromStdString(ReadFile(m_base / "child.log")))));
    QCOMPARE(ReadFile(folder / "new_loads.txt"), startLoading);
    QVERIFY(fs::is_empty(start));
}

TARVELLE_WINDOW_TEST_MAIN(ProgramFolderTest)

#include "program_folder_test.moc"
