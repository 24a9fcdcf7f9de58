#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

void WindowTest::init()
{
    m_messages.clear();
    m_workingDirectory = QDir::currentPath();
    m_doubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

void WindowTest::cleanup()
{
    closeWindows();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_doubleClickInterval);
    // The next test's clicks come after any stamps this one set, and far
    // enough apart to make no double click with them.
    QTest::lastMouseTimestamp += 100000;
    const bool wentBack = QDir::setCurrent(m_workingDirectory);
    const QString folder = m_dir ? QDir::toNativeSeparators(m_dir->path()) : QString();
    const bool removed = !m_dir || !m_dir->isValid() || m_dir->remove();
    m_dir.reset();
    QVERIFY2(wentBack,
             qPrintable(QStringLiteral("cannot go back to the working directory ")
                        + QDir::toNativeSeparators(m_workingDirectory)));
    QVERIFY2(removed, qPrintable(QStringLiteral("the program folder stays: ") + folder));
    if (m_leftMessages == LeftMessages::Fail && !QTest::currentTestFailed())
        QVERIFY2(m_messages.isEmpty(),
                 qPrintable(QStringLiteral("messages no check looked at: ") + m_messages.joined()));
}

void WindowTest::closeWindows()
{
    // Deleting one window may delete another with it: the list first.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmSplash *>(widget) || qobject_cast<Form1 *>(widget))
            windows << widget;
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

bool LoaderWindowTest::open()
{
    m_form = std::make_unique<Form1>(m_dir->path());
    m_form->show();
    // Activated by hand too: where no window manager activates a new window
    // (the accessibility bus's own X server), focus events come only so.
    if (!QTest::qWaitForWindowExposed(m_form.get())) {
        qWarning("the loader window was not exposed");
        return false;
    }
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get())) {
        qWarning("the loader window did not become active");
        return false;
    }
    return true;
}

void LoaderWindowTest::closeWindows()
{
    m_form.reset();
    WindowTest::closeWindows();
}

bool SplashWindowTest::open()
{
    m_splash = new frmSplash(QDir(m_dir->path()).filesystemPath());
    m_splash->show();
    if (QTest::qWaitForWindowExposed(m_splash.data()))
        return true;
    qWarning("the splash was not exposed");
    return false;
}
