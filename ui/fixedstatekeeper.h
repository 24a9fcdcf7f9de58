// Keeps a window of fixed size at that size and in its normal state: some
// window managers make any ordinary window full screen on request whatever
// its hints say (xfwm4 does), others resize it on a client's or a tiling
// layout's request (icewm, fluxbox, weston's XWayland), and Windows
// maximises any window on the maximise command, which other programs may
// send to a window without maximise box.
#pragma once

#include <QObject>

class QWidget;

class FixedStateKeeper : public QObject
{
public:
    // Watches `window`, whose least and largest sizes are one, and goes with it.
    static void keep(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void restoreLater(QWidget *window);
    bool m_pending = false;
};
