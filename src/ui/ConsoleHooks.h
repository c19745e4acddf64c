#ifndef MORROWGLEAM_UI_CONSOLEHOOKS_H
#define MORROWGLEAM_UI_CONSOLEHOOKS_H

#include <cstdint>
#include <functional>
#include <string>

// Where the console reaches into the game, the world and the audio. Those subsystems sit above
// or beside the console, so each connects its own entry at start-up; an unconnected hook
// means the subsystem is not there (the console then goes on without it).
struct cConsoleHooks {
  std::function<void(float gain)> setSoundVolume;
  std::function<void(float gain)> setMusicVolume;
  // The heads-up display's crosshair and stat fading, and the crosshair's type and colour.
  std::function<void(bool show)> setShowCrosshair;
  std::function<void(bool autoHide)> setAutoHideStats;
  std::function<void(const uint8_t style[5])> setCrosshairStyle;
  std::function<void()> refreshStats;
  // The object manager's ray-traced shadows.
  std::function<void(bool on)> setShadows;
  // The inventory window: the entry under a click (window coordinates as SDL gives them).
  std::function<void(int x, int y)> selectInventoryAt;
  // The menu's main page, rebuilt when the menu opens.
  std::function<void()> resetMenu;
  // The game camera lets go of what it follows and flies free from where it looks now. 0, or
  // -1 when there is no camera of a running game to detach.
  std::function<int32_t()> detachCamera;
  // Loads the saved game of a player and plays it. 0, or -1 with the reason in *message.
  std::function<int32_t(const std::string& playerName, std::string* message)> loadSavedGame;
};

#endif
