// A seat of the seat map: a push button whose face is painted in exactly the
// colour it holds, the only record of whether the seat is occupied.
#pragma once

#include "model/loadingstate.h"

#include <QPushButton>

class SeatButton : public QPushButton
{
    Q_OBJECT

public:
    // `seatName` is how the tooltip names the seat: "Seat 1A", "Flight attendant seat".
    SeatButton(const QString &caption, const QString &seatName, QWidget *parent = nullptr);

    QString seatName() const { return m_seatName; }
    tarvelle::SeatColor color() const { return m_color; }
    void setColor(tarvelle::SeatColor color);

    static QColor toQColor(tarvelle::SeatColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describeState();

    QString m_seatName;
    tarvelle::SeatColor m_color = tarvelle::EmptySeatColor;
};
