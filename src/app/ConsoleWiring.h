#ifndef MORROWGLEAM_APP_CONSOLEWIRING_H
#define MORROWGLEAM_APP_CONSOLEWIRING_H

// Connects the console commands that act on the running session, the free camera and loading
// a saved game, to the game. Called once at start-up, after the console and the game exist.
void connectConsoleCommands();

#endif
