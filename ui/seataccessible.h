// What assistive technology sees of a seat: a toggle, checked while the seat
// is occupied. Its state is read from the seat's colour, the one record
// of occupancy, so it cannot disagree with what the seat shows and Save reads.
#pragma once

#include <QAccessibleWidget>

class SeatButton;

class SeatAccessible : public QAccessibleWidget
{
public:
    explicit SeatAccessible(SeatButton *seat);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // The states a toggle of the seat changes.
    static QAccessible::State toggledStates();

private:
    SeatButton *seat() const;
};
