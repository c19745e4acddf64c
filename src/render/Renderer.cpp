/*
 * Opens the SDL window, owns its OpenGL textures and font lists, and runs the frame around the
 * game's drawing. A frame goes from beginFrame, which clears and may shrink the viewport, through
 * the world's drawing to endFrame, which draws particles, scales the scene up to the window, lays
 * the overlays over it and presents. openWindow throws away the GL objects and then calls the
 * reload hooks, so texture ids from before it are no longer valid. Textures loaded by file name
 * are shared, and the font and loading picture are loaded at first use.
 */
#include "render/Renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/Font.h"
#include "render/GlExtensions.h"
#include "render/Image.h"

namespace {

std::unique_ptr<cRenderer> g_renderer;

const char* const LOADING_PICTURE = "img\\loading.bmp";
const char* const FONT_PICTURE = "IMG\\alpha.tga";
// Kept apart from -1, which means not loaded yet, so a missing picture is looked for once and not
// at each call.
constexpr int LOADING_FAILED = -2;
constexpr int LOADING_HALF_WIDTH = 64;
constexpr int LOADING_HALF_HEIGHT = 20;
// The banner fills the first 40 of the 128 rows of the loading picture.
constexpr float LOADING_TOP = 0.3125f;
constexpr double FIELD_OF_VIEW = 45.0;
constexpr float NEAR_PLANE = 0.1f;
// The fade quad covers any window up to this size.
constexpr int FADE_WIDTH = 2000;
constexpr int FADE_HEIGHT = 1500;

// The pixel value at the top-left corner of a surface, whatever its depth.
Uint32 firstPixel(SDL_Surface* surface) {
  if (SDL_LockSurface(surface) != 0) return 0;
  const Uint8* p = static_cast<const Uint8*>(surface->pixels);
  Uint32 value = 0;
  switch (surface->format->BytesPerPixel) {
    case 1:
      value = p[0];
      break;
    case 2:
      value = *reinterpret_cast<const Uint16*>(p);
      break;
    case 3:
      value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16) : (p[2] | p[1] << 8 | p[0] << 16);
      break;
    default:
      value = *reinterpret_cast<const Uint32*>(p);
      break;
  }
  SDL_UnlockSurface(surface);
  return value;
}

}  // namespace

cRenderer* cRenderer::instance() {
  if (!g_renderer) g_renderer.reset(new cRenderer());
  return g_renderer.get();
}

void cRenderer::destroy() { g_renderer.reset(); }

cRenderer::cRenderer() {
  m_sdlReady = SDL_Init(0) != -1;
  if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
    cLogMgr::instance()->error("Failed to initialise SDL video: %s", SDL_GetError());
    // Without any display the dummy driver still delivers quit events, so the game can be
    // closed from its terminal.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0)
      cLogMgr::instance()->error("Failed to initialise SDL: %s", SDL_GetError());
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

cRenderer::~cRenderer() {
  releaseResources();
  if (m_sdlReady) SDL_Quit();
}

void cRenderer::setCaption(const char* title, const char* iconFile) {
  SDL_WM_SetCaption(title, nullptr);
  // SDL takes the icon only before the first video mode is set.
  if (!iconFile || !*iconFile || m_screen) return;
  SDL_RWops* rw = SDL_RWFromFile(platform::resolveDataPath(iconFile).c_str(), "rb");
  if (!rw) {
    cLogMgr::instance()->error("Unable to open the window icon %s", iconFile);
    return;
  }
  SDL_Surface* icon = SDL_LoadBMP_RW(rw, 1);
  if (!icon) {
    cLogMgr::instance()->error("The window icon %s is damaged: %s", iconFile, SDL_GetError());
    return;
  }
  // The colour of the top-left pixel becomes transparent. The key has to be set before
  // SDL_WM_SetIcon, which builds the icon's mask from it.
  SDL_SetColorKey(icon, SDL_SRCCOLORKEY, firstPixel(icon));
  SDL_WM_SetIcon(icon, nullptr);
  SDL_FreeSurface(icon);
}

int cRenderer::openWindow(int width, int height, bool fullscreen) {
  if (!m_sdlReady) return -1;
  // A new video mode brings a new GL context, which knows none of the old GL objects.
  releaseResources();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
  Uint32 flags = SDL_HWSURFACE | SDL_OPENGL | SDL_DOUBLEBUF;
  if (fullscreen) flags |= SDL_FULLSCREEN;
  m_screen = SDL_SetVideoMode(width, height, 32, flags);
  // On failure m_screen stays null and the earlier textures are already gone, so the old window
  // cannot be drawn to any more.
  if (!m_screen) return -1;
  // A size of 0 lets SDL pick the current screen size; keep what the window really is.
  m_width = static_cast<unsigned>(m_screen->w);
  m_height = static_cast<unsigned>(m_screen->h);
  m_fullscreen = fullscreen;
  setupGL();
  // Hooks run last, when the new context has its extensions, projection and blend function ready,
  // in the order they were added.
  for (const std::function<void()>& reload : m_reloadHooks) reload();
  return 0;
}

int cRenderer::toggleFullscreen() {
  return openWindow(static_cast<int>(m_width), static_cast<int>(m_height), !m_fullscreen);
}

void cRenderer::addWindowReloadHook(std::function<void()> hook) { m_reloadHooks.push_back(std::move(hook)); }

// Looked up again for each window, since function pointers may differ between contexts. A missing
// one stays null and is only logged, so code that uses it must test it first.
void cRenderer::loadExtensions() {
  ext::glActiveTextureARB = reinterpret_cast<ext::tActiveTextureARB>(platform::glProcAddress("glActiveTextureARB"));
  ext::glMultiTexCoord2fARB =
      reinterpret_cast<ext::tMultiTexCoord2fARB>(platform::glProcAddress("glMultiTexCoord2fARB"));
  ext::glClientActiveTextureARB =
      reinterpret_cast<ext::tClientActiveTextureARB>(platform::glProcAddress("glClientActiveTextureARB"));
  ext::glFogCoordfEXT = reinterpret_cast<ext::tFogCoordfEXT>(platform::glProcAddress("glFogCoordfEXT"));
  if (!ext::glActiveTextureARB || !ext::glMultiTexCoord2fARB || !ext::glClientActiveTextureARB)
    cLogMgr::instance()->error("Could not load extensions for multi-texture support! Get a new graphics card!");
  if (!ext::glFogCoordfEXT) cLogMgr::instance()->error("Graphics card does not support volumetric fog! Get a new one!");
}

void cRenderer::setupGL() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
  loadExtensions();
  setProjection(false);
  SDL_ShowCursor(0);
  glEnable(GL_TEXTURE_2D);
  // Blending stays off; whoever draws something translucent enables it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Ortho puts one unit on one pixel with the origin at the bottom left. Either way the modelview
// matrix ends as identity, so a caller who needs the old one must push it first.
void cRenderer::setProjection(bool ortho) {
  if (!hasWindow()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (ortho) {
    glOrtho(0.0, m_width, 0.0, m_height, -1.0, 1.0);
  } else {
    const double aspect = m_height ? static_cast<double>(m_width) / m_height : 1.0;
    gluPerspective(FIELD_OF_VIEW, aspect, NEAR_PLANE, cQuality::farPlane(m_quality.distance));
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Leaves the texture bound. The plain linear filter blends within the nearest mipmap level,
// trilinear also between two levels, and nearest reads the full-size image alone.
void cRenderer::applyTextureFilter(unsigned name) const {
  // Every texture carries its whole mipmap chain, so each filter is there on any driver.
  GLint minFilter = GL_LINEAR_MIPMAP_NEAREST, magFilter = GL_LINEAR;
  if (m_quality.filter == cQuality::FILTER_NEAREST) minFilter = magFilter = GL_NEAREST;
  if (m_quality.filter == cQuality::FILTER_TRILINEAR) minFilter = GL_LINEAR_MIPMAP_LINEAR;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

void cRenderer::setQuality(const cQuality& quality) {
  // Only a new filter needs work here, as it is stored in each texture. A new distance takes
  // effect at the next setProjection(false) and a new scale at the next beginFrame.
  const bool filterChanged = quality.filter != m_quality.filter;
  m_quality = quality;
  if (!hasWindow() || !filterChanged) return;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  for (unsigned name : m_textureIds) applyTextureFilter(name);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

unsigned cRenderer::createTexture2D(int width, int height, int bitsPerPixel, const unsigned char* pixels) {
  if (!hasWindow()) return 0;
  const GLenum format = bitsPerPixel > 24 ? GL_RGBA : GL_RGB;
  GLuint name = 0;
  glGenTextures(1, &name);
  // Rows are packed without padding: a row of 3 RGB pixels is 9 bytes, which the default alignment
  // of 4 would read as 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, name);
  gluBuild2DMipmaps(GL_TEXTURE_2D, bitsPerPixel / 8, width, height, format, GL_UNSIGNED_BYTE, pixels);
  applyTextureFilter(name);
  m_textureIds.push_back(name);
  // Names stay parallel to ids; a texture made from memory has none.
  m_textureNames.emplace_back();
  return name;
}

unsigned cRenderer::createTexture1D(const unsigned char* texels, int width) {
  if (!hasWindow()) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // The shade ramp is the one 1D texture: a surface facing the light head-on looks it up at
  // exactly 1, which a repeating wrap would fold back onto the darkest texel.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, width, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  // Kept in a list of its own, because setQuality binds the names in m_textureIds as 2D textures.
  m_textureIds1D.push_back(name);
  return name;
}

// Returns the id of a texture already loaded under this name, ignoring case, so callers share it
// and must not delete it. The comparison is on the text alone, so a path spelt with other slashes
// loads again. -1 means no window, no name or a picture that did not load.
int cRenderer::loadTexture(const char* fileName) {
  if (!hasWindow() || !fileName) return -1;
  for (size_t i = 0; i < m_textureNames.size(); ++i) {
    if (!m_textureNames[i].empty() && strcasecmp(m_textureNames[i].c_str(), fileName) == 0)
      return static_cast<int>(m_textureIds[i]);
  }
  cImage image;
  if (image.load(fileName) != 0) return -1;
  const unsigned id = createTexture2D(image.width(), image.height(), image.bitsPerPixel(), image.pixels());
  // createTexture2D has just appended an empty name; filling it in makes the next call find this
  // texture. This relies on the window test above, as without a window nothing is appended.
  m_textureNames.back() = fileName;
  return static_cast<int>(id);
}

std::string cRenderer::getTextureName(int id) const {
  for (size_t i = 0; i < m_textureIds.size(); ++i) {
    if (static_cast<int>(m_textureIds[i]) == id) return m_textureNames[i];
  }
  return std::string();
}

// Needs the context that made the objects to be current, so it runs before a mode change or
// SDL_Quit. Ids and names are popped together to keep their indexes matched.
void cRenderer::releaseResources() {
  if (!hasWindow()) return;
  while (!m_textureIds.empty()) {
    glDeleteTextures(1, &m_textureIds.back());
    m_textureIds.pop_back();
    m_textureNames.pop_back();
  }
  while (!m_textureIds1D.empty()) {
    glDeleteTextures(1, &m_textureIds1D.back());
    m_textureIds1D.pop_back();
  }
  if (m_sceneTexture) glDeleteTextures(1, &m_sceneTexture);
  m_sceneTexture = 0;
  m_sceneTextureWidth = m_sceneTextureHeight = 0;
  m_sceneScaled = false;
  // The video surface belongs to SDL; the next video mode replaces it.
  m_screen = nullptr;
  if (m_fontListBase > 0) {
    glDeleteLists(static_cast<GLuint>(m_fontListBase), FONT_LISTS);
    m_fontListBase = -1;
  }
  // The loading picture's id died with the rest; load it again when it is next shown. A
  // picture that failed once stays failed.
  if (m_loadingTexture >= 0) m_loadingTexture = -1;
}

void cRenderer::beginFrame() {
  m_messages.clear();
  if (!hasWindow()) return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  beginScaledScene();
  glLoadIdentity();
}

namespace {

// Gives 1024 for both 1000 and 1024, and stops at 16384 for larger values.
int powerOfTwoAtLeast(int value) {
  int size = 1;
  while (size < value && size < (1 << 14)) size <<= 1;
  return size;
}

}  // namespace

// Lets the world be drawn into a corner of the back buffer. At 75 percent, a 1024x768 window gets
// a 768x576 viewport and a 1024x1024 texture to copy it into. On an early return m_sceneScaled
// stays false, and the frame is drawn at full size.
void cRenderer::beginScaledScene() {
  m_sceneScaled = false;
  if (m_quality.scale == cQuality::SCALE_FULL || m_width == 0 || m_height == 0) return;
  const double factor = cQuality::scaleFactor(m_quality.scale);
  m_sceneWidth = std::max(1, static_cast<int>(m_width * factor));
  m_sceneHeight = std::max(1, static_cast<int>(m_height * factor));
  const int textureWidth = powerOfTwoAtLeast(m_sceneWidth);
  const int textureHeight = powerOfTwoAtLeast(m_sceneHeight);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (textureWidth > largest || textureHeight > largest) return;
  // The texture is kept from frame to frame while its rounded-up size stays the same. It is not
  // listed in m_textureIds, so a filter change leaves its linear filter alone.
  if (!m_sceneTexture || textureWidth != m_sceneTextureWidth || textureHeight != m_sceneTextureHeight) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!m_sceneTexture) glGenTextures(1, &m_sceneTexture);
    glBindTexture(GL_TEXTURE_2D, m_sceneTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    m_sceneTextureWidth = textureWidth;
    m_sceneTextureHeight = textureHeight;
  }
  m_sceneScaled = true;
  glViewport(0, 0, m_sceneWidth, m_sceneHeight);
}

// Copies the small scene out of the back buffer and draws it over the whole window. endFrame and
// present both call it; the cleared flag makes the second call do nothing.
void cRenderer::finishScaledScene() {
  if (!m_sceneScaled) return;
  m_sceneScaled = false;
  // GL_TEXTURE_BIT also brings back the texture binding and environment mode. The viewport is not
  // among the saved groups, so the full-size one set below stays for the overlays.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
  GLint activeUnit = GL_TEXTURE0_ARB;
  if (ext::glActiveTextureARB) {
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeUnit);
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glBindTexture(GL_TEXTURE_2D, m_sceneTexture);
  // Has to come before the quad, which overwrites the pixels it reads.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_sceneWidth, m_sceneHeight);
  glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4ub(255, 255, 255, 255);
  // The scene fills only part of the texture: 768 of 1024 gives u 0.75, 576 of 1024 gives v
  // 0.5625.
  const float u = static_cast<float>(m_sceneWidth) / static_cast<float>(m_sceneTextureWidth);
  const float v = static_cast<float>(m_sceneHeight) / static_cast<float>(m_sceneTextureHeight);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(u, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glTexCoord2f(u, v);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(0.0f, v);
  glVertex2f(0.0f, 1.0f);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (ext::glActiveTextureARB) ext::glActiveTextureARB(static_cast<GLenum>(activeUnit));
  glPopAttrib();
  // The overlays are drawn over a picture, not into the world's depth.
  glClear(GL_DEPTH_BUFFER_BIT);
}

void cRenderer::endFrame() {
  // Particles belong to the world, so they are drawn before the scene is scaled up. The hook also
  // runs without a window, which can keep effects stepping.
  if (m_hooks.drawParticles) m_hooks.drawParticles();
  if (hasWindow()) {
    finishScaledScene();
    if (m_hooks.dialogueVisible && m_hooks.drawDialogue && m_hooks.dialogueVisible()) m_hooks.drawDialogue();
    drawSessionOverlay();
    if (m_hooks.drawConsole) m_hooks.drawConsole();
  }
  present();
}

// The fade covers the HUD but not what drawHudOverFade draws. Without a fade hook the quad gets
// null and draws nothing.
void cRenderer::drawSessionOverlay() {
  glPushAttrib(GL_ENABLE_BIT);
  setProjection(true);
  if (m_hooks.drawHud) m_hooks.drawHud();
  drawFadeQuad(m_hooks.fadeColour ? m_hooks.fadeColour() : nullptr);
  if (m_hooks.drawHudOverFade) m_hooks.drawHudOverFade();
  setProjection(false);
  glPopAttrib();
}

// The limiter also runs without a window, so the loops never spin.
void cRenderer::present() {
  // Covers frames presented without endFrame, such as the loading screen; after endFrame it does
  // nothing.
  if (hasWindow()) finishScaledScene();
  waitFrameTime();
  if (hasWindow()) SDL_GL_SwapBuffers();
}

void cRenderer::waitFrameTime() {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32.
  const uint32_t elapsed = platform::ticks() - m_lastPresent;
  // Taken before the sleep, so it measures the work of the frame and not the wait. The buffer swap
  // comes after m_lastPresent is set and counts towards the next frame.
  m_lastFrameMs = elapsed;
  if (!m_frameLimit) {
    m_lastPresent = platform::ticks();
    return;
  }
  if (elapsed < FRAME_MS) platform::sleepMs(FRAME_MS - elapsed);
  m_lastPresent = platform::ticks();
}

// When the picture cannot be loaded, the first call still draws a plain white banner and later
// calls return at once. beginFrame also empties the message list.
void cRenderer::showLoadingScreen() {
  if (!hasWindow() || m_loadingTexture == LOADING_FAILED) return;
  if (m_loadingTexture == -1) {
    m_loadingTexture = loadTexture(LOADING_PICTURE);
    if (m_loadingTexture < 0) m_loadingTexture = LOADING_FAILED;
  }
  glMatrixMode(GL_MODELVIEW);
  // Pushed here because setProjection resets the modelview matrix; the pop at the end gives the
  // caller its matrix back.
  glPushMatrix();
  setProjection(false);
  glLoadIdentity();
  glPushAttrib(GL_ENABLE_BIT);
  beginFrame();
  setProjection(true);

  glColor4ub(255, 255, 255, 255);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  if (m_loadingTexture >= 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_loadingTexture));
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  const int cx = static_cast<int>(m_width / 2);
  const int cy = static_cast<int>(m_height / 2);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(cx - LOADING_HALF_WIDTH, cy - LOADING_HALF_HEIGHT);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(cx + LOADING_HALF_WIDTH, cy - LOADING_HALF_HEIGHT);
  glTexCoord2f(1.0f, LOADING_TOP);
  glVertex2i(cx + LOADING_HALF_WIDTH, cy + LOADING_HALF_HEIGHT);
  glTexCoord2f(0.0f, LOADING_TOP);
  glVertex2i(cx - LOADING_HALF_WIDTH, cy + LOADING_HALF_HEIGHT);
  glEnd();

  setProjection(false);
  present();
  glPopAttrib();
  glPopMatrix();
}

void cRenderer::addMessage(const char* format, ...) {
  // A full list drops the line anyway: spare the formatting.
  if (m_messages.size() >= MAX_MESSAGES) return;
  char buffer[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The std::string picks the other overload; passing buffer itself would call this one again with
  // the text as its format.
  addMessage(std::string(buffer));
}

void cRenderer::addMessage(const std::string& message) {
  if (m_messages.size() < MAX_MESSAGES) m_messages.push_back(message);
}

int64_t cRenderer::textWidth(unsigned char fontSet, float scale, const char* text) const {
  return cFont::textWidth(fontSet, scale, text);
}

char* cRenderer::textBuffer() {
  // Made once: the overlay prints several texts a frame.
  if (m_textBuffer.size() < cFont::TEXT_LIMIT) m_textBuffer.resize(cFont::TEXT_LIMIT);
  return m_textBuffer.data();
}

void cRenderer::printText(int x, int y, float scale, unsigned char fontSet, const char* format, ...) {
  if (!hasWindow()) return;
  char* text = textBuffer();
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, cFont::TEXT_LIMIT, format, args);
  va_end(args);
  drawText(x, y, scale, fontSet, text);
}

void cRenderer::printWrapped(int x, int y, float scale, unsigned char fontSet, int maxWidth, const char* format, ...) {
  if (!hasWindow()) return;
  char* text = textBuffer();
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, cFont::TEXT_LIMIT, format, args);
  va_end(args);
  for (const std::string& line : cFont::wrapLines(fontSet, scale, maxWidth, text)) {
    drawText(x, y, scale, fontSet, line.c_str());
    // y grows upwards in the overlay projection, so the next line lies lower.
    y -= cFont::LINE_STEP;
  }
}

bool cRenderer::buildFont() {
  m_fontTexture = loadTexture(FONT_PICTURE);
  if (m_fontTexture < 0) return false;
  const GLuint base = glGenLists(FONT_LISTS);
  if (base == 0) return false;
  for (int i = 0; i < FONT_LISTS; ++i) {
    // Cells are numbered by row from v = 1 down: cell GRID + 1 is in column 1 of row 1, so u0 is
    // 1/GRID and v1 is 1 - 1/GRID.
    const float u0 = static_cast<float>(i % cFont::GRID) / cFont::GRID;
    const float v1 = 1.0f - static_cast<float>(i / cFont::GRID) / cFont::GRID;
    const float span = cFont::CELL_SPAN;
    const int size = cFont::CELL_SIZE;
    glNewList(base + i, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(u0 + span, v1 - span);
    glVertex2i(size, 0);
    glTexCoord2f(u0 + span, v1);
    glVertex2i(size, size);
    glTexCoord2f(u0, v1);
    glVertex2i(0, size);
    glTexCoord2f(u0, v1 - span);
    glVertex2i(0, 0);
    glEnd();
    // Each list ends by moving the origin on by its cell's advance, which lets one glCallLists
    // call set a whole string.
    glTranslatef(static_cast<float>(cFont::cellAdvance(i)), 0.0f, 0.0f);
    glEndList();
  }
  m_fontListBase = static_cast<int32_t>(base);
  return true;
}

void cRenderer::drawText(int x, int y, float scale, unsigned char fontSet, const char* text) {
  glPushAttrib(GL_ENABLE_BIT);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  if (m_fontListBase < 0 && !buildFont()) {
    glPopMatrix();
    glPopAttrib();
    return;
  }
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
  // Scaling after the move leaves x and y unscaled and enlarges both cells and advances.
  glScalef(scale, scale, 1.0f);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_fontTexture));
  // Characters without a cell of their font (control codes, codes past the last cell) are
  // left out, so no display list outside the font is ever called.
  const int set = fontSet ? 1 : 0;
  std::string cells;
  for (const char* p = text; *p; ++p) {
    if (cFont::cellOf(static_cast<unsigned char>(*p), set) >= 0) cells += *p;
  }
  // Lists begin at the space, code 32, with 128 to a set: 'A' (65) calls base + 33 in set 0 and
  // base + 161 in set 1.
  glListBase(static_cast<GLuint>(m_fontListBase + 128 * set - 32));
  glCallLists(static_cast<GLsizei>(cells.size()), GL_UNSIGNED_BYTE, cells.data());
  glPopMatrix();
  glPopAttrib();
}

// Expects the pixel projection and changes enables and the current colour without restoring them;
// drawSessionOverlay saves the enables around it. A null colour or an alpha of 0 draws nothing.
void drawFadeQuad(const float rgba[4]) {
  if (!rgba || rgba[3] <= 0.0f) return;
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glColor4fv(rgba);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(FADE_WIDTH, 0);
  glVertex2i(FADE_WIDTH, FADE_HEIGHT);
  glVertex2i(0, FADE_HEIGHT);
  glEnd();
}

// Pairs (x0, y0) with (u0, v0) and (x1, y1) with (u1, v1), so swapping v0 and v1 flips the
// picture. The caller binds the texture and sets the blending and projection.
void drawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0, float u1, float v1) {
  glBegin(GL_QUADS);
  glTexCoord2f(u0, v0);
  glVertex2i(x0, y0);
  glTexCoord2f(u1, v0);
  glVertex2i(x1, y0);
  glTexCoord2f(u1, v1);
  glVertex2i(x1, y1);
  glTexCoord2f(u0, v1);
  glVertex2i(x0, y1);
  glEnd();
}
