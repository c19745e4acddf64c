#ifndef MORROWGLEAM_SCRIPT_SCRIPTHOOKS_H
#define MORROWGLEAM_SCRIPT_SCRIPTHOOKS_H

#include <cstdint>
#include <functional>
#include <string>

#include "math/Vector3.h"

class cAnimInstance;
class cGameObject;
class cScriptGlobals;

// What the procedures, conditions and dialogues reach outside the script folder: the game
// session, the player's inventory and weapons, and the animated models of objects. The game
// fills these in at start-up; an empty hook does nothing (and a query answers "none").
struct sScriptHooks {
  // Inventory of the player.
  std::function<void(int32_t item, int32_t count)> giveItem;
  std::function<void(int32_t item, int32_t count)> takeItem;
  std::function<void(int32_t item)> takeAllOfItem;
  std::function<void()> takeSelectedItem;
  std::function<void(int32_t item)> selectItem;
  // Units of the item's sub-object (a weapon's ammunition).
  std::function<void(int32_t item, int32_t count)> giveSubItem;
  std::function<int32_t(int32_t item)> itemCount;
  // Some entry holds the item, whatever its count.
  std::function<bool(int32_t item)> ownsItem;
  // Catalogue index of the equipped item, -1 when nothing is equipped.
  std::function<int32_t()> equippedItem;

  // A scripted character uses the item element at that child index of its object element,
  // with a skill of 0 to 100, aimed along a target word (see cmlAim).
  std::function<void(cGameObject* user, int32_t skill, int32_t itemElement, int32_t targetWord)> useItem;

  // Game session.
  std::function<void(int32_t cinematicIndex)> runCinematic;
  std::function<void(const std::string& levelFile, const std::string& spawnPoint)> swapLevel;
  std::function<void(const std::string& streamFile)> playStream;
  std::function<void()> actionMusic;
  // The player climbs into the object; false when the player refuses it (already in one).
  std::function<bool(cGameObject* vehicle)> enterVehicle;
  // The name typed when the game started.
  std::function<std::string()> heroName;
  // True while a cinematic is counting frames (the dialogue box is hidden then).
  std::function<bool()> cinematicRunning;

  // The animation state of the object's character model, null when it shows none.
  std::function<cAnimInstance*(cGameObject* object)> animation;

  // One effect at a world position; unset, the audio system plays it.
  std::function<void(int32_t soundHash, const cVector3& at)> playSoundAt;

  // Global variables; unset, a set of the script folder's own is used.
  cScriptGlobals* globals = nullptr;
};

sScriptHooks& scriptHooks();
// Back to nothing wired (tests start from here).
void resetScriptHooks();
// The globals in use: the hooked ones or the fallback set.
cScriptGlobals& scriptGlobals();

#endif
