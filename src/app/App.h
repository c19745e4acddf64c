#ifndef MORROWGLEAM_APP_APP_H
#define MORROWGLEAM_APP_APP_H

// The main routine: start-up, the intro, menu and game loops, and the ordered shutdown.
int runMorrowgleam();

#endif
