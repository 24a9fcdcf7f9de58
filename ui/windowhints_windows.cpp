#include "windowhints.h"

#include <QWidget>

#include <windows.h>

void AskNoTaskBarEntry(QWidget *window)
{
    // A tool window has no task-bar button and no place in Alt+Tab.
    const auto handle = reinterpret_cast<HWND>(window->winId());
    SetWindowLongPtrW(handle, GWL_EXSTYLE,
                      GetWindowLongPtrW(handle, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

void AskFixedFrame(QWidget *)
{
    // Qt::MSWindowsFixedSizeDialogHint, among the loader's flags, gives it a
    // frame without sizing border and without maximise box.
}

bool HeldEnlarged(QWidget *window)
{
    // Maximised from the moment Windows takes the maximise command.
    return IsZoomed(reinterpret_cast<HWND>(window->winId())) != FALSE;
}

void CoverFixedSizeButtons(QApplication &)
{
    // The frame is Windows' own, without maximise box for a fixed size.
}
