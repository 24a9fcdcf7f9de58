#include "platformchoice.h"

// X11 through XWayland when a display is there, Wayland itself when not.
QByteArray PreferredPlatforms()
{
    return QByteArrayLiteral("xcb;wayland");
}
