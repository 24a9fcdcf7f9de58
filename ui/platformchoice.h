// Which of Qt's platform plugins the program asks for, decided before the
// QApplication exists. On a Wayland desktop Qt would take its Wayland plugin,
// where the loader's fixed window gets Qt's own title bar: not centred, with
// minimise and maximise buttons, and a maximise the compositor may answer with
// a protocol error that ends the program. Through XWayland the desktop's own
// window manager decorates the windows as it does for every X11 program.
#pragma once

#include <QByteArray>

// Whether the user chose a platform: a QT_QPA_PLATFORM that is not empty (Qt
// takes an empty one as none), or -platform / --platform among the arguments.
bool UserChosePlatform(const QByteArray &environmentValue, int argc, const char *const argv[]);

// The platforms to try in order when the user chose none; empty leaves Qt's
// own choice. One definition per system.
QByteArray PreferredPlatforms();

// Run first in main(): asks for PreferredPlatforms() unless the user chose.
// Qt's own Wayland window decorations stay on: where the compositor draws no
// frame (weston, GNOME's), they are the loader's title bar and close button;
// where it draws one, Qt asks for that one instead.
void ChoosePlatform(int argc, char *argv[]);
