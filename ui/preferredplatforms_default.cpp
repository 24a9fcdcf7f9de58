#include "platformchoice.h"

// Systems with one windowing system: Qt's own choice is the right one.
QByteArray PreferredPlatforms()
{
    return {};
}
