#ifndef MORROWGLEAM_SCRIPT_DIALOGUECANVAS_H
#define MORROWGLEAM_SCRIPT_DIALOGUECANVAS_H

#include <cstdint>
#include <string>

// What the dialogue box draws with: the renderer's 2D pass and bitmap font in the game, a
// recorder in tests that need to see the layout without a window.
class cDialogueCanvas {
 public:
  virtual ~cDialogueCanvas() = default;

  virtual void begin() = 0;
  // A translucent black rectangle, corners in window pixels (origin bottom-left).
  virtual void shade(int x0, int y0, int x1, int y1) = 0;
  virtual void text(int x, int y, uint8_t r, uint8_t g, uint8_t b, const std::string& word) = 0;
  virtual int64_t width(const std::string& word) const = 0;
  virtual void finish() = 0;
};

// The game's canvas: the renderer's projection, font set 0 at scale 1.
class cRendererDialogueCanvas : public cDialogueCanvas {
 public:
  void begin() override;
  void shade(int x0, int y0, int x1, int y1) override;
  void text(int x, int y, uint8_t r, uint8_t g, uint8_t b, const std::string& word) override;
  int64_t width(const std::string& word) const override;
  void finish() override;
};

#endif
