#ifndef MORROWGLEAM_RENDER_RENDERER_H
#define MORROWGLEAM_RENDER_RENDERER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/Quality.h"

struct SDL_Surface;

// Window, GL state, textures, frame pacing and the bitmap font. Every drawing operation does
// nothing while no window is open, so the loops run the same with or without one.
class cRenderer {
 public:
  static constexpr uint32_t FRAME_MS = 16;
  static constexpr int MESSAGE_SIZE = 5000;
  // Lines kept a frame (cleared by every frame begun, so this only guards loops that never begin
  // one); later ones are dropped unformatted.
  static constexpr size_t MAX_MESSAGES = 1000;
  static constexpr int FONT_LISTS = 256;

  // What the end of a frame draws over the world. Those who own these pictures (particles,
  // dialogue, heads-up display, console and menu) live above the renderer and fill the hooks in
  // at start-up; an empty hook draws nothing.
  struct sFrameHooks {
    std::function<void()> drawParticles;
    // True while the dialogue box is open, still animating or a dialogue runs, and no
    // cinematic is playing.
    std::function<bool()> dialogueVisible;
    std::function<void()> drawDialogue;
    // Inside the 2D pass: the heads-up display before the fade, the rest of it after.
    std::function<void()> drawHud;
    // The session's fade colour (RGBA); null or alpha 0 draws no fade.
    std::function<const float*()> fadeColour;
    std::function<void()> drawHudOverFade;
    // The console panel and, while the menu is shown, the menu's frame.
    std::function<void()> drawConsole;
  };

  static cRenderer* instance();
  static void destroy();

  void setCaption(const char* title, const char* iconFile);
  // Returns 0 when the window is open, -1 when it could not be opened.
  int openWindow(int width, int height, bool fullscreen);
  int toggleFullscreen();
  bool hasWindow() const { return m_screen != nullptr; }
  bool isFullscreen() const { return m_fullscreen; }

  void showLoadingScreen();
  void beginFrame();
  void endFrame();
  // Frame limiter and buffer swap.
  void present();
  // The 16 ms frame limiter is on unless switched off here (timed demos and benchmarks run
  // as fast as the machine draws).
  void setFrameLimit(bool on) { m_frameLimit = on; }
  bool frameLimit() const { return m_frameLimit; }
  // What the last frame took from one buffer swap to the next, the limiter's wait left out.
  uint32_t lastFrameMs() const { return m_lastFrameMs; }
  void addMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void addMessage(const std::string& message);
  // The debug lines of the frame being built; beginFrame starts a new list.
  const std::vector<std::string>& messages() const { return m_messages; }

  void setProjection(bool ortho);
  // Texture filtering (every texture, and those made later) and the world's far plane.
  void setQuality(const cQuality& quality);
  const cQuality& quality() const { return m_quality; }
  // The size the world is drawn at this frame: the window's, or its share at a lower scale.
  int sceneWidth() const { return m_sceneScaled ? m_sceneWidth : static_cast<int>(m_width); }
  int sceneHeight() const { return m_sceneScaled ? m_sceneHeight : static_cast<int>(m_height); }
  unsigned createTexture2D(int width, int height, int bitsPerPixel, const unsigned char* pixels);
  unsigned createTexture1D(const unsigned char* texels, int width);
  // Shared by file name without regard to case; -1 when the picture cannot be loaded.
  int loadTexture(const char* fileName);
  // The file name a texture was loaded from; empty for an unknown id.
  std::string getTextureName(int id) const;
  // Deletes every texture, the font lists and the window surface; everyone holding texture ids
  // reloads afterwards.
  void releaseResources();
  size_t textureCount() const { return m_textureIds.size(); }
  size_t texture1DCount() const { return m_textureIds1D.size(); }
  unsigned width() const { return m_width; }
  unsigned height() const { return m_height; }

  // Text in the 2D projection, baseline-left corner at (x, y), in the current GL colour.
  void printText(int x, int y, float scale, unsigned char fontSet, const char* format, ...)
      __attribute__((format(printf, 6, 7)));
  int64_t textWidth(unsigned char fontSet, float scale, const char* text) const;
  // Word-wrapped to maxWidth, lines going down the screen.
  void printWrapped(int x, int y, float scale, unsigned char fontSet, int maxWidth, const char* format, ...)
      __attribute__((format(printf, 7, 8)));
  int fontListBase() const { return m_fontListBase; }

  sFrameHooks& frameHooks() { return m_hooks; }
  // Called after every successful openWindow, so owners of overlay textures reload them.
  void addWindowReloadHook(std::function<void()> hook);

  ~cRenderer();

 private:
  cRenderer();
  void setupGL();
  void loadExtensions();
  void waitFrameTime();
  void drawSessionOverlay();
  void drawText(int x, int y, float scale, unsigned char fontSet, const char* text);
  // The formatting buffer of printText and printWrapped.
  char* textBuffer();
  bool buildFont();
  void applyTextureFilter(unsigned name) const;
  // Below full resolution scale the world is drawn into the lower-left part of the window and
  // scaled up to fill it before the overlays, which are drawn at full size.
  void beginScaledScene();
  void finishScaledScene();

  bool m_sdlReady = false;
  SDL_Surface* m_screen = nullptr;
  unsigned m_width = 0;
  unsigned m_height = 0;
  bool m_fullscreen = false;
  int32_t m_loadingTexture = -1;
  int32_t m_fontListBase = -1;
  int32_t m_fontTexture = -1;
  uint32_t m_lastPresent = 0;
  bool m_frameLimit = true;
  cQuality m_quality;
  uint32_t m_lastFrameMs = 0;
  unsigned m_sceneTexture = 0;
  int m_sceneTextureWidth = 0;
  int m_sceneTextureHeight = 0;
  int m_sceneWidth = 0;
  int m_sceneHeight = 0;
  bool m_sceneScaled = false;
  std::vector<unsigned> m_textureIds;
  std::vector<std::string> m_textureNames;
  std::vector<unsigned> m_textureIds1D;
  std::vector<std::string> m_messages;
  std::vector<char> m_textBuffer;
  sFrameHooks m_hooks;
  std::vector<std::function<void()>> m_reloadHooks;
};

// A colour over the whole 2D projection, blended by its alpha; nothing when the alpha is 0.
void drawFadeQuad(const float rgba[4]);

// One textured rectangle in the 2D projection, from (x0, y0) to (x1, y1) with the texture
// coordinates (u0, v0) at its first corner and (u1, v1) at the opposite one.
void drawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0, float u1, float v1);

#endif
