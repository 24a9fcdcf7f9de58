// The look every window of the loader shares: one style and one font, small
// enough that every caption fits its fixed box whole.
#pragma once

class QApplication;

void ConfigureApplication(QApplication &application);

// The icon of both windows. The splash shows none (it has no title bar and no
// task-bar entry), so start-up sets it once the splash is on its way.
void SetWindowIcon();
