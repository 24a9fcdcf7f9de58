// What every window test function starts from and leaves behind. Each has a
// program folder of its own and the loader's messages from its start; after
// it, the windows it opened are gone, the working directory, which the loader
// moves into its program folder, is back where it was, and the folder is
// removed. Windows refuses to remove a process's working directory, so a
// folder left as one would stay behind and pile up, test after test.
//
// A test class derives from LoaderWindowTest or SplashWindowTest; their
// init() and cleanup() run around each of its test functions.
#pragma once

#include "windowtest.h"

#include "form1.h"
#include "frmsplash.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// What becomes of messages left in m_messages when a test ends: where no
// test expects any, one left is a fault.
enum class LeftMessages { Allowed, Fail };

class WindowTest : public QObject
{
    Q_OBJECT

public:
    explicit WindowTest(LeftMessages leftMessages)
        : m_leftMessages(leftMessages)
    { }

private slots:
    void init();
    void cleanup();

protected:
    // The windows the test opened, closed before the folder goes.
    virtual void closeWindows();

    MessageCapture m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;

private:
    LeftMessages m_leftMessages;
    QString m_workingDirectory;
    int m_doubleClickInterval = 0;
};

// A loader window over the test's program folder.
class LoaderWindowTest : public WindowTest
{
public:
    explicit LoaderWindowTest(LeftMessages leftMessages = LeftMessages::Allowed)
        : WindowTest(leftMessages)
    { }

protected:
    // The loader, shown and active; false when it is not.
    bool open();
    template <typename T> T *control(const char *name) const
    {
        return m_form ? m_form->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    void closeWindows() override;

    std::unique_ptr<Form1> m_form;
};

// The splash over the test's program folder. It deletes itself on close, as
// does the loader it opens.
class SplashWindowTest : public WindowTest
{
public:
    explicit SplashWindowTest(LeftMessages leftMessages = LeftMessages::Allowed)
        : WindowTest(leftMessages)
    { }

protected:
    // The splash, shown and exposed; false when it is not.
    bool open();

    QPointer<frmSplash> m_splash;
};
