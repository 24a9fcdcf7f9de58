#include "seataccessible.h"

#include "seatbutton.h"

SeatAccessible::SeatAccessible(SeatButton *seat)
    : QAccessibleWidget(seat, QAccessible::CheckBox)
{ }

SeatButton *SeatAccessible::seat() const
{
    return static_cast<SeatButton *>(widget());
}

// Named by its caption, as a button is; the description says the seat and its state.
QString SeatAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
        return seat()->text();
    return QAccessibleWidget::text(type);
}

// A check box, as Qt shows the loader's other toggle, Include Fuel: the role
// that screen readers on every desktop read a checked state from, and speak
// when it changes. Qt has no role of a toggle button.
QAccessible::State SeatAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = tarvelle::IsOccupied(seat()->color());
    return state;
}

QAccessible::State SeatAccessible::toggledStates()
{
    QAccessible::State states;
    states.checked = true;
    return states;
}

QStringList SeatAccessible::actionNames() const
{
    return QStringList {toggleAction()} << QAccessibleWidget::actionNames();
}

// The toggle is a click, so it runs exactly what a click runs.
void SeatAccessible::doAction(const QString &actionName)
{
    if (actionName == toggleAction() || actionName == pressAction())
        seat()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

// None: a screen reader reads the first action's binding aloud before the
// seat's description ("return."), at every seat. Space and Return act on the
// focused seat, as on every button, and need no telling.
QStringList SeatAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}
