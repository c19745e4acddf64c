/*
 * Reads single pixels back for the tests and prints colours as "(r,g,b)".
 */
#include "BackBufferPixel.h"

#include <GL/gl.h>

std::ostream& operator<<(std::ostream& out, const sRgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Call before swapping, which leaves the back buffer undefined.
sRgb pixel(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return sRgb{rgb[0], rgb[1], rgb[2]};
}
