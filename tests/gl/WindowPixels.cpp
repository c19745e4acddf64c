/*
 * Fetches a single pixel of the SDL window through Xlib, flipping y because X counts rows from the
 * top.
 */
#include "WindowPixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool windowPixel(int x, int y, int windowHeight, int rgb[3]) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1) return false;
  info.info.x11.lock_func();
  // Waits until the X server has handled the requests already sent, so earlier drawing on this
  // connection is in.
  XSync(info.info.x11.display, False);
  XImage* image =
      XGetImage(info.info.x11.display, info.info.x11.window, x, windowHeight - 1 - y, 1, 1, AllPlanes, ZPixmap);
  info.info.x11.unlock_func();
  if (!image) return false;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Takes a pixel value with red in bits 16 to 23, so 0x336699 gives 51, 102, 153.
  rgb[0] = static_cast<int>((value >> 16) & 0xFF);
  rgb[1] = static_cast<int>((value >> 8) & 0xFF);
  rgb[2] = static_cast<int>(value & 0xFF);
  return true;
}
