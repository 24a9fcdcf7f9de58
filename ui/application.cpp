#include "application.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void ConfigureApplication(QApplication &application)
{
    application.setApplicationName(QStringLiteral("tarvelle-loader"));
    application.setApplicationDisplayName(QStringLiteral("Tarvelle loader"));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Liberation Sans has Arial's metrics; at 7.5 pt the widest weight caption fits its label.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
}
