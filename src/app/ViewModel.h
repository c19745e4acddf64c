#ifndef MORROWGLEAM_APP_VIEWMODEL_H
#define MORROWGLEAM_APP_VIEWMODEL_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class cModel;
class cItemDef;

// The weapon in the hero's hand as the first-person view shows it: low in the right of the
// picture, pointing into the scene, kicking up with a muzzle flash when a gun fires, sweeping
// across when a blade or club strikes and pushing forwards when something is thrown. It is
// drawn in front of everything else, so walls the hero stands against never cut into it.
class cViewModel {
 public:
  enum eMotion { MOTION_NONE, MOTION_RECOIL, MOTION_SWING, MOTION_THROW };

  cViewModel();
  ~cViewModel();

  // What is shown (null shows nothing) and how it moves when used: the item's weapon type.
  void setItem(cModel* model, int32_t weaponType);
  cModel* item() const { return m_model; }
  // Starts the motion of one use; a gun also flashes.
  void use();
  void step(uint32_t elapsedMs);
  // Draws into the current projection with its own eye-space placement.
  void draw(unsigned rampTexture) const;

  eMotion motion() const { return m_motion; }
  // Progress of the current motion, 0 to 1; 1 when at rest.
  float progress() const;
  // The flash lasts FLASH_MS, and two frames at the least, so that a slow frame still shows it.
  bool flashing() const { return m_motion == MOTION_RECOIL && (m_time < FLASH_MS || m_motionFrames < 2); }
  // Where the item sits in eye space (x right, y up, z backwards) and how it is turned, in
  // the current state of its motion.
  void placement(float& x, float& y, float& z, float& pitch, float& yaw, float& roll) const;

  // The game's frame: puts each character's weapon in its hand (see HeldItems.h), shows the
  // hero's item while the camera looks through his eyes, starts
  // its motion when his weapon acts, and draws it. Models come from "s_mdl\<name>.cpm", else
  // "3ds\<name>.3ds", else the item's projectile model file, each loaded once.
  void gameFrame(uint32_t elapsedMs);
  static cViewModel* instance();
  static void destroy();

  static constexpr uint32_t FLASH_MS = 70;

 private:
  cModel* modelFor(const cItemDef& item);
  void drawFlash() const;

  cModel* m_model = nullptr;
  int32_t m_weaponType = 0;
  eMotion m_motion = MOTION_NONE;
  uint32_t m_time = 0;
  // Frames stepped since the motion began.
  uint32_t m_motionFrames = 0;
  uint32_t m_clock = 0;
  int32_t m_lastAction = -1;
  std::map<std::string, std::unique_ptr<cModel>> m_models;
};

#endif
