// The menu's drawing: the panel, its buttons and lists, the prompt and message, the sliders
// and the pointer.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "render/Renderer.h"
#include "ui/Console.h"
#include "ui/Menu.h"
#include "ui/MenuLook.h"

using namespace menulook;

// Without a window there is nothing to draw into, so the drawing methods test this before their GL
// calls. drawRegion, drawSprite and drawPlainButton leave the test to their callers.
bool cMenu::drawing() const { return cRenderer::instance()->hasWindow(); }

void cMenu::drawRegion(float u0, float v0, float u1, float v1, int x0, int y0, int x1, int y1) const {
  drawTexturedRect(x0, y0, x1, y1, u0, v0, u1, v1);
}

// Sets the state that the rest of the menu is drawn with: no depth test, lighting, fog or culling,
// and ordinary alpha blending. The other methods do not set these again, so the panel has to come
// first.
void cMenu::drawPanel(int32_t alpha) {
  if (!drawing()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  if (plain()) {
    // Without its picture the menu is a dark panel with the game's name for a header.
    glColor4ub(18, 20, 30, static_cast<GLubyte>(std::min(m_fade * 8, 240)));
    drawPanelQuad();
    drawText(40, 420, 2.0f, PLAIN_TEXT, "Morrowgleam");
    return;
  }
  // The clamp comes before the cast because a GLubyte wraps: at m_fade 60 the product is 300,
  // which would turn into 44 instead of 255.
  glColor4ub(255, 255, 255, static_cast<GLubyte>(std::min(m_fade * 5, 255)));
  drawPanelQuad();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
  drawRegion(0.00390625f, 0.74902344f, 0.68359375f, 0.99316406f, -11, 280, 685, 530);
}

// Limits later drawing to the content area by marking its rectangle in the stencil buffer. The
// test is still on when this returns and stays on until drawMessage or drawPointer turns it off.
void cMenu::beginContentClip() {
  if (!drawing()) return;
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  // The rectangle must reach only the stencil buffer; with colour writes on it would paint over
  // the panel.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glVertex2i(20, 20);
  glVertex2i(655, 20);
  glVertex2i(655, 290);
  glVertex2i(20, 290);
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // From here a pixel passes only where the rectangle left a 1, and KEEP stops the content from
  // altering the mark.
  glStencilFunc(GL_NOTEQUAL, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void cMenu::drawScrollBar(int32_t alpha) {
  if (!drawing() || m_contentHeight <= CONTENT_HEIGHT) return;
  if (plain()) {
    glDisable(GL_TEXTURE_2D);
    glColor4ub(200, 200, 200, static_cast<GLubyte>(alpha));
  } else {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
    glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
    drawRegion(0.203125f, 0.6611328f, 0.22460938f, 0.6826172f, 633, 268, 654, 289);
    // The same arrow picture with its two v values exchanged, which turns it upside down for the
    // lower end.
    drawRegion(0.203125f, 0.6826172f, 0.22460938f, 0.6611328f, 633, 20, 654, 41);
    glDisable(GL_TEXTURE_2D);
  }
  // 61560 is 228 * 270: the track's length times the height of the clipped area, so the thumb
  // takes the share of the track that the area takes of the content. Content 540 high gives a
  // thumb of 114.
  const int32_t length = 61560 / m_contentHeight;
  // m_scroll counts up from the bottom of the content, so 0 puts the thumb at 41, just above the
  // lower arrow. With content 540 high and m_scroll 270 it spans 155 to 269, at the upper arrow.
  const int32_t top = m_scroll * 228 / m_contentHeight + 41;
  glBegin(GL_QUADS);
  glVertex2i(634, top);
  glVertex2i(653, top);
  glVertex2i(653, top + length);
  glVertex2i(634, top + length);
  glEnd();
}

void cMenu::drawSprite(int32_t sprite, int32_t x, int32_t y) const {
  // An item whose sprite number lies outside the table has no picture and is skipped here, which
  // also covers the raised number that drawItems passes for a highlight.
  if (sprite < 0 || sprite >= SPRITE_COUNT) return;
  const sSprite& s = m_sprites[sprite];
  drawRegion(s.u0, s.v0, s.u1, s.v1, x - s.halfWidth, y - s.halfHeight, x + s.halfWidth, y + s.halfHeight);
}

void cMenu::drawItems(int32_t alpha) {
  if (!drawing()) return;
  if (m_listShown) {
    // Row k takes its place from m_items and its text from m_list, so the loop ends with the
    // shorter of the two.
    for (size_t k = 0; k < m_items.size() && k < m_list.size(); ++k) {
      if (!itemShows(static_cast<int>(k))) continue;
      const sItem& item = m_items[k];
      const bool isSelected = static_cast<int32_t>(k) == m_selected;
      drawText(item.x - item.halfWidth, drawnY(static_cast<int>(k)) - item.halfHeight, 1.0f,
               isSelected ? SELECTED_COLOUR : BLACK, m_list[k].c_str());
    }
    return;
  }
  if (plain()) {
    for (size_t k = 0; k < m_items.size(); ++k) {
      if (m_items[k].sprite >= SPRITE_COUNT) continue;
      sItem shown = m_items[k];
      shown.y = drawnY(static_cast<int>(k));
      drawPlainButton(shown, static_cast<int32_t>(k) == m_selected);
    }
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  for (const sItem& item : m_items) {
    const int32_t y = item.y - m_scroll;
    if (item.highlight == 0) {
      glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
      drawSprite(item.sprite, item.x, y);
      continue;
    }
    const int32_t h = item.highlight;
    // Cross-fades two pictures by the highlight level: the one BUTTON_COUNT further on gains
    // opacity while the normal one below loses it. At m_fade 32, level 8 gives 127 and 128, and
    // level 16 gives 255 and 0. The min and max keep both values within a byte.
    glColor4ub(255, 255, 255, static_cast<GLubyte>(std::min(255, ((16 * h - 1) * 8 * m_fade) / 256)));
    if (item.sprite < SPRITE_COUNT) drawSprite(item.sprite + BUTTON_COUNT, item.x, y);
    glColor4ub(255, 255, 255, static_cast<GLubyte>(std::max(0, ((256 - 16 * h) * 8 * m_fade) / 256)));
    drawSprite(item.sprite, item.x, y);
    glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
  }
}

void cMenu::drawCredits() {
  if (!drawing()) return;
  const int ys[5] = {480, 460, 440, 400, 380};
  for (int i = 0; i < 5; ++i) drawText(40, ys[i] - m_scroll, 1.0f, BLACK, CREDIT_LINES[i]);
  if (plain()) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, 255);
  // The picture is measured in 1024ths, so 191 by 73 texels land on 191 by 73 units and are not
  // stretched.
  drawRegion(0.681640625f, 0.09375f, 0.681640625f + 191.0f / 1024.0f, 0.09375f + 73.0f / 1024.0f, 40,
             280 - m_scroll, 40 + 191, 280 - m_scroll + 73);
  drawRegion(0.66796875f, 0.025390625f, 0.66796875f + 303.0f / 1024.0f, 0.025390625f + 61.0f / 1024.0f, 40,
             200 - m_scroll, 40 + 303, 200 - m_scroll + 61);
}

// On the plain menu's dark panel the dark inks of the picture menu turn light.
const uint8_t* cMenu::ink(const uint8_t colour[4]) const {
  // The named colours are recognised by address, not by value, so callers must pass the menulook
  // constants themselves. A copy of PROMPT_COLOUR would fall through to the dark test and come out
  // as PLAIN_TEXT, as BLACK does on purpose.
  if (!plain()) return colour;
  if (colour == SELECTED_COLOUR) return PLAIN_SELECTED;
  if (colour == PROMPT_COLOUR) return PLAIN_PROMPT;
  if (colour == MESSAGE_COLOUR) return PLAIN_MESSAGE;
  if (colour[0] < 128 && colour[1] < 128 && colour[2] < 128) return PLAIN_TEXT;
  return colour;
}

void cMenu::drawPlainButton(const sItem& item, bool selected) const {
  glDisable(GL_TEXTURE_2D);
  if (selected)
    glColor4ub(70, 80, 120, 220);
  else
    glColor4ub(40, 44, 60, 220);
  glBegin(GL_QUADS);
  glVertex2i(item.x - item.halfWidth, item.y - item.halfHeight);
  glVertex2i(item.x + item.halfWidth, item.y - item.halfHeight);
  glVertex2i(item.x + item.halfWidth, item.y + item.halfHeight);
  glVertex2i(item.x - item.halfWidth, item.y + item.halfHeight);
  glEnd();
  // The remainder gives a button and its highlighted counterpart, BUTTON_COUNT further on, the
  // same label.
  const char* label = BUTTON_LABELS[item.sprite % BUTTON_COUNT];
  const int64_t width = cRenderer::instance()->textWidth(0, 1.0f, label);
  drawText(item.x - static_cast<int>(width / 2), item.y - 6, 1.0f, selected ? SELECTED_COLOUR : BLACK, label);
}

// The prompt, a box that holds the typed name, and a cursor after it that blinks with the frames.
void cMenu::drawPromptBox() {
  drawText(40, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
  if (!drawing()) return;
  const int32_t capacity = std::max<int32_t>(2, m_console->inputCapacity());
  const int64_t cell = std::max<int64_t>(8, cRenderer::instance()->textWidth(0, 1.0f, "W"));
  // Room for capacity - 1 letters as wide as a W, but never past 600. A capacity of 10 and a W 14
  // wide give 46 + 12 + 126 = 184.
  const int right = static_cast<int>(std::min<int64_t>(600, 46 + 12 + cell * (capacity - 1)));
  glDisable(GL_TEXTURE_2D);
  glColor4ub(40, 40, 60, 255);
  glBegin(GL_QUADS);
  glVertex2i(44, 172);
  glVertex2i(right + 2, 172);
  glVertex2i(right + 2, 198);
  glVertex2i(44, 198);
  glEnd();
  if (plain())
    glColor4ub(30, 32, 44, 255);
  else
    glColor4ub(250, 250, 245, 255);
  glBegin(GL_QUADS);
  glVertex2i(46, 174);
  glVertex2i(right, 174);
  glVertex2i(right, 196);
  glVertex2i(46, 196);
  glEnd();
  const char* typed = m_console->nameBuffer();
  drawText(50, 180, 1.0f, BLACK, typed);
  // Counts drawn frames, not time: the cursor shows while the count divided by 20 is even, so it
  // changes every 20 frames.
  ++m_cursorFrames;
  if ((m_cursorFrames / 20) % 2 == 0) {
    const int x = 51 + static_cast<int>(cRenderer::instance()->textWidth(0, 1.0f, typed));
    glDisable(GL_TEXTURE_2D);
    glColor4ubv(ink(BLACK));
    glBegin(GL_QUADS);
    glVertex2i(x, 177);
    glVertex2i(x + 2, 177);
    glVertex2i(x + 2, 193);
    glVertex2i(x, 193);
    glEnd();
  }
  // drawMessage stays silent while a name is being typed, so the message appears here under the
  // box instead.
  if (!m_message.empty()) drawText(40, 150, 1.0f, MESSAGE_COLOUR, m_message.c_str());
}

// What went wrong, on a light strip over the bottom of the header, outside the clipped area.
void cMenu::drawMessage() {
  if (!drawing() || m_message.empty() || m_console->nameEntryActive()) return;
  // The strip starts at 292, above the clipped area's top edge at 290, so the stencil test would
  // hide it. Scrolled content has to be drawn before this, as the test is not turned on again.
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_TEXTURE_2D);
  if (plain())
    glColor4ub(50, 30, 30, 230);
  else
    glColor4ub(255, 244, 220, 235);
  glBegin(GL_QUADS);
  glVertex2i(24, 292);
  glVertex2i(651, 292);
  glVertex2i(651, 314);
  glVertex2i(24, 314);
  glEnd();
  drawText(34, 298, 1.0f, MESSAGE_COLOUR, m_message.c_str());
}

void cMenu::drawText(int x, int y, float scale, const uint8_t colour[4], const char* text) const {
  if (!drawing()) return;
  glColor4ubv(ink(colour));
  // The text goes in as an argument, not as the format, so a percent sign in a typed name is
  // printed as it is.
  cRenderer::instance()->printText(x, y, scale, 0, "%s", text);
}

// Takes y in content coordinates and applies the scroll itself; callers must not subtract m_scroll
// beforehand.
void cMenu::drawRow(int x, int y, int itemIndex, const char* text) const {
  drawText(x, y - m_scroll, 0.8f, itemIndex == m_selected ? SELECTED_COLOUR : BLACK, text);
}

// Track and knob are both given in content coordinates and scrolled here. The knob is 7 by 21
// units in either look, so its grip does not depend on whether the picture loaded.
void cMenu::drawSlider(int x0, int y0, int x1, int y1, int knobX, int knobY) const {
  if (!drawing()) return;
  glDisable(GL_TEXTURE_2D);
  glColor4ub(0, 0, 0, 32);
  glBegin(GL_QUADS);
  glVertex2i(x0, y0 - m_scroll);
  glVertex2i(x1, y0 - m_scroll);
  glVertex2i(x1, y1 - m_scroll);
  glVertex2i(x0, y1 - m_scroll);
  glEnd();
  if (plain()) {
    glColor4ub(220, 220, 220, 255);
    glBegin(GL_QUADS);
    glVertex2i(knobX - 4, knobY - 11 - m_scroll);
    glVertex2i(knobX + 3, knobY - 11 - m_scroll);
    glVertex2i(knobX + 3, knobY + 10 - m_scroll);
    glVertex2i(knobX - 4, knobY + 10 - m_scroll);
    glEnd();
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, 255);
  drawRegion(0.22558594f, 0.6611328f, 0.23339844f, 0.6826172f, knobX - 4, knobY - 11 - m_scroll, knobX + 3,
             knobY + 10 - m_scroll);
}

void cMenu::drawPointer() {
  if (!drawing()) return;
  glDisable(GL_STENCIL_TEST);
  glColor4ub(255, 255, 255, 255);
  glEnable(GL_TEXTURE_2D);
  // Loaded on first use. A failure is stored as TEXTURE_FAILED, so the file is not tried again on
  // each frame.
  if (m_pointerTexture == TEXTURE_UNLOADED) {
    const int texture = cRenderer::instance()->loadTexture(POINTER_PICTURE);
    m_pointerTexture = texture < 0 ? TEXTURE_FAILED : texture;
  }
  if (m_pointerTexture < 0) return;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_pointerTexture));
  glPushMatrix();
  // The console's pointer position is used without the menu's own transform, which the push and
  // pop preserve for whatever is drawn next.
  glLoadIdentity();
  const int x = m_console->pointerX(), y = m_console->pointerY();
  // The position is the upper left corner of the 32 by 32 picture, since y grows upwards.
  drawRegion(0.0f, 0.0f, 1.0f, 1.0f, x, y - 32, x + 32, y);
  glPopMatrix();
}
