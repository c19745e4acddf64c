/*
 * Draws the 2D overlay of a running session and keeps the state behind it: hit points, the stats
 * panel's timer and the message list. damagePlayer, showStats and addMessage change that state,
 * and draw shows it once a frame. Drawing also moves time on, because the timer and the messages'
 * lifetimes are counted in drawn frames, not in milliseconds. The constructor already reads the
 * maximum health from the configuration, while the textures wait for reloadTextures.
 */
#include "app/Hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/ConfigMgr.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Renderer.h"
#include "script/CmlHash.h"

namespace {

const char* const INTERFACE_PICTURE = "img\\interface.tga";
const char* const CROSSHAIR_PICTURE = "img\\crosshair.tga";
constexpr float MESSAGE_SCALE = 0.7f;

int loadOrFail(const char* fileName) {
  const int id = cRenderer::instance()->loadTexture(fileName);
  return id < 0 ? cHud::TEXTURE_FAILED : id;
}

// Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255, so callers must
// keep their alphas in range.
uint8_t asByte(int value) { return static_cast<uint8_t>(value & 0xFF); }

void crosshairQuad(int texture, int x, int y, const uint8_t style[5]) {
  float u0, v0;
  cHud::crosshairQuarter(style[0], &u0, &v0);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glColor4ub(style[1], style[2], style[3], style[4]);
  drawTexturedRect(x, y, x + cHud::CROSSHAIR_SIZE, y + cHud::CROSSHAIR_SIZE, u0, v0, u0 + 0.5f, v0 + 0.5f);
}

}  // namespace

cHud::cHud() { restoreHealth(); }

void cHud::restoreHealth() {
  m_maxHp = cConfigMgr::instance()->getInt("character", "MAX_HP");
  m_hp = m_maxHp;
}

void cHud::reloadTextures() {
  if (m_hooks.ensureItemCatalogue) m_hooks.ensureItemCatalogue();
  m_interfaceTexture = loadOrFail(INTERFACE_PICTURE);
  m_crosshairTexture = loadOrFail(CROSSHAIR_PICTURE);
}

void cHud::showStats() { m_statsTimer = cConfigMgr::instance()->getInt("inventory", "SHOW_TIME"); }

void cHud::addMessage(const std::string& text, int frames) { m_messages.push_back(sMessage{text, frames}); }

void cHud::setCrosshairStyle(const uint8_t style[5]) { std::memcpy(m_crosshairStyle, style, sizeof m_crosshairStyle); }

// Damage always brings up the panel, but healing does so only when it ends exactly one point below
// the maximum: with a maximum of 100, going from 98 to 99 shows it and from 99 to 100 does not.
void cHud::damagePlayer(int amount) {
  if (m_hp <= 0) return;
  m_hp -= amount;
  if (m_hp > m_maxHp) m_hp = m_maxHp;
  if (amount > 0 || m_hp == m_maxHp - 1) showStats();
  if (amount <= 0) return;
  // The death test comes before the clamp to 0 and selects the death animation; later calls return
  // at the top, so it starts once per death.
  const bool dead = m_hp < 1;
  if (dead) m_hp = 0;
  playHurtAnimation(dead);
}

void cHud::playHurtAnimation(bool dead) {
  cAnimInstance* model = m_hooks.playerModel ? m_hooks.playerModel() : nullptr;
  if (!model) return;
  static const int32_t DEATH = cmlHash("BOTH_DEATH1");
  static const int32_t HIT1 = cmlHash("BOTH_BODYHIT1");
  static const int32_t HIT2 = cmlHash("BOTH_BODYHIT2");
  const int32_t animation = dead ? DEATH : ((std::rand() & 1) ? HIT2 : HIT1);
  model->setAnimation(animation, animation);
  model->setLoop(false);
}

int cHud::healthBarRight(int hp, int maxHp) {
  // A character topic without MAX_HP would divide by zero; such a player has no bar at all.
  if (maxHp <= 0) return BAR_LEFT;
  // Multiplying before the integer division keeps the fraction: 50 of 100 gives 4650 / 100 = 46,
  // plus 9 is 55, whereas 50 / 100 first would give 0.
  return hp * BAR_SPAN / maxHp + BAR_LEFT;
}

void cHud::crosshairQuarter(uint8_t type, float* u0, float* v0) {
  *u0 = (type & 1) ? 0.5f : 0.0f;
  *v0 = (type & 2) ? 0.5f : 0.0f;
}

// With auto-hide off the timer stands still and the panel keeps its full alpha. Otherwise the last
// frames fade in steps of 5: a timer of 30 drops to 29 and gives 145, and a timer of 1 drops to 0,
// after which draw leaves the panel out.
int cHud::advanceStatsPanel() {
  if (m_autoHideStats) --m_statsTimer;
  if (m_autoHideStats && m_statsTimer < PANEL_FADE_FRAMES) return asByte(m_statsTimer * 5);
  return PANEL_ALPHA;
}

std::vector<cHud::sMessageDraw> cHud::layoutMessages(int top) const {
  std::vector<sMessageDraw> draws;
  int y = top;
  for (const sMessage& m : m_messages) {
    const int f = m.framesLeft;
    sMessageDraw d;
    // Points into m_messages, so the result must be used before a message is added or ageMessages
    // runs.
    d.message = &m;
    d.y = y;
    if (f < MESSAGE_FADE_FRAMES) {
      d.shadowAlpha = asByte(4 * f);
      d.textAlpha = asByte(5 * f);
      // The gap below a fading message shrinks with its remaining frames, 15 units at 31 frames
      // and 0 at 1, so the messages after it slide up smoothly instead of jumping when it is
      // dropped.
      y -= f / 2;
    } else {
      d.shadowAlpha = 128;
      d.textAlpha = 192;
      y -= MESSAGE_LINE;
    }
    draws.push_back(d);
  }
  return draws;
}

void cHud::ageMessages() {
  for (sMessage& m : m_messages) --m.framesLeft;
  std::vector<sMessage> kept;
  for (sMessage& m : m_messages)
    if (m.framesLeft > 0) kept.push_back(std::move(m));
  m_messages.swap(kept);
}

void cHud::draw() {
  if (m_showCrosshair && m_hooks.firstPersonView && m_hooks.firstPersonView()) drawCrosshair();
  if (m_statsTimer > 0) drawStatsPanel();
  if (!m_messages.empty()) drawMessages();
}

void cHud::drawCrosshair() {
  if (cinematicRunning() || m_crosshairTexture <= TEXTURE_FAILED) return;
  cRenderer* r = cRenderer::instance();
  if (!r->hasWindow()) return;
  const int half = CROSSHAIR_SIZE / 2;
  crosshairQuad(m_crosshairTexture, static_cast<int>(r->width() / 2) - half, static_cast<int>(r->height() / 2) - half,
                m_crosshairStyle);
}

void cHud::drawCrosshairPreview(int x, int y, const uint8_t style[5]) {
  if (m_crosshairTexture <= TEXTURE_FAILED || !cRenderer::instance()->hasWindow()) return;
  crosshairQuad(m_crosshairTexture, x, y, style);
}

void cHud::drawStatsPanel() {
  // Returning before advanceStatsPanel stops the clock during a cinematic, so the panel still has
  // its remaining time afterwards.
  if (cinematicRunning() || m_interfaceTexture <= TEXTURE_FAILED) return;
  const int alpha = advanceStatsPanel();
  if (!cRenderer::instance()->hasWindow()) return;
  cConfigMgr* config = cConfigMgr::instance();
  const int x = config->getInt("inventory", "STATS_X");
  const int y = config->getInt("inventory", "STATS_Y");
  const uint8_t a = asByte(alpha);

  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_interfaceTexture));
  glColor4ub(255, 255, 255, a);
  drawTexturedRect(x, y, x + PANEL_WIDTH, y + PANEL_HEIGHT, 0.0f, 0.25f, 1.0f, 1.0f);
  if (m_hooks.drawItemIcon) m_hooks.drawItemIcon(x + 8, y + 28);

  // The bar is plain coloured geometry; with texturing left on, the bound picture would tint it.
  glDisable(GL_TEXTURE_2D);
  const int w = healthBarRight(m_hp, m_maxHp);
  glBegin(GL_QUADS);
  glColor4ub(0, 192, 0, a);
  glVertex2i(x + BAR_LEFT, y + BAR_BOTTOM);
  glVertex2i(x + w, y + BAR_BOTTOM);
  glColor4ub(0, 128, 0, a);
  glVertex2i(x + w, y + BAR_TOP);
  glVertex2i(x + BAR_LEFT, y + BAR_TOP);
  glEnd();
}

void cHud::drawMessages() {
  cRenderer* r = cRenderer::instance();
  if (r->hasWindow()) {
    glEnable(GL_BLEND);
    for (const sMessageDraw& d : layoutMessages(static_cast<int>(r->height()) - MESSAGE_TOP_MARGIN)) {
      glColor4ub(0, 0, 0, asByte(d.shadowAlpha));
      // The text goes through "%s" so that a percent sign in a message is not read as a format.
      // The black copy, one unit right and up, is drawn first to lie under the white one.
      r->printText(20, d.y, MESSAGE_SCALE, 0, "%s", d.message->text.c_str());
      glColor4ub(255, 255, 255, asByte(d.textAlpha));
      r->printText(19, d.y - 1, MESSAGE_SCALE, 0, "%s", d.message->text.c_str());
    }
  }
  // Outside the window check, so messages run out even while there is no window to show them.
  ageMessages();
}

void cHud::drawLetterbox(float share) {
  cRenderer* renderer = cRenderer::instance();
  if (share <= 0.0f || !renderer->hasWindow()) return;
  const int width = static_cast<int>(renderer->width());
  const int height = static_cast<int>(renderer->height());
  // A share above 1 is held at 1. For a height of 720 and a share of 0.5 each bar is 90 * 0.5 = 45
  // high.
  const int bar = static_cast<int>(static_cast<float>(height / 8) * std::min(share, 1.0f));
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(width, 0);
  glVertex2i(width, bar);
  glVertex2i(0, bar);
  glVertex2i(0, height - bar);
  glVertex2i(width, height - bar);
  glVertex2i(width, height);
  glVertex2i(0, height);
  glEnd();
}

void cHud::drawFade(const float rgba[4]) {
  if (cRenderer::instance()->hasWindow()) drawFadeQuad(rgba);
}
