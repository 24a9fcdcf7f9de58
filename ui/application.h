// The look every window of the loader shares: one style (Fusion with a focus
// ring every user sees), one font small enough that every caption fits its
// fixed box whole, and what screen readers are told of the seats.
#pragma once

class QApplication;
class frmSplash;

void ConfigureApplication(QApplication &application);

// The icon of both windows. The splash shows none (it has no title bar and no
// task-bar entry), so start-up sets it once the splash is on its way.
void SetWindowIcon();

// Start-up as the program runs it, short of the event loop: the look, the
// splash on the screen, then the caption font where the system lacks it (read
// before the splash's first paint, after it is on its way), and the icon once
// the event loop runs. The splash deletes itself when it closes.
frmSplash *StartLoader(QApplication &application);
