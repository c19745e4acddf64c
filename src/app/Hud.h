#ifndef MORROWGLEAM_APP_HUD_H
#define MORROWGLEAM_APP_HUD_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cAnimInstance;

// The heads-up display of the running session: crosshair, stats panel with the health bar,
// and the column of information messages. It also keeps the player's hit points, because
// hurting or healing the player is what makes the stats panel show.
class cHud {
 public:
  static constexpr int TEXTURE_NOT_LOADED = -1;
  static constexpr int TEXTURE_FAILED = -2;
  static constexpr int CROSSHAIR_SIZE = 48;
  static constexpr int PANEL_WIDTH = 128;
  static constexpr int PANEL_HEIGHT = 96;
  static constexpr int BAR_LEFT = 9;
  static constexpr int BAR_SPAN = 93;
  static constexpr int BAR_BOTTOM = 15;
  static constexpr int BAR_TOP = 23;
  static constexpr int PANEL_ALPHA = 150;
  static constexpr int PANEL_FADE_FRAMES = 30;
  static constexpr int MESSAGE_FADE_FRAMES = 32;
  static constexpr int MESSAGE_TOP_MARGIN = 36;
  static constexpr int MESSAGE_LINE = 16;

  // What the display needs from the rest of the session. An empty hook means the piece is not
  // there: no cinematic, third-person view, no inventory icon, no player model.
  struct sHooks {
    // The item catalogue must be loaded before the item icons can be drawn.
    std::function<void()> ensureItemCatalogue;
    // True while a cinematic frame runs (the session's cinematic frame counter is above 0).
    std::function<bool()> cinematicRunning;
    // True while the camera looks out of the player's eyes.
    std::function<bool()> firstPersonView;
    // Draws the icon of the inventory's current item at (x, y), if the inventory holds any.
    std::function<void(int x, int y)> drawItemIcon;
    // The player's animated model; null while there is no player.
    std::function<cAnimInstance*()> playerModel;
  };

  struct sMessage {
    std::string text;
    int framesLeft = 0;
  };

  // Where one message of the column is printed this frame and how strongly.
  struct sMessageDraw {
    const sMessage* message = nullptr;
    int y = 0;
    int shadowAlpha = 0;
    int textAlpha = 0;
  };

  cHud();

  sHooks& hooks() { return m_hooks; }

  // After every window (re)open: a mode change deletes all textures.
  void reloadTextures();
  void showStats();
  void addMessage(const std::string& text, int frames);
  // Negative amounts heal. Nothing happens once the player is dead.
  void damagePlayer(int amount);
  // Full health again, with maxHp read afresh from the character topic (every level start).
  void restoreHealth();

  // Crosshair, stats panel and messages, in the 2D projection of the overlay pass.
  void draw();
  // The crosshair alone, 48 x 48 units with its lower-left corner at (x, y).
  void drawCrosshairPreview(int x, int y, const uint8_t style[5]);
  // A full-window quad in the colour; nothing while its alpha is 0.
  static void drawFade(const float rgba[4]);
  // Black bars over the top and bottom eighth of the window, slid in by share (0 to 1).
  static void drawLetterbox(float share);

  void setShowCrosshair(bool show) { m_showCrosshair = show; }
  void setAutoHideStats(bool autoHide) { m_autoHideStats = autoHide; }
  void setCrosshairStyle(const uint8_t style[5]);

  int hp() const { return m_hp; }
  int maxHp() const { return m_maxHp; }
  void setHp(int hp) { m_hp = hp; }
  int statsTimer() const { return m_statsTimer; }
  bool showCrosshair() const { return m_showCrosshair; }
  bool autoHideStats() const { return m_autoHideStats; }
  const uint8_t* crosshairStyle() const { return m_crosshairStyle; }
  const std::vector<sMessage>& messages() const { return m_messages; }
  int interfaceTexture() const { return m_interfaceTexture; }
  int crosshairTexture() const { return m_crosshairTexture; }

  // Right end of the health bar, in panel units: 9 for no health, 102 for full health.
  static int healthBarRight(int hp, int maxHp);
  // Lower-left texture coordinate of the crosshair picture's quarter for a style's type byte.
  static void crosshairQuarter(uint8_t type, float* u0, float* v0);

  // One frame of the stats panel's clock; returns the panel's alpha for this frame.
  int advanceStatsPanel();
  // Where each message goes this frame, the column starting at y = top.
  std::vector<sMessageDraw> layoutMessages(int top) const;
  // One frame older; messages that ran out are dropped.
  void ageMessages();

 private:
  bool cinematicRunning() const { return m_hooks.cinematicRunning && m_hooks.cinematicRunning(); }
  void drawCrosshair();
  void drawStatsPanel();
  void drawMessages();
  void playHurtAnimation(bool dead);

  sHooks m_hooks;
  int m_interfaceTexture = TEXTURE_NOT_LOADED;
  int m_crosshairTexture = TEXTURE_NOT_LOADED;
  uint8_t m_crosshairStyle[5] = {0, 255, 255, 255, 255};
  bool m_showCrosshair = true;
  bool m_autoHideStats = true;
  int m_statsTimer = 0;
  std::vector<sMessage> m_messages;
  int m_maxHp = 0;
  int m_hp = 0;
};

#endif
