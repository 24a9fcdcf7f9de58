// One straight line of the cabin outline, drawn between two points of the
// loader window. It takes no clicks and no focus.
#pragma once

#include <QWidget>

class OutlineLine : public QWidget
{
    Q_OBJECT

public:
    OutlineLine(QPoint from, QPoint to, QWidget *parent);

    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_from;
    QPoint m_to;
};
