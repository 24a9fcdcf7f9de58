// The message box itself, as the user sees it when Save fails: every other
// window test takes the loader's messages before a box opens. Here the box
// opens for real, is found as the application's modal window, read, and
// closed with its button.

#include "windowtest.h"

#include "form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// What the box showed, read while it was open.
struct SeenBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    bool modal = false;
    QStringList buttons;
};

// Answers the first message box that opens while it lives: reads it and
// presses its only button, so that the click that opened it returns.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            m_box.seen = true;
            m_box.title = box->windowTitle();
            m_box.text = box->text();
            m_box.icon = box->icon();
            m_box.parent = box->parentWidget();
            m_box.modal = box->isModal();
            for (QAbstractButton *button : box->buttons())
                m_box.buttons << button->text();
            if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            else
                box->reject();
        });
        m_timer.start(10);
    }

    const SeenBox &box() const { return m_box; }

private:
    QTimer m_timer;
    SeenBox m_box;
};

} // namespace

class SaveMessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveShowsTheBox();
};

void SaveMessageBoxTest::failedSaveShowsTheBox()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const WorkingDirectoryKeeper workingDirectory;
    const QString folder = base.filePath(QStringLiteral("loader"));
    const QString target = folder + QStringLiteral("/new_loads.txt");
    // A directory where the file should be: refused on every system.
    QVERIFY(QDir().mkpath(target));

    Form1 form(folder);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickChild(&form, "clk1a"));
    {
        BoxAnswerer answerer;
        QVERIFY(clickChild(&form, "clkSave"));
        const SeenBox &box = answerer.box();
        QVERIFY2(box.seen, "Save failed without a message box");
        QCOMPARE(box.title, QStringLiteral("Tarvelle Cabrisan"));
        QCOMPARE(box.text,
                 QStringLiteral("Could not save %1: it is a directory, not a file; nothing was "
                                "replaced.")
                     .arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent, &form);
        QVERIFY(box.modal);
        QCOMPARE(box.buttons.size(), 1);
    }
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    QVERIFY(form.isVisible());
    QVERIFY(QFileInfo(target).isDir());

    // Once the directory is gone, Save writes without a word.
    QVERIFY(QDir(target).removeRecursively());
    {
        BoxAnswerer answerer;
        QVERIFY(clickChild(&form, "clkSave"));
        QVERIFY2(!answerer.box().seen, qPrintable(answerer.box().text));
    }
    QVERIFY(
        readFile(target).startsWith("station_load.0=185.000, 20.250, 2.250, 1.750 // Seat 1A\r\n"));
}

TARVELLE_WINDOW_TEST_MAIN(SaveMessageBoxTest)

#include "save_message_box_test.moc"
