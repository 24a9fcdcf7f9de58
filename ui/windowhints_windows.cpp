#include "windowhints.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace {

// The window's handle; none on any platform but Windows' own. Qt's offscreen
// platform numbers its windows 1, 2, 3..., and a request sent to such a
// number reaches whichever window of another program holds it, and waits
// for that program's answer.
HWND nativeWindow(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}

} // namespace

void AskNoTaskBarEntry(QWidget *window)
{
    // A tool window has no task-bar button and no place in Alt+Tab.
    if (const HWND handle = nativeWindow(window))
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
    const HWND handle = nativeWindow(window);
    return handle && IsZoomed(handle) != FALSE;
}

void CoverFixedSizeButtons(QApplication &)
{
    // The frame is Windows' own, without maximise box for a fixed size.
}
