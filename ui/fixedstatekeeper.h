// Keeps a window of fixed size in its normal state: some window managers
// make any ordinary window full screen on request whatever its hints say
// (xfwm4 does), and Windows maximises any window on the maximise command,
// which other programs may send to a window without maximise box.
#pragma once

#include <QObject>

class QWidget;

class FixedStateKeeper : public QObject
{
public:
    // Watches `window`, and goes with it.
    static void keep(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
