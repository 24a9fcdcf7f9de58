/*
 * Sets QT_QPA_PLATFORM to the preferred platforms, for Qt to read as the QApplication is
 * constructed, unless a choice is already made.
 */
#include "platformchoice.h"

#include <QtGlobal>

#include <cstring>

bool UserChosePlatform(const QByteArray &environmentValue, int argc, const char *const argv[])
{
    if (!environmentValue.isEmpty())
        return true;
    for (int index = 1; index < argc; ++index) {
        // The option alone counts as a choice, even as the last argument with no value.
        if (std::strcmp(argv[index], "-platform") == 0
            || std::strcmp(argv[index], "--platform") == 0)
            return true;
    }
    return false;
}

void ChoosePlatform(int argc, char *argv[])
{
    if (!UserChosePlatform(qgetenv("QT_QPA_PLATFORM"), argc, argv)) {
        const QByteArray platforms = PreferredPlatforms();
        if (!platforms.isEmpty())
            qputenv("QT_QPA_PLATFORM", platforms);
    }
}
