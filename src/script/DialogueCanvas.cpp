/*
 * Draws the dialogue box with immediate-mode OpenGL over the scene. Shades and words belong
 * between begin and finish, which set up and restore the blending and projection; without a window
 * the drawing calls do nothing.
 */
#include "script/DialogueCanvas.h"

#include <GL/gl.h>

#include "render/Renderer.h"

void cRendererDialogueCanvas::begin() {
  cRenderer* renderer = cRenderer::instance();
  if (!renderer->hasWindow()) return;
  renderer->setProjection(true);
  // Popped in finish, so the two must be paired or the attribute stack drifts.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
}

void cRendererDialogueCanvas::shade(int x0, int y0, int x1, int y1) {
  if (!cRenderer::instance()->hasWindow()) return;
  glPushAttrib(GL_ENABLE_BIT);
  // A texture left bound would otherwise tint the quad.
  glDisable(GL_TEXTURE_2D);
  glColor4ub(0, 0, 0, 128);
  glBegin(GL_QUADS);
  glVertex2i(x0, y0);
  glVertex2i(x1, y0);
  glVertex2i(x1, y1);
  glVertex2i(x0, y1);
  glEnd();
  glPopAttrib();
}

void cRendererDialogueCanvas::text(int x, int y, uint8_t r, uint8_t g, uint8_t b, const std::string& word) {
  cRenderer* renderer = cRenderer::instance();
  if (!renderer->hasWindow()) return;
  glColor4ub(r, g, b, 255);
  // Passing the word through "%s" keeps percent signs in it literal.
  renderer->printText(x, y, 1.0f, 0, "%s", word.c_str());
}

int64_t cRendererDialogueCanvas::width(const std::string& word) const {
  // Uses the same font set and scale as text, so measured and drawn widths agree.
  return cRenderer::instance()->textWidth(0, 1.0f, word.c_str());
}

void cRendererDialogueCanvas::finish() {
  cRenderer* renderer = cRenderer::instance();
  if (!renderer->hasWindow()) return;
  glPopAttrib();
  renderer->setProjection(false);
}
