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

  void setCaption(const char* title, const char* iconFile);
  // Returns 0 when the window is open, -1 when it could not be opened.
  int openWindow(int width, int height, bool fullscreen);
  bool hasWindow() const { return m_window; }

  void showLoadingScreen();
  void beginFrame();
  void endFrame();
  // Frame limiter and buffer swap.
  void present();
  void addMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void addMessage(const std::string& message);

  void setProjection(bool ortho);
  unsigned createTexture2D(int width, int height, int bitsPerPixel, const unsigned char* pixels);
  unsigned createTexture1D(const unsigned char* texels, int width);
  // Shared by file name without regard to case; -1 when the picture cannot be loaded.
  int loadTexture(const char* fileName);
  // The file name a texture was loaded from; empty for an unknown id.
  std::string getTextureName(int id) const;
  unsigned width() const { return m_width; }
  unsigned height() const { return m_height; }

  ~cRenderer();

 private:
  cRenderer();
  void limitFrame();

  bool m_window = false;
  unsigned m_width = 0;
  unsigned m_height = 0;
  uint32_t m_lastPresent = 0;
};

#endif
