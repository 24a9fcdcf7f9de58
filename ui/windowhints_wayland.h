// The part of the fixed frame that falls to the program on Wayland, where a
// compositor that draws no frame leaves the title bar to Qt.
#pragma once

class QWidget;

// Where the window is on Wayland and has Qt's own title bar: covers its
// maximise and minimise buttons, which Qt draws and obeys whatever the
// window's flags say. A no-op on other platforms.
void CoverTitleBarSizeButtons(QWidget *window);
