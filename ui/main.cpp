#include "application.h"
#include "platformchoice.h"
#include "windowhints.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    CoverFixedSizeButtons(application);
    StartLoader(application);
    const int status = application.exec();
    // On Wayland the toolkit's tear-down can wait for ever for its event
    // thread (Qt 6.4 waits in its display's destructor for a thread blocked
    // in a read no one finishes), which left the program running with no
    // window. The last window has closed and nothing is left to do or save,
    // so the program ends here without that tear-down.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
