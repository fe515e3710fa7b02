#pragma once

class QWidget;

namespace platform {

// A start-up splash stays on top of every window: any dialog or message box that opens while it shows would sit
// under it, and the program would look frozen. This hides `splash` as soon as another window of the application is
// shown modally; the guard goes with the splash.
void HideSplashBeforeBoxes(QWidget *splash);

}  // namespace platform
