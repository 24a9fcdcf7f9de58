// The look every window of the loader shares: one style and one font, small
// enough that every caption fits its fixed box whole.
#pragma once

class QApplication;

void ConfigureApplication(QApplication &application);
