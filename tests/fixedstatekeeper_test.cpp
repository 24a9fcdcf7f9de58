// A window of fixed size under a window system that changes it anyway, as
// window managers do on a maximise, full-screen or resize request: the
// window goes back to its size and its normal state.

#include "windowtest.h"

#include "fixedstatekeeper.h"

#include <QList>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// What the window went through, in the order the window system told it.
class Recorder : public QObject
{
public:
    using QObject::QObject;
    QList<QSize> sizes;
    QList<Qt::WindowStates> states;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Resize)
            sizes.append(window->size());
        if (event->type() == QEvent::WindowStateChange)
            states.append(window->windowState());
        return false;
    }
};

} // namespace

class FixedStateKeeperTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_window.reset(); }
    void backToItsSize_data();
    void backToItsSize();

private:
    std::unique_ptr<QWidget> m_window;
};

void FixedStateKeeperTest::backToItsSize_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<QSize>("size");
    QTest::newRow("maximise") << Qt::WindowMaximized << QSize();
    QTest::newRow("full screen") << Qt::WindowFullScreen << QSize();
    QTest::newRow("larger") << Qt::WindowNoState << QSize(900, 500);
    QTest::newRow("smaller") << Qt::WindowNoState << QSize(300, 100);
    QTest::newRow("wider only") << Qt::WindowNoState << QSize(700, 244);
}

void FixedStateKeeperTest::backToItsSize()
{
    QFETCH(Qt::WindowState, state);
    QFETCH(QSize, size);
    const QSize fixed(604, 244);
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(fixed);
    FixedStateKeeper::keep(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *recorder = new Recorder(m_window.get());
    m_window->installEventFilter(recorder);

    // Through the native window, as the window system's own change arrives.
    QWindow *native = m_window->windowHandle();
    if (size.isValid()) {
        native->resize(size);
        QTRY_VERIFY2(recorder->sizes.contains(size), "the window system did not resize the window");
    } else {
        native->setWindowStates(state);
        QTRY_VERIFY2(!recorder->states.isEmpty() && (recorder->states.first() & state),
                     "the window system did not change the window's state");
    }
    QTRY_COMPARE(m_window->size(), fixed);
    QTRY_COMPARE(m_window->windowState(), Qt::WindowNoState);
    QCOMPARE(native->size(), fixed);
}

TARVELLE_WINDOW_TEST_MAIN(FixedStateKeeperTest)
#include "fixedstatekeeper_test.moc"
