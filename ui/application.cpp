#include "application.h"
#include "frmsplash.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyleFactory>
#include <QTimer>

void ConfigureApplication(QApplication &application)
{
    application.setApplicationName(QStringLiteral("tarvelle-loader"));
    // Matches the installed desktop entry, so desktops show the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.tarvelle.loader"));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Liberation Sans has Arial's metrics; at 7.5 pt the widest weight caption fits its label.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
}

void SetWindowIcon()
{
    // Both windows take the application's icon. PNGs, one per size, keep the small
    // sizes sharp and need no SVG plugin. Title bars and task bars use up to 64
    // pixels; every size is sent to the X server as a window is created, so the
    // large ones are left to the desktop entry's icon.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/tarvelle-loader-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

frmSplash *StartLoader(QApplication &application)
{
    ConfigureApplication(application);
    auto *splash = new frmSplash;
    splash->show();
    QTimer::singleShot(0, &SetWindowIcon);
    return splash;
}
