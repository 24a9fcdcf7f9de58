// Return and Enter on a focused button do what Space does: press it while
// held and click it on release. No button becomes the window's default, so
// Return typed in a text box still clicks nothing.
#pragma once

#include <QObject>

class QAbstractButton;

class ReturnKeyFilter : public QObject
{
    Q_OBJECT

public:
    static void applyTo(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
