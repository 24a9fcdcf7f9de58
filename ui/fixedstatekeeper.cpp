#include "fixedstatekeeper.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr Qt::WindowStates enlarged = Qt::WindowFullScreen | Qt::WindowMaximized;

} // namespace

void FixedStateKeeper::keep(QWidget *window)
{
    window->installEventFilter(new FixedStateKeeper(window));
}

bool FixedStateKeeper::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = static_cast<QWidget *>(watched);
    // Back to normal once the change that enlarged it is done.
    if (event->type() == QEvent::WindowStateChange && (window->windowState() & enlarged)) {
        QTimer::singleShot(0, window,
                           [window] { window->setWindowState(window->windowState() & ~enlarged); });
    }
    return false;
}
