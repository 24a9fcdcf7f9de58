// What every window test shares: a main that gives the test the program's own
// style and font, real clicks, a record of the loader's messages, and reading
// a saved file back. Include it before any other Qt Test header.
#pragma once

// Mouse input goes through the window, so a click lands on whatever control
// lies under the pointer, as it does for a user.
#ifndef QTEST_QPA_MOUSE_HANDLING
#define QTEST_QPA_MOUSE_HANDLING
#endif

#include "application.h"
#include "form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>

// The windows are tested with the look the program starts with, so that
// places, fits and pixels are the ones users see.
#define TARVELLE_WINDOW_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication application(argc, argv);                                                      \
        ConfigureApplication(application);                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The file's bytes, or a text that no saved file can equal.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toLocal8Bit() + ">";
    return file.readAll();
}

// A left click in the middle of a control, as a user makes it.
inline void click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

// A left click on the control of `window` with this objectName; false when
// there is none.
inline bool clickChild(QWidget *window, const char *name)
{
    QWidget *control = window ? window->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    if (control)
        click(control);
    return control != nullptr;
}

// Brings the working directory back when it goes: a loader window moves into
// its program folder, and Windows refuses to remove a process's working
// directory, so a test's folder would stay behind. Declared after the folder
// and before the window, it acts between the two.
class WorkingDirectoryKeeper
{
public:
    WorkingDirectoryKeeper() = default;
    WorkingDirectoryKeeper(const WorkingDirectoryKeeper &) = delete;
    WorkingDirectoryKeeper &operator=(const WorkingDirectoryKeeper &) = delete;
    ~WorkingDirectoryKeeper() { QDir::setCurrent(m_folder); }

private:
    QString m_folder = QDir::currentPath();
};

// The loader windows open at the moment, as the splash opens them.
inline QList<Form1 *> loaderWindows()
{
    QList<Form1 *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<Form1 *>(widget))
            found << form;
    }
    return found;
}

// Takes every message the loader shows, in order, while it lives, so that a
// test can answer the boxes and check what they said.
class MessageCapture
{
public:
    struct Message
    {
        QWidget *parent;
        QString text;
    };

    MessageCapture() { Form1::setMessageHandler(std::bind_front(&MessageCapture::take, this)); }
    ~MessageCapture()
    {
        Form1::setMessageHandler([](QWidget *, const QString &text) {
            qWarning("a message after the test stopped taking them: %s", qPrintable(text));
        });
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    qsizetype size() const { return m_messages.size(); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    const Message &first() const { return m_messages.first(); }
    const Message &last() const { return m_messages.last(); }
    void clear() { m_messages.clear(); }

    // The texts from message `from` on.
    QStringList texts(qsizetype from = 0) const
    {
        QStringList result;
        for (qsizetype index = from; index < m_messages.size(); ++index)
            result << m_messages[index].text;
        return result;
    }
    // All texts in one line, for a failure's description.
    QString joined(qsizetype from = 0) const { return texts(from).join(QStringLiteral(" | ")); }

private:
    void take(QWidget *parent, const QString &text) { m_messages.append({parent, text}); }

    QList<Message> m_messages;
};
