#ifndef MORROWGLEAM_RENDER_RENDERER_H
#define MORROWGLEAM_RENDER_RENDERER_H

#include <cstdint>
#include <string>

// Window, GL state, textures and frame pacing. Every operation does nothing while no window is
// open, so the loops run the same with or without one.
class cRenderer {
 public:
  static constexpr uint32_t FRAME_MS = 16;

  static cRenderer* instance();
  static void destroy();

  void setCaption(const std::string& title, const std::string& iconFile);
  // Returns 0 when the window is open, -1 when it could not be opened.
  int openWindow(int width, int height, bool fullscreen);
  bool hasWindow() const { return m_window; }

  void showLoadingScreen();
  void beginFrame();
  void endFrame();
  // Frame limiter and buffer swap.
  void present();
  void addMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  unsigned createTexture1D(const unsigned char* rgb, int width);

  ~cRenderer();

 private:
  cRenderer();
  void limitFrame();

  bool m_window = false;
  uint32_t m_lastPresent = 0;
};

#endif
