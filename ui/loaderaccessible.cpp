/*
 * Leaves the outline's lines out of the window's accessible children; count, lookup and index all
 * go through one filtered list, so their numbering agrees.
 */
#include "loaderaccessible.h"

#include "outlineline.h"

LoaderAccessible::LoaderAccessible(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{ }

// Qt's own list of children, less the outline.
QList<QAccessibleInterface *> LoaderAccessible::shownChildren() const
{
    QList<QAccessibleInterface *> children;
    const int count = QAccessibleWidget::childCount();
    for (int index = 0; index < count; ++index) {
        QAccessibleInterface *child = QAccessibleWidget::child(index);
        if (child && !qobject_cast<OutlineLine *>(child->object()))
            children << child;
    }
    return children;
}

int LoaderAccessible::childCount() const
{
    return int(shownChildren().size());
}

QAccessibleInterface *LoaderAccessible::child(int index) const
{
    // An index outside the list, negative or too large, gives null: value() then returns a default
    // pointer.
    return shownChildren().value(index);
}

int LoaderAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return int(shownChildren().indexOf(child));
}
