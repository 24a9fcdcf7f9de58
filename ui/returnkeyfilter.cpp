/*
 * Lets Return and keypad Enter work a button as Space does, by sending it a Space event in place
 * of each such press and release.
 */
#include "returnkeyfilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

void ReturnKeyFilter::applyTo(QAbstractButton *button)
{
    // The button as parent deletes the filter along with itself.
    button->installEventFilter(new ReturnKeyFilter(button));
}

bool ReturnKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!returnKey || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The button's own Space handling, auto-repeat included, takes it from here.
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                    key->isAutoRepeat(), static_cast<quint16>(key->count()));
    // This event passes through the same filter, which lets it by because its key is Space, so
    // nothing recurses.
    QCoreApplication::sendEvent(watched, &space);
    key->setAccepted(space.isAccepted());
    return true;
}
