#ifndef MORROWGLEAM_APP_GAME_H
#define MORROWGLEAM_APP_GAME_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Cinematic.h"
#include "app/Footsteps.h"
#include "app/GameState.h"
#include "app/HeldItems.h"
#include "app/SavedGames.h"
#include "script/ScriptGlobals.h"
#include "math/Geometry.h"
#include "math/Vector3.h"
#include "render/Octree.h"
#include "script/CmlScript.h"
#include "script/CmlServices.h"
#include "world/Camera.h"

class cAnimInstance;
class cCmlNode;
class cModel;
class cWorldObject;

// Where the session reaches into subsystems that are built beside it. Each owner connects its
// entry at start-up; an empty hook means the subsystem is not there and the session goes on
// without it.
struct cGameHooks {
  // Builds the world object of one object element of the level.
  std::function<void(cCmlNode* element)> loadLevelObject;
  // Makes the player's world object around its model with the given collision capsule (relative
  // to the object's position). Unset: a plain object that stands still.
  std::function<std::unique_ptr<cWorldObject>(cAnimInstance* model, const cCapsule& capsule)> createPlayer;
  // Clears the player's own motion (a cinematic starts) and applies a frame of a player track.
  std::function<void()> stopPlayer;
  std::function<void(const cCmlNode* frame)> applyCinematicFrame;
  // The level environment: reads its file (handing the light to setLight), and steps and draws it.
  std::function<void(const std::string& file)> loadEnvironment;
  std::function<void(uint32_t frameTime)> updateEnvironment;
  // Shadow data of a static model for a light.
  std::function<void(cModel& model, const cVector3& light)> prepareModelShadows;
  // The heads-up display: damage and healing, and the stats panel shown for a while.
  std::function<void(int32_t amount)> damagePlayer;
  std::function<void()> showStats;
  // The player takes up the selected item of the inventory.
  std::function<void()> takeUpSelectedItem;
  // The item catalogue for the script loader: index and definition by name.
  std::function<int32_t(const std::string& name)> findItemIndex;
  std::function<const cItemDef*(const std::string& name)> findItem;
  // The player's items: copied out into a saved game, and back in when a game starts or loads.
  std::function<void(cStoredInventory* stored)> storeInventory;
  std::function<void(const cStoredInventory& stored)> restoreInventory;
  // Full health again when a game starts or loads.
  std::function<void()> restoreHealth;
  // The health where the damage hook keeps it.
  std::function<int32_t()> currentHp;
  // The intro; the session only hands over its frames.
  std::function<void()> prepareIntro;
  // Puts the reason a level could not start on the main menu the session returned to.
  std::function<void(const std::string& problem)> showMenuProblem;
  std::function<void(uint32_t frameTime, eGameState* state)> introStep;
  // The clock (ms) the animated models step on. Unset: the system clock. A demo sets its own,
  // built from the frame times it records or replays, so that a replay poses every model as
  // the recording did.
  std::function<uint32_t()> animationClock;
};

// The running session: level, player, camera, model caches, scene light, fog, cinematics,
// music moods, level changes and the saved game.
class cGame {
 public:
  static constexpr float NO_LIGHT_Y = -50.0f;
  static constexpr int32_t ACTION_TOP = 200;
  static constexpr int32_t LEVEL_SWITCH_STEP = 4;
  static const char* const FIRST_LEVEL;
  static const char* const FIRST_SPAWN_POINT;
  static const char* const END_LEVEL;
  static const char* const ACTION_MUSIC;
  // The camera capsule of the player (upper and lower centre, radius) around its position.
  static const cCapsule PLAYER_CAPSULE;

  static cGame* instance();
  static void destroy();
  ~cGame();

  cGameHooks& hooks() { return m_hooks; }

  // The intro and the menu hand over.
  void prepareIntro();
  void introStep(uint32_t frameTime, eGameState* state);
  // Clears the intro's cinematic state before the menu opens.
  void endIntro();

  // Level start.
  int32_t loadLevel(const std::string& path);
  int32_t setupEnvironment();
  int32_t spawnPlayer();
  cModel* loadModel(const std::string& name);
  // A model of the item catalogue: thrown and fired items show it. Kept apart from the level's
  // models, which go with the level and with each projectile that is released.
  cModel* loadItemModel(const std::string& name);
  cAnimInstance* loadAnimatedModel(const std::string& directory, const std::string& name, int32_t flag);
  cAnimInstance* loadLevelAnimatedModel(const std::string& directory, const std::string& name);
  // Resets the level script and reads a file into it without starting the level (the intro's
  // scene); null when the file cannot be read.
  cCmlScript* loadScriptOnly(const std::string& path);
  // Reads the level environment unless it is the file already loaded.
  void loadEnvironmentIfChanged(const std::string& file);
  // One frame of the running cinematic (also used by the intro's scene).
  void cinematicStep(eGameState* state);
  void releaseModel(const cModel* model);
  void releaseAnimatedModel(const cAnimInstance* model);
  void setLight(const cVector3& light);

  // Frame steps.
  void animateModels(uint32_t frameTime, eGameState state);
  void viewStep(uint32_t frameTime, eGameState* state);
  void drawLevel();
  bool drawPlayerModel() const;
  void updateEnvironment(uint32_t frameTime);
  // The session's part of the frame's overlay pass: action music and a pending level change.
  void overlayStep();

  // What scripts and the rest of the game ask of the session.
  void damagePlayer(int32_t amount);
  void restartFromSave();
  void runCinematic(int32_t index);
  void intensity();
  void swapLevel(const std::string& file, const std::string& spawnPoint);
  int32_t globalSlot(const std::string& name);
  // The script variables every object of the session shares.
  cScriptGlobals& globals() { return m_globals; }

  // Saved games. Loading and starting return 0, or -1 with loadProblem() saying why; a load
  // that fails leaves the session as it was.
  void saveGame();
  int32_t loadGame(const std::string& playerName);
  int32_t newGame(const std::string& playerName, const std::string& settingsName);
  // What went wrong with the last level start, saved game or level change, in one line for the
  // player (also written to the log); empty when it went well.
  const std::string& loadProblem() const { return m_loadProblem; }
  int32_t listPlayers(std::vector<std::string>* names) const;
  int32_t findPlayer(const std::string& playerName, uint32_t* count = nullptr, long* recordsStart = nullptr) const;
  // True once a game was started or loaded.
  bool gameLoaded() const;

  // The frame's reports.
  bool hasPlayer() const { return m_player != nullptr; }
  cWorldObject* player() const { return m_player; }
  cVector3 playerPosition() const;
  cVector3 playerDirection() const;
  cVector3 cameraPosition() const;
  cVector3 cameraDirection() const;

  // State others read and tests check.
  cCmlScript& level() { return *m_level; }
  cCamera& camera() { return m_camera; }
  cCinematic& cinematic() { return m_cinematic; }
  cOctree& levelGeometry() { return m_levelGeometry; }
  const std::string& levelFile() const { return m_levelFile; }
  const std::string& spawnPoint() const { return m_spawnPoint; }
  const std::string& playerName() const { return m_playerName; }
  const std::string& settingsName() const { return m_settingsName; }
  const std::string& appearanceFile() const { return m_appearanceFile; }
  const std::string& environmentFile() const { return m_environmentFile; }
  void setPlayerName(const std::string& name) { m_playerName = name; }
  cStoredInventory& inventory() { return m_inventory; }
  const cVector3& lightPosition() const { return m_lightPosition; }
  const float* fadeColour() const { return m_fadeColour; }
  const float* fogColour() const { return m_fogColour; }
  int32_t actionCounter() const { return m_actionCounter; }
  bool actionRising() const { return m_actionRising != 0; }
  int32_t levelSwitch() const { return m_levelSwitch; }
  int32_t hp() const { return m_hooks.currentHp ? m_hooks.currentHp() : m_hp; }
  int32_t maxHp() const { return m_maxHp; }
  void setHp(int32_t hp) { m_hp = hp; }
  size_t staticModelCount() const { return m_staticModels.size(); }
  size_t animatedModelCount() const { return m_animatedModels.size(); }
  cFootsteps& footsteps() { return m_footsteps; }
  // The key an animated model is cached under; empty for one not in the cache.
  std::string animatedModelKey(const cAnimInstance* model) const;
  // How many times the level geometry was read from a file.
  int32_t geometryLoads() const { return m_geometryLoads; }
  // Where players.cfl lives; tests move it.
  void setSavedGames(const cSavedGames& games) { m_savedGames = games; }

  // The configured music volume, which the mood and fades scale.
  static float configuredMusicVolume();

 private:
  // Loads a static model into one of the session's model lists, its shadows prepared under a
  // light that is already on.
  cModel* loadModelInto(std::vector<std::unique_ptr<cModel>>& models, const std::string& name);
  // The script loader's view of the session.
  class cServices : public cCmlServices {
   public:
    explicit cServices(cGame& game) : m_game(game) {}
    int32_t globalSlot(const std::string& name) override { return m_game.globalSlot(name); }
    int32_t findItemIndex(const std::string& name) override;
    const cItemDef* findItem(const std::string& name) override;
    void preloadSound(const std::string& name) override;

   private:
    cGame& m_game;
  };

  cGame();

  // Reads a level file into a script of its own, so the running level is untouched when the
  // file is missing or broken; null then, with the problem recorded.
  std::unique_ptr<cCmlScript> readLevel(const std::string& path);
  // Replaces the running level by a script that was read, and starts it at spawnPoint.
  int32_t startLevel(std::unique_ptr<cCmlScript> script, const std::string& path);
  // Ends what refers into the running level: its dialogue, its cinematic and its objects.
  void dropLevel();
  void setLoadProblem(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A level change that could not happen: the main menu opens with the problem pending.
  void returnToMainMenu();
  void setupFog(const cCmlNode* fog);
  void placeCamera(const cCmlNode* cameraData);
  std::unique_ptr<cWorldObject> createPlayerObject(cAnimInstance* model);
  void clearLevelLists();
  void stepActionMusic();
  void stepLevelSwitch();
  void showEndPicture();

  cGameHooks m_hooks;
  cServices m_services;
  cSavedGames m_savedGames;

  std::unique_ptr<cCmlScript> m_level;
  std::string m_levelFile;
  std::string m_environmentFile;
  std::string m_appearanceFile;
  cCamera m_camera;
  cWorldObject* m_player = nullptr;
  std::string m_spawnPoint;
  std::string m_playerName;
  std::string m_settingsName;
  int32_t m_maxHp = 0;
  int32_t m_hp = 0;
  std::map<std::string, std::unique_ptr<cAnimInstance>> m_animatedModels;
  cCharacterAttacks m_characterAttacks;
  cFootsteps m_footsteps;
  std::vector<std::unique_ptr<cModel>> m_staticModels;
  std::vector<std::unique_ptr<cModel>> m_itemModels;
  cOctree m_levelGeometry;
  int32_t m_geometryLoads = 0;
  cVector3 m_lightPosition = cVector3(0.0f, NO_LIGHT_Y, 0.0f);
  cStoredInventory m_inventory;
  cScriptGlobals m_globals;
  cCinematic m_cinematic;
  float m_fadeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_actionCounter = 0;
  int32_t m_actionRising = 0;
  int32_t m_levelSwitch = 0;
  int32_t m_menuTexture = -1;
  std::string m_loadProblem;
  // Set when the target of the pending level change could not be read.
  std::string m_swapProblem;
};

#endif
