#ifndef MORROWGLEAM_TESTS_GL_WINDOWPIXELS_H
#define MORROWGLEAM_TESTS_GL_WINDOWPIXELS_H

// What the game window shows after a swap, read back from the X server as a screenshot would
// see it. x and y count from the window's bottom-left corner, like GL. False when the window
// cannot be read.
bool windowPixel(int x, int y, int windowHeight, int rgb[3]);

#endif
