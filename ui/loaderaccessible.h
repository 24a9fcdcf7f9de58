// What assistive technology sees of the loader window: its controls, without
// the lines of the cabin outline, which are drawing and nothing to read.
#pragma once

#include <QAccessibleWidget>

class LoaderAccessible : public QAccessibleWidget
{
public:
    explicit LoaderAccessible(QWidget *window);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QAccessibleInterface *> shownChildren() const;
};
