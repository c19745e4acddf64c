#ifndef MORROWGLEAM_APP_WIRING_H
#define MORROWGLEAM_APP_WIRING_H

#include <cstdint>

// Lower subsystems reach the ones above them only through hooks; this connects them once all
// managers exist and the audio device is open.
void connectSubsystems();
// Lets go of what connectSubsystems made, first thing at shutdown.
void disconnectSubsystems();

// The settings screens' crosshair preview, drawn by the heads-up display.
void drawCrosshairPreview(int x, int y, const uint8_t style[5]);

#endif
