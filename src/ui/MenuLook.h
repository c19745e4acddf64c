#ifndef MORROWGLEAM_UI_MENULOOK_H
#define MORROWGLEAM_UI_MENULOOK_H

// What the menu's own files share: its keys, its pictures, the panel's measures, its colours and
// the texts it draws.

#include <GL/gl.h>

#include <cstdint>

#include "ui/Menu.h"

namespace menulook {

// The panel's whole area, in the current colour.
inline void drawPanelQuad() {
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(cMenu::PANEL_WIDTH, 0);
  glVertex2i(cMenu::PANEL_WIDTH, cMenu::PANEL_HEIGHT);
  glVertex2i(0, cMenu::PANEL_HEIGHT);
  glEnd();
}

inline const char* const SPRITE_NAMES[cMenu::BUTTON_COUNT] = {"RETURN", "NEWGAME", "LOADGAME", "SETTINGS", "CREDITS",
                                                        "QUIT",   "AUDIO",   "VIDEO",    "INPUT",    "DEFAULT",
                                                        "OK",     "CANCEL",  "LOAD",     "SAVE"};
inline const char* const MENU_PICTURE = "img\\menu.tga";
inline const char* const POINTER_PICTURE = "IMG/pointer.tga";

inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESCAPE = 27;
inline constexpr int KEY_UP = 273;
inline constexpr int KEY_DOWN = 274;
inline constexpr int KEY_RIGHT = 275;
inline constexpr int KEY_LEFT = 276;
inline constexpr int MOUSE_LEFT = 1;
inline constexpr int MOUSE_RIGHT = 3;
inline constexpr int WHEEL_UP = 4;
inline constexpr int WHEEL_DOWN = 5;
inline constexpr int32_t SCROLL_STEP = 8;
inline constexpr int32_t PANEL_HALF_WIDTH = 337;
inline constexpr int32_t PANEL_HALF_HEIGHT = 260;
// The pointer is measured four pixels lower than the panel is drawn; buttons are hit there.
inline constexpr int32_t POINTER_HALF_HEIGHT = 264;
inline constexpr int32_t HIGHLIGHT_TOP = 16;
inline constexpr int32_t SCROLL_BAR_LEFT = 633;
inline constexpr int32_t SCROLL_BAR_RIGHT = 654;

inline constexpr uint8_t BLACK[4] = {0, 0, 0, 255};
inline constexpr uint8_t PROMPT_COLOUR[4] = {0, 0, 0, 192};
inline constexpr uint8_t SELECTED_COLOUR[4] = {64, 64, 192, 255};
inline constexpr uint8_t MESSAGE_COLOUR[4] = {150, 20, 20, 255};
// The plain menu's colours: light text on a dark panel.
inline constexpr uint8_t PLAIN_TEXT[4] = {220, 220, 215, 255};
inline constexpr uint8_t PLAIN_SELECTED[4] = {255, 210, 110, 255};
inline constexpr uint8_t PLAIN_PROMPT[4] = {200, 200, 200, 230};
inline constexpr uint8_t PLAIN_MESSAGE[4] = {255, 140, 120, 255};
// The labels of the plain menu's buttons.
inline const char* const BUTTON_LABELS[cMenu::BUTTON_COUNT] = {"Return", "New Game", "Load Game", "Settings", "Credits",
                                                         "Quit",   "Audio",    "Video",     "Input",    "Defaults",
                                                         "OK",     "Cancel",   "Load",      "Save"};
inline constexpr int32_t PLAIN_BUTTON_HALF_HEIGHT = 12;
// The rows of a list: first baseline, spacing, and the band of the content area they show in
// (under the prompt).
inline constexpr int32_t LIST_TOP = 170;
inline constexpr int32_t LIST_STEP = 18;
inline constexpr int32_t LIST_HALF_HEIGHT = 8;
inline constexpr int32_t LIST_SHOWN_LOW = 24;
inline constexpr int32_t LIST_SHOWN_HIGH = 192;
inline constexpr int32_t CONTENT_LOW = 20;
inline constexpr int32_t CONTENT_HIGH = 290;

// The makers of the game, shown on the credits page.
inline const char* const CREDIT_LINES[5] = {"Morrowgleam: a tale of the moonlit valley",
                                     "Engine, levels and story: the Morrowgleam team",
                                     "Pictures, models, sounds and music: our own generators",
                                     "Built with SDL, OpenGL, OpenAL, Ogg Vorbis and FreeType",
                                     "Thank you for playing"};

}  // namespace menulook

#endif
