#ifndef MORROWGLEAM_APP_WIRING_H
#define MORROWGLEAM_APP_WIRING_H

// Lower subsystems reach the ones above them only through hooks; this connects them once all
// managers exist and the audio device is open.
void connectSubsystems();

#endif
