#ifndef MORROWGLEAM_TESTS_GL_BACKBUFFERPIXEL_H
#define MORROWGLEAM_TESTS_GL_BACKBUFFERPIXEL_H

#include <ostream>

// One pixel of the frame being drawn, read back from the back buffer once GL has finished;
// x and y count from the bottom-left corner, like GL.
struct sRgb {
  int r, g, b;
  bool operator==(const sRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const sRgb& c);
sRgb pixel(int x, int y);

#endif
