/*
 * Plays the opening as a timeline: frameAt turns the clock and window size into a description of
 * one frame, and step advances the clock and draws that description. prepare must run first, as it
 * loads the pictures, sets the clock to 0 and starts the cinematic behind the credits. Stretches
 * of the timeline without a phase of their own stay black. The camera flight goes through the
 * session's hooks, with the captions and the fade laid over it.
 */
#include "app/Intro.h"

#include <GL/gl.h>

#include "app/Hud.h"
#include "core/LogMgr.h"
#include "render/Frustum.h"
#include "render/Renderer.h"
#include "script/CmlNode.h"
#include "script/CmlScript.h"

namespace {

const char* const CREDITS_PICTURE = "img\\credits.tga";
const char* const MENU_PICTURE = "img\\menu.tga";
const char* const INTRO_SCRIPT = "intro.xml";
const char* const INTRO_CINEMATIC = "intro";

// Times are in milliseconds on the intro's clock; u, v, w and h are the caption's rectangle in the
// credits texture. Both time bounds are exclusive, so at 88249, where the first caption ends and
// the second begins, neither is shown.
struct sCaption {
  int64_t after, before;
  int u, v, w, h;
};

// The six credit captions of the camera flight, each shown while after < t < before.
const sCaption CAPTIONS[] = {
    {75499, 88249, 39, 869, 318, 132},   {88249, 100999, 39, 718, 318, 135},  {100999, 113749, 41, 621, 377, 70},
    {113749, 126499, 41, 505, 295, 107}, {126499, 139249, 43, 387, 297, 109}, {139249, 151999, 42, 139, 209, 231},
};

// The picture behind the title, in the credits texture (from its bottom-left corner).
constexpr float TITLE_SCENE_U = 430, TITLE_SCENE_V = 600, TITLE_SCENE_W = 594, TITLE_SCENE_H = 424;

// Wraps instead of clamping. The ramps below reach -1 at their outermost instant, which would come
// out as 255, a flash at full strength; the strict time comparisons in frameAt keep that instant
// out.
uint8_t asByte(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

// The two ramps of the pieces and the title, in integer steps of 256 over the ramp's length.
int fadeInAlpha(int64_t t, int64_t full, int64_t riseLength) { return asByte(255 - (full - t) * 256 / riseLength); }
// With a fade from 11000 over 3000, t = 12500 gives 255 - 1500 * 256 / 3000 = 127, and t = 13999
// gives 0.
int fadeOutAlpha(int64_t t, int64_t fadeFrom, int64_t fallLength) {
  return asByte(255 - (t - fadeFrom) * 256 / fallLength);
}

// The same w and h serve as texture size and screen size, so the picture is not scaled, whatever
// the window's size.
void drawCutOut(const cIntro::sCutOut& c) {
  const float s = cIntro::ATLAS_SIZE;
  glBegin(GL_QUADS);
  glTexCoord2f(c.u / s, c.v / s);
  glVertex2i(c.x, c.y);
  glTexCoord2f((c.u + c.w) / s, c.v / s);
  glVertex2i(c.x + c.w, c.y);
  glTexCoord2f((c.u + c.w) / s, (c.v + c.h) / s);
  glVertex2i(c.x + c.w, c.y + c.h);
  glTexCoord2f(c.u / s, (c.v + c.h) / s);
  glVertex2i(c.x, c.y + c.h);
  glEnd();
}

// A picture that failed to load leaves its cut-outs as plain quads.
void bindOrPlain(int texture) {
  if (texture >= 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

}  // namespace

// Depends on its arguments alone, so any moment can be computed without a window or a running
// intro. The times between the branches, such as 14000 to 16000, keep the default PHASE_BLACK.
cIntro::sFrame cIntro::frameAt(uint64_t time, int width, int height) {
  const int64_t t = static_cast<int64_t>(time);
  const int hw = width / 2, hh = height / 2;
  sFrame f;
  if (t < static_cast<int64_t>(LOADING_END)) {
    f.phase = PHASE_LOADING;
  } else if (t > 4000 && t < 14000) {
    f.phase = PHASE_PIECES;
    if (t < 8000) f.alpha = fadeInAlpha(t, 8000, 4000);
    if (t > 11000) f.alpha = fadeOutAlpha(t, 11000, 3000);
    // The offsets are half the piece's size (235 / 2 = 117, 165 / 2 = 82), which centres it in the
    // window. The second piece is centred below it, its top edge at hh - 81 meeting this one's
    // bottom edge at hh - 82.
    f.credits.push_back(sCutOut{512, 425, 235, 165, hw - 117, hh - 82});
    f.credits.push_back(sCutOut{518, 383, 65, 29, hw - 32, hh - 110});
  } else if (t > 16000 && t < 22000) {
    f.phase = PHASE_PIECES;
    if (t < 18000) f.alpha = fadeInAlpha(t, 18000, 2000);
    if (t > 20000) f.alpha = fadeOutAlpha(t, 20000, 2000);
    f.credits.push_back(sCutOut{514, 295, 169, 61, hw - 84, hh - 30});
  } else if (t > 23500 && t < static_cast<int64_t>(SCENE_START)) {
    f.phase = PHASE_TITLE;
    // The title fades in but not out: it stays at alpha 255 until the scene replaces it.
    if (t < 24500) f.alpha = fadeInAlpha(t, 24500, 1000);
    f.title.push_back(sCutOut{4, 767, 696, 250, hw - 348, hh - 125});
  } else if (t >= static_cast<int64_t>(SCENE_START) && t < static_cast<int64_t>(END_TIME)) {
    f.phase = PHASE_SCENE;
    for (const sCaption& c : CAPTIONS)
      if (t > c.after && t < c.before) f.credits.push_back(sCutOut{c.u, c.v, c.w, c.h, 10, 10});
  } else if (t >= static_cast<int64_t>(END_TIME)) {
    f.phase = PHASE_END;
  }
  return f;
}

void cIntro::prepare() {
  cRenderer* renderer = cRenderer::instance();
  m_creditsTexture = renderer->loadTexture(CREDITS_PICTURE);
  m_menuTexture = renderer->loadTexture(MENU_PICTURE);
  // The pictures and the clock are set before the script is tried, so when the scene cannot be set
  // up the timeline still runs from 0 to the menu.
  m_time = 0;

  cCmlScript* script = m_hooks.loadLevelScript ? m_hooks.loadLevelScript(INTRO_SCRIPT) : nullptr;
  if (!script || !script->root()) return;
  const cCmlNode* level = script->root();
  if (const cCmlNode* env = level->firstChildOfKind(cCmlNode::KIND_ENVIROMENT))
    if (m_hooks.loadEnvironmentIfChanged) m_hooks.loadEnvironmentIfChanged(env->attribute("file"));
  // Runs after the environment file is loaded, because it works on the loaded level, and also when
  // the script names no environment.
  if (m_hooks.setupEnvironment) m_hooks.setupEnvironment();
  const int32_t index = level->childIndex(cCmlNode::KIND_CINEMATIC, "name", INTRO_CINEMATIC);
  if (index < 0) {
    cLogMgr::instance()->error("%s has no cinematic named %s", INTRO_SCRIPT, INTRO_CINEMATIC);
    return;
  }
  if (m_hooks.runCinematic) m_hooks.runCinematic(index);
}

void cIntro::step(uint32_t frameTime, eGameState* state) {
  m_time += frameTime;
  cRenderer* renderer = cRenderer::instance();
  // The window's size is read every frame, so the pieces stay centred after a resize.
  const sFrame frame = frameAt(m_time, static_cast<int>(renderer->width()), static_cast<int>(renderer->height()));
  switch (frame.phase) {
    case PHASE_LOADING:
      renderer->showLoadingScreen();
      break;
    case PHASE_END:
      *state = GS_MENU;
      break;
    case PHASE_SCENE:
      drawScene(frame, *state);
      break;
    case PHASE_PIECES:
    case PHASE_TITLE:
      draw2D(frame, true);
      break;
    case PHASE_BLACK:
      break;
  }
}

void cIntro::drawScene(const sFrame& frame, eGameState state) {
  // The flight runs on a copy: a cinematic ending must not end the intro.
  eGameState copy = state;
  if (m_hooks.cinematicStep) m_hooks.cinematicStep(&copy);
  // Taken between the cinematic step and the drawing of the level, so that it follows this frame's
  // camera and not the last one's.
  cFrustum::instance()->update();
  if (m_hooks.drawLevel) m_hooks.drawLevel();
  if (m_hooks.updateEnvironment) m_hooks.updateEnvironment();
  draw2D(frame, false);
}

void cIntro::draw2D(const sFrame& frame, bool withDepthTest) {
  cRenderer* renderer = cRenderer::instance();
  if (!renderer->hasWindow()) return;
  // Saves the enable switches (blending, depth test, texturing) that this method and bindOrPlain
  // change. The window check stands before it, so an early return cannot leave the attribute stack
  // unbalanced.
  glPushAttrib(GL_ENABLE_BIT);
  renderer->setProjection(true);
  glEnable(GL_BLEND);
  if (!withDepthTest) glDisable(GL_DEPTH_TEST);
  const uint8_t a = asByte(frame.alpha);
  if (frame.phase == PHASE_TITLE) {
    // The title stands over a night picture of the valley, stretched over the whole window.
    const int w = static_cast<int>(renderer->width()), h = static_cast<int>(renderer->height());
    // One alpha covers both the night picture and the title, so they fade in together.
    glColor4ub(255, 255, 255, a);
    bindOrPlain(m_creditsTexture);
    const float s = ATLAS_SIZE;
    glBegin(GL_QUADS);
    glTexCoord2f(TITLE_SCENE_U / s, TITLE_SCENE_V / s);
    glVertex2i(0, 0);
    glTexCoord2f((TITLE_SCENE_U + TITLE_SCENE_W) / s, TITLE_SCENE_V / s);
    glVertex2i(w - 1, 0);
    glTexCoord2f((TITLE_SCENE_U + TITLE_SCENE_W) / s, (TITLE_SCENE_V + TITLE_SCENE_H) / s);
    glVertex2i(w - 1, h - 1);
    glTexCoord2f(TITLE_SCENE_U / s, (TITLE_SCENE_V + TITLE_SCENE_H) / s);
    glVertex2i(0, h - 1);
    glEnd();
    bindOrPlain(m_menuTexture);
    for (const sCutOut& c : frame.title) drawCutOut(c);
  }
  glColor4ub(255, 255, 255, a);
  bindOrPlain(m_creditsTexture);
  for (const sCutOut& c : frame.credits) drawCutOut(c);
  // Drawn after the captions so that the session's fade covers them too, and before the 2D
  // projection is given up.
  if (frame.phase == PHASE_SCENE) cHud::drawFade(m_hooks.fadeColour ? m_hooks.fadeColour() : nullptr);
  renderer->setProjection(false);
  glPopAttrib();
}
