#include "windowhints.h"

// No requests beyond Qt's window flags on other systems.
void AskNoTaskBarEntry(QWidget *) { }

void AskFixedFrame(QWidget *) { }

bool HeldEnlarged(QWidget *)
{
    return false;
}

void CoverFixedSizeButtons(QApplication &) { }
