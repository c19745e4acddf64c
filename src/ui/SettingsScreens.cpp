// The menu's three settings screens: input, video and audio. Each edits the console's working
// copy of the settings; OK makes it live, CANCEL drops it.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/Renderer.h"
#include "ui/Console.h"
#include "ui/Menu.h"
#include "ui/Settings.h"

namespace {

// Runs three menu pages on one pattern: opening a page copies the live settings into the working
// record and refills m_items, and the draw and activate functions then use m_selected as an index
// into that list. The order of the addItem calls therefore has to agree with the row constants.
// Changes stay in the working record and, for the video page, in m_workingQuality until OK.
// Rebinding a key spans two activations, with m_captureMode carrying the state between them.
constexpr int KEY_ENTER = 13;
constexpr int KEY_RIGHT = 275;
constexpr int MOUSE_LEFT = 1;
// A command has its third-person key at bindings[c] and its first-person key at bindings[c + 16]:
// row 3 uses entries 3 and 19.
constexpr int COMMAND_ROWS = 16;
constexpr int ROW_CAMERA_THIRD = 16;
constexpr int ROW_CAMERA_FIRST = 17;
constexpr int ROW_WALK = 18;
constexpr int ROW_RELATIVE = 19;
constexpr int ROW_SENSITIVITY = 20;
constexpr int ITEM_INPUT_OK = 21;
constexpr int ITEM_INPUT_CANCEL = 22;
constexpr int VIDEO_ROWS = 8;
constexpr int ITEM_VIDEO_OK = 8;
constexpr int ITEM_VIDEO_CANCEL = 9;
// The video screen's rows sit this much lower than the settings record's layout alone would put
// them, to leave room for the three quality rows under the header.
constexpr int VIDEO_DROP = 8;
constexpr int ITEM_AUDIO_OK = 2;
constexpr int ITEM_AUDIO_CANCEL = 3;
constexpr float SENSITIVITY_STEP = 0.0004f;
constexpr float SENSITIVITY_MIN = 0.0001f;
constexpr float SENSITIVITY_MAX = 0.01f;
constexpr uint32_t CAPTURE_RELEASE_WAIT_MS = 10000;

const char* const CAMERA_MODE_NAMES[4] = {"mouse", "inverted mouse", "arrowkeys", "inverted arrowkeys"};
const uint8_t BLACK[4] = {0, 0, 0, 255};
const uint8_t HIGHLIGHT[4] = {64, 64, 192, 255};

int32_t clampByte(int32_t value) { return std::min(255, std::max(0, value)); }

const char* const UNNAMED_KEY = "???";

}  // namespace

// ---- Input ----

// The console's tables mark a code without a name with a question mark; this screen shows such a
// key as three, like a key it is waiting for.
const char* cMenu::inputScreenKeyName(const cKeyNames& names, int code) {
  // A null name, an all-space one and a lone question mark all become UNNAMED_KEY. Trimming serves
  // this test alone; a real name is returned with its padding.
  const char* name = names.key(code);
  if (!name) return UNNAMED_KEY;
  // The tables pad their names with spaces.
  size_t length = std::strlen(name);
  while (length > 0 && name[length - 1] == ' ') --length;
  if (length == 0 || (length == 1 && name[0] == '?')) return UNNAMED_KEY;
  return name;
}

// False only when m_confirmByEnter is set and the left button is up. The slider rows ask this
// first and stay put on false.
bool cMenu::sliderStep() const { return !m_confirmByEnter || isDown(MOUSE_LEFT); }

// List index equals row number: 0 to 15 are the commands, 16 to 20 the rows from rowYs, 21 and 22
// OK and CANCEL. Any capture still open is ended, since a nonzero m_captureMode would make the
// next activation of a command row store a key.
void cMenu::openInputScreen() {
  m_console->workingSettings() = m_console->settings();
  m_captureMode = 0;
  m_console->setKeyCapture(false);
  m_column = 1;
  m_selected = 0;
  m_page = PAGE_INPUT;
  m_contentHeight = 500;
  m_scroll = 230;
  m_listShown = false;
  m_items.clear();
  for (int c = 0; c < COMMAND_ROWS; ++c) addItem(NO_SPRITE, SCREEN_CENTRE_X, 464 - 16 * c, 8, 280);
  const int32_t rowYs[5] = {188, 172, 156, 140, 116};
  for (int32_t y : rowYs) addItem(NO_SPRITE, SCREEN_CENTRE_X, y, 8, 280);
  addItem(SPRITE_OK, SCREEN_CENTRE_X, 70);
  addItem(SPRITE_CANCEL, SCREEN_CENTRE_X, 40);
}

void cMenu::drawInputScreen() {
  // Scrolls just far enough to keep the selected item between 24 and 250 above m_scroll. From the
  // opening scroll of 230, row 15 has its lower edge at 216, under 254, so the scroll becomes 216
  // - 24 = 192. This and the column choice run even when drawing() is false.
  if (m_selected >= 0 && m_selected < itemCount()) {
    const sItem& chosen = m_items[static_cast<size_t>(m_selected)];
    if (chosen.y + chosen.halfHeight > m_scroll + 250) m_scroll = std::max(0, chosen.y + chosen.halfHeight - 250);
    if (chosen.y - chosen.halfHeight < m_scroll + 24) m_scroll = chosen.y - chosen.halfHeight - 24;
  }
  const bool commandRow = m_selected >= 0 && m_selected < COMMAND_ROWS;
  // The pointer picks the column only when the mouse has moved, so a column chosen by key survives
  // a resting mouse. Column 1 stands for both bindings, 2 for third person, 3 for first person.
  if ((m_console->mouseDeltaX() != 0 || m_console->mouseDeltaY() != 0) && commandRow)
    m_column = m_pointerLocal[0] < 200 ? 1 : (m_pointerLocal[0] < 400 ? 2 : 3);
  if (!drawing()) return;

  const cSettings& s = m_console->workingSettings();
  const cKeyNames& names = m_console->keyNames();
  drawText(40, 480 - m_scroll, 1.2f, BLACK, "Command");
  drawText(240, 480 - m_scroll, 1.2f, BLACK, "3rd person");
  drawText(440, 480 - m_scroll, 1.2f, BLACK, "1st person");
  for (int c = 0; c < COMMAND_ROWS; ++c) {
    const int y = 456 - 16 * c - m_scroll;
    const bool isSelected = c == m_selected;
    drawText(50, y, 0.8f, isSelected ? HIGHLIGHT : BLACK, names.command(c));
    const bool thirdWaiting = isSelected && (m_captureMode == 1 || m_captureMode == 2);
    // Capture modes reuse the column numbers, so the odd ones, 1 and 3, include the first-person
    // cell.
    const bool firstWaiting = isSelected && (m_captureMode % 2 == 1);
    const bool thirdLit = isSelected && (m_column == 1 || m_column == 2);
    const bool firstLit = isSelected && (m_column == 1 || m_column == 3);
    drawText(250, y, 0.8f, thirdLit ? HIGHLIGHT : BLACK,
             thirdWaiting ? UNNAMED_KEY : inputScreenKeyName(names, s.bindings[c]));
    const char* first = (c == 10 || c == 11) ? "-"
                        : (firstWaiting ? UNNAMED_KEY : inputScreenKeyName(names, s.bindings[c + 16]));
    drawText(450, y, 0.8f, firstLit ? HIGHLIGHT : BLACK, first);
  }
  char line[128];
  snprintf(line, sizeof line, "Third-person camera controlled by %s", CAMERA_MODE_NAMES[s.cameraMode[0] % 4]);
  drawRow(50, 180, ROW_CAMERA_THIRD, line);
  snprintf(line, sizeof line, "First-person camera controlled by %s", CAMERA_MODE_NAMES[s.cameraMode[1] % 4]);
  drawRow(50, 164, ROW_CAMERA_FIRST, line);
  drawRow(50, 148, ROW_WALK, s.walkDefault ? "Walking is default" : "Running is default");
  drawRow(50, 132, ROW_RELATIVE,
          s.relativeToCamera ? "Third-person movement is relative to camera"
                             : "Third-person movement is relative to self");
  // The range 0.0001 to 0.01 reads as 1.00 to 100.00, and the knob runs from 234 to 630.
  snprintf(line, sizeof line, "Camera sensitivity: %2.2f", static_cast<double>(s.sensitivity * 10000.0f));
  drawRow(50, 108, ROW_SENSITIVITY, line);
  drawSlider(230, 114, 630, 118, 230 + static_cast<int>(s.sensitivity * 40000.0f), 116);
}

void cMenu::activateInputScreen() {
  cSettings& s = m_console->workingSettings();
  if (m_selected >= 0 && m_selected < COMMAND_ROWS) {
    const int c = m_selected;
    if (m_captureMode != 0) {
      // Mode 1 passes both tests and writes both bindings, mode 2 only the first, mode 3 only the
      // second. Other commands are not checked for the same key, so two may share one.
      if (m_captureMode < 3) s.bindings[c] = m_capturedKey;
      if (m_captureMode % 2 == 1) s.bindings[c + 16] = m_capturedKey;
      m_captureMode = 0;
      m_console->setKeyCapture(false);
      return;
    }
    // Stepping back goes 1, 3, 2, 1, as (1 + 1) % 3 + 1 is 3; the right arrow goes 1, 2, 3, 1. Any
    // other confirmation starts a capture.
    if (!m_confirmDirection) {
      m_column = (m_column + 1) % 3 + 1;
    } else if (isDown(KEY_RIGHT)) {
      m_column = m_column % 3 + 1;
    } else {
      m_captureMode = m_column;
      waitForConfirmRelease();
      m_captureWaitsForConfirmUp = true;
      m_console->setKeyCapture(true);
    }
    return;
  }
  switch (m_selected) {
    case ROW_CAMERA_THIRD:
    case ROW_CAMERA_FIRST: {
      uint8_t& mode = s.cameraMode[m_selected - ROW_CAMERA_THIRD];
      mode = static_cast<uint8_t>((mode + 1) % 4);
      break;
    }
    case ROW_WALK:
      s.walkDefault = s.walkDefault ? 0 : 1;
      break;
    case ROW_RELATIVE:
      s.relativeToCamera = s.relativeToCamera ? 0 : 1;
      break;
    case ROW_SENSITIVITY:
      if (!sliderStep()) break;
      // Inverse of the knob position in drawInputScreen: x 430 gives 200 / 40000 = 0.005, shown as
      // 50.00. The clamp below covers both branches, so a click left of the slider ends at the
      // minimum.
      if (isDown(MOUSE_LEFT))
        s.sensitivity = static_cast<float>(m_pointerLocal[0] - 230) / 40000.0f;
      else
        s.sensitivity += m_confirmDirection ? SENSITIVITY_STEP : -SENSITIVITY_STEP;
      s.sensitivity = std::min(SENSITIVITY_MAX, std::max(SENSITIVITY_MIN, s.sensitivity));
      break;
    case ITEM_INPUT_OK:
      m_console->settings() = s;
      openSettingsPage();
      break;
    case ITEM_INPUT_CANCEL:
      openSettingsPage();
      break;
    default:
      break;
  }
}

// The key that started a capture must not be captured itself: wait until Enter and the left
// button are up, taking SDL's word for the button as soon as it says none is pressed.
void cMenu::waitForConfirmRelease() {
  if (!drawing()) return;
  const uint32_t start = SDL_GetTicks();
  uint8_t* keyState = m_console->keyState();
  // The console keeps a short press down for the frame it was seen in; only SDL's own state
  // says whether the key is still held, so a quick tap does not stall the game here.
  const uint8_t* held = SDL_GetKeyState(nullptr);
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps, and the limit
  // ends the loop even if a release is never reported.
  while (SDL_GetTicks() - start < CAPTURE_RELEASE_WAIT_MS) {
    // SDL updates its key and button state while pumping events; without this call the loop would
    // keep seeing the old state.
    SDL_PumpEvents();
    if (SDL_GetMouseState(nullptr, nullptr) == 0) keyState[MOUSE_LEFT] = 0;
    if (held && !held[KEY_ENTER]) keyState[KEY_ENTER] = 0;
    if (!keyState[KEY_ENTER] && !keyState[MOUSE_LEFT]) break;
    SDL_Delay(5);
  }
}

// ---- Video ----

void cMenu::openVideoScreen() {
  m_console->workingSettings() = m_console->settings();
  m_selected = 0;
  m_page = PAGE_VIDEO;
  m_contentHeight = CONTENT_HEIGHT;
  m_scroll = 0;
  m_listShown = false;
  m_items.clear();
  // Rows 0 to 7 come first, then OK and CANCEL as 8 and 9. The quality rows are added last and get
  // 10 to 12, though their centres, 274, 258 and 242, lie above the first row at 226.
  for (int k = 0; k < VIDEO_ROWS; ++k) addItem(NO_SPRITE, SCREEN_CENTRE_X, 234 - VIDEO_DROP - 18 * k, 8, 335);
  addItem(SPRITE_OK, SCREEN_CENTRE_X, 70);
  addItem(SPRITE_CANCEL, SCREEN_CENTRE_X, 40);
  // The graphics quality sits above the first row, so going down from CANCEL reaches it and
  // going up from the first row comes back to it.
  m_workingQuality = m_hooks.quality ? m_hooks.quality() : cQuality();
  // Three rows fit between the first row and the header at 16 apart.
  for (int k = 0; k < 3; ++k) addItem(NO_SPRITE, SCREEN_CENTRE_X, 282 - VIDEO_DROP - 16 * k, 8, 335);
}

void cMenu::drawVideoScreen() {
  if (!drawing()) return;
  const cSettings& s = m_console->workingSettings();
  char line[64];
  std::snprintf(line, sizeof line, "Texture filtering: %s", cQuality::filterName(m_workingQuality.filter));
  drawRow(50, 274 - VIDEO_DROP, ITEM_VIDEO_FILTER, line);
  std::snprintf(line, sizeof line, "Draw distance: %s", cQuality::distanceName(m_workingQuality.distance));
  drawRow(50, 258 - VIDEO_DROP, ITEM_VIDEO_DISTANCE, line);
  std::snprintf(line, sizeof line, "Resolution scale: %s", cQuality::scaleName(m_workingQuality.scale));
  drawRow(50, 242 - VIDEO_DROP, ITEM_VIDEO_SCALE, line);
  drawRow(50, 226 - VIDEO_DROP, 0, (s.options & cSettings::OPTION_STAT_FADE) ? "Stat fading is enabled" : "Stat fading is disabled");
  drawRow(50, 208 - VIDEO_DROP, 1,
          (s.options & cSettings::OPTION_SHADOWS) ? "Raytraced shadows are enabled" : "Raytraced shadows disabled");
  drawRow(50, 190 - VIDEO_DROP, 2, (s.options & cSettings::OPTION_CROSSHAIR) ? "Crosshair is enabled" : "Crosshair is disabled");
  const char* labels[5] = {"Crosshair type:", "Crosshair R:", "Crosshair G:", "Crosshair B:", "Crosshair A:"};
  for (int k = 0; k < 5; ++k) drawRow(50, 172 - VIDEO_DROP - 18 * k, 3 + k, labels[k]);
  for (int k = 0; k < 5; ++k) {
    // The type, 0 to 3, lands on 170, 330, 490 or 650; a colour byte spreads over the same slider,
    // 255 reaching 170 + 478 = 648.
    const int knob = k == 0 ? 170 + s.crosshairStyle[0] * 480 / 3
                            : 170 + static_cast<int>(static_cast<float>(s.crosshairStyle[k]) * 1.875f);
    drawSlider(170, 174 - VIDEO_DROP - 18 * k, 650, 178 - VIDEO_DROP - 18 * k, knob, 176 - VIDEO_DROP - 18 * k);
  }
  // A square running from black at the lower left to white at the upper right, which shows the
  // crosshair against dark and light. Texturing goes off so that a bound texture cannot tint it.
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glColor3ub(0, 0, 0);
  glVertex2i(550, 198 - VIDEO_DROP);
  glColor3ub(128, 128, 128);
  glVertex2i(598, 198 - VIDEO_DROP);
  glColor3ub(255, 255, 255);
  glVertex2i(598, 246 - VIDEO_DROP);
  glColor3ub(128, 128, 128);
  glVertex2i(550, 246 - VIDEO_DROP);
  glEnd();
  if (m_hooks.drawCrosshairPreview) m_hooks.drawCrosshairPreview(550, 198 - VIDEO_DROP, s.crosshairStyle);
}

void cMenu::activateVideoScreen() {
  cSettings& s = m_console->workingSettings();
  const uint8_t toggles[3] = {cSettings::OPTION_STAT_FADE, cSettings::OPTION_SHADOWS, cSettings::OPTION_CROSSHAIR};
  if (m_selected >= 0 && m_selected < 3) {
    s.options = static_cast<uint8_t>(s.options ^ toggles[m_selected]);
    return;
  }
  if (m_selected >= 3 && m_selected < VIDEO_ROWS) {
    if (!sliderStep()) return;
    const int k = m_selected - 3;
    // The type is widened to the byte range to share the colours' arithmetic: 2 becomes 170, and
    // dividing by 85 at the end gives 2 again.
    int32_t value = k == 0 ? s.crosshairStyle[0] * 85 : s.crosshairStyle[k];
    if (isDown(MOUSE_LEFT)) {
      value = (m_pointerLocal[0] - 170) * 256 / 480;
    } else {
      const int32_t step = k == 0 ? 117 : 32;
      value += m_confirmDirection ? step : -step;
    }
    // The slider's right end, x 650, works out at 256, which would wrap to 0 in a uint8_t; the
    // clamp makes it 255.
    value = clampByte(value);
    s.crosshairStyle[k] = static_cast<uint8_t>(k == 0 ? value / 85 : value);
    return;
  }
  if (m_selected >= ITEM_VIDEO_FILTER && m_selected <= ITEM_VIDEO_SCALE) {
    int32_t* const values[3] = {&m_workingQuality.filter, &m_workingQuality.distance, &m_workingQuality.scale};
    const int32_t counts[3] = {cQuality::FILTER_COUNT, cQuality::DISTANCE_COUNT, cQuality::SCALE_COUNT};
    int32_t& value = *values[m_selected - ITEM_VIDEO_FILTER];
    const int32_t count = counts[m_selected - ITEM_VIDEO_FILTER];
    // Going back adds count - 1 so that the remainder never meets a negative number: with three
    // choices, 0 goes to (0 + 2) % 3 = 2.
    value = (value + (m_confirmDirection ? 1 : count - 1)) % count;
    return;
  }
  if (m_selected == ITEM_VIDEO_OK) {
    // The quality is not part of the settings record, so it is handed over through its own hook.
    // CANCEL skips these calls, and opening the page again replaces m_workingQuality.
    m_console->settings() = s;
    m_console->applyDisplaySettings();
    if (m_hooks.applyQuality) m_hooks.applyQuality(m_workingQuality);
    openSettingsPage();
  } else if (m_selected == ITEM_VIDEO_CANCEL) {
    openSettingsPage();
  }
}

// ---- Audio ----

void cMenu::openAudioScreen() {
  m_console->workingSettings() = m_console->settings();
  m_selected = 0;
  m_page = PAGE_AUDIO;
  m_contentHeight = CONTENT_HEIGHT;
  m_scroll = 0;
  m_listShown = false;
  m_items.clear();
  addItem(NO_SPRITE, SCREEN_CENTRE_X, 234, 8, 335);
  addItem(NO_SPRITE, SCREEN_CENTRE_X, 216, 8, 335);
  addItem(SPRITE_OK, SCREEN_CENTRE_X, 150);
  addItem(SPRITE_CANCEL, SCREEN_CENTRE_X, 120);
}

void cMenu::drawAudioScreen() {
  if (!drawing()) return;
  const cSettings& s = m_console->workingSettings();
  drawRow(50, 226, 0, "Sound effects volume:");
  drawRow(50, 208, 1, "Music volume:");
  const float volumes[2] = {s.effectsVolume, s.musicVolume};
  for (int k = 0; k < 2; ++k)
    drawSlider(210, 228 - 18 * k, 650, 232 - 18 * k, 210 + static_cast<int>(440.0f * volumes[k]), 230 - 18 * k);
}

void cMenu::activateAudioScreen() {
  cSettings& s = m_console->workingSettings();
  if (m_selected == 0 || m_selected == 1) {
    if (!sliderStep()) return;
    // The volume is edited on a byte scale and stored as a fraction of 255. A click at x 430 gives
    // 220 * 256 / 440 = 128, about 0.50; a step down from 1.0 gives 223, about 0.87. The far right
    // gives 256, which the clamp turns into exactly 1.0.
    float& volume = m_selected == 0 ? s.effectsVolume : s.musicVolume;
    int32_t value = static_cast<int32_t>(volume * 255.0f);
    if (isDown(MOUSE_LEFT))
      value = (m_pointerLocal[0] - 210) * 256 / 440;
    else
      value += m_confirmDirection ? 32 : -32;
    volume = static_cast<float>(clampByte(value)) / 255.0f;
    return;
  }
  if (m_selected == ITEM_AUDIO_OK) {
    // The hooks get the new volumes only on OK, not while a slider is being moved.
    m_console->settings() = s;
    if (m_hooks.setSoundVolume) m_hooks.setSoundVolume(s.effectsVolume);
    if (m_hooks.setMusicVolume) m_hooks.setMusicVolume(s.musicVolume);
    openSettingsPage();
  } else if (m_selected == ITEM_AUDIO_CANCEL) {
    openSettingsPage();
  }
}
