#pragma once

#include <memory>
#include <string>

class cMask;

// One TrueType face through FreeType. Text is drawn as coverage into a mask, so the
// picture code can outline, blur and colour it afterwards.
class cTypeface {
 public:
  ~cTypeface();
  // Opens a font file of the given folder; null (with a message) when it cannot be read.
  static std::unique_ptr<cTypeface> open(const std::string& folder, const std::string& file);

  // Adds the text to the mask with its baseline-left point at (x, baseline), y downwards.
  // Returns the advance in pixels.
  float draw(cMask& mask, const std::string& text, float pixelSize, float x, float baseline) const;
  float measure(const std::string& text, float pixelSize) const;
  // Draws one character so that its ink spans exactly inkWidth pixels starting at x
  // (stretched or squeezed horizontally). Returns false if the character has no ink.
  bool drawFitted(cMask& mask, char c, float pixelSize, float x, float baseline, float inkWidth) const;
  // Draws one character at its natural shape scaled horizontally by stretch.
  void drawStretched(cMask& mask, char c, float pixelSize, float x, float baseline, float stretch) const;
  float ascender(float pixelSize) const;

 private:
  cTypeface() = default;
  void blitGlyph(cMask& mask, int x, int y) const;
  struct sFace;
  std::unique_ptr<sFace> face;
};
