// The look every window of the loader shares: one style and one font, small
// enough that every caption fits its fixed box whole.
#pragma once

class QApplication;
class frmSplash;

void ConfigureApplication(QApplication &application);

// The icon of both windows. The splash shows none (it has no title bar and no
// task-bar entry), so start-up sets it once the splash is on its way.
void SetWindowIcon();

// Start-up as the program runs it, short of the event loop: the look, the
// splash on the screen, and the icon once the splash is on its way. The
// splash deletes itself when it closes.
frmSplash *StartLoader(QApplication &application);
