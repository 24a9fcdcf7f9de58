// What the two windows ask of the window system beyond Qt's window flags,
// which say nothing of the task bar and always offer a resize. One
// definition per system; each is a no-op where the platform in use has no
// such request (Qt's offscreen platform, and Wayland but for its title bar's
// buttons). The first two act on the native window and are called before the
// window is first shown.
#pragma once

class QApplication;
class QWidget;

// No task-bar and no pager entry, for an ordinary frameless window: a
// window manager treats it as it treats every other window (it may close
// it, and keeps it when it is clicked).
void AskNoTaskBarEntry(QWidget *window);

// A frame that can be moved and closed, never resized, maximised or
// minimised, for a window whose size is fixed.
void AskFixedFrame(QWidget *window);

// On Wayland, where a compositor that draws no frame leaves the title bar to
// Qt: from now on, every window of fixed size that the application shows (the
// loader, its message boxes) has that title bar's maximise and minimise
// buttons covered, as Qt draws and obeys them whatever the window's flags
// say. A no-op on other platforms and systems.
void CoverFixedSizeButtons(QApplication &application);

// Whether the window manager holds the window maximised or full screen at
// this moment, which the window may hear of only after the change of size
// that comes with it; false where the platform has no such state to ask.
bool HeldEnlarged(QWidget *window);
