#include "fixedstatekeeper.h"

#include "windowhints.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr Qt::WindowStates enlarged = Qt::WindowFullScreen | Qt::WindowMaximized;

bool leftFixedState(const QWidget *window)
{
    return (window->windowState() & enlarged) || window->size() != window->minimumSize();
}

} // namespace

void FixedStateKeeper::keep(QWidget *window)
{
    window->installEventFilter(new FixedStateKeeper(window));
}

bool FixedStateKeeper::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = static_cast<QWidget *>(watched);
    if ((event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize)
        && leftFixedState(window))
        restoreLater(window);
    return false;
}

// Once the change is done: a request answered inside the window system's own
// event would be taken for part of it. One answer for a burst of changes.
void FixedStateKeeper::restoreLater(QWidget *window)
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this, window] {
        m_pending = false;
        // Out of a maximise or full screen the window manager gives the
        // size back itself. A resize sent while it holds the window so,
        // before the window has heard of it, would meet the window in the
        // middle of the change (icewm then leaves it without its frame);
        // the change of state follows, and is answered.
        if (window->windowState() & enlarged)
            window->setWindowState(window->windowState() & ~enlarged);
        else if (window->size() != window->minimumSize() && !HeldEnlarged(window))
            window->resize(window->minimumSize());
    });
}
