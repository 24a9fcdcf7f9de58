#include "platformchoice.h"

#include <QtGlobal>

#include <cstring>

bool UserChosePlatform(const QByteArray &environmentValue, int argc, const char *const argv[])
{
    if (!environmentValue.isEmpty())
        return true;
    for (int index = 1; index < argc; ++index) {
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
    // Qt's Wayland decoration offers maximise on a fixed-size window; a
    // compositor's own decoration, where there is one, leaves it out.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}
