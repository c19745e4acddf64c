/*
 * Joins the game's subsystems by filling their hook tables with small functions, so that they
 * reach one another without being linked directly. connectSubsystems() creates the session parts,
 * then fills the tables of the game, display, environment, intro, items, scripts and console, and
 * disconnectSubsystems() ends the session. The lambdas capture nothing: they look up cGame,
 * g_parts or another singleton at the moment they are called. A hook that uses g_parts may
 * therefore run only while the parts exist, between those two calls.
 */
#include "app/Wiring.h"

#include <memory>

#include "app/Game.h"
#include "app/Hud.h"
#include "app/Intro.h"
#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "math/Geometry.h"
#include "render/AnimInstance.h"
#include "render/Model.h"
#include "render/ParticleMgr.h"
#include "render/Renderer.h"
#include "script/CmlNode.h"
#include "script/DialogueMgr.h"
#include "script/Inventory.h"
#include "script/ItemCatalogue.h"
#include "script/ItemDef.h"
#include "script/ScriptHooks.h"
#include "script/WeaponUse.h"
#include "ui/Console.h"
#include "world/AnimatedObject.h"
#include "world/Environment.h"
#include "world/GameObject.h"
#include "world/LevelObjectLoader.h"
#include "world/ObjectManager.h"
#include "world/ObjectSpawn.h"
#include "world/PlayerController.h"
#include "world/WorldEvents.h"

namespace {

cGame* game() { return cGame::instance(); }

// The audio system hears the level through the player.
class cPlayerListener : public cAudioListener {
 public:
  // Hands out the address of the position held by the player, not a copy, and null while there is
  // no player. A caller should ask again rather than keep the pointer, since the player can be
  // replaced.
  const cVector3* playerPosition() const override {
    const cWorldObject* player = game()->player();
    return player ? &player->position() : nullptr;
  }
  cVector3 playerDirection() const override { return game()->playerDirection(); }
  cVector3 playerUp() const override {
    const cWorldObject* player = game()->player();
    // Without a player the listener stands upright along +y, so there is still a usable up vector.
    return player ? player->up() : cVector3(0.0f, 1.0f, 0.0f);
  }
};

// What the running session is made of besides cGame itself: the heads-up display, the level
// environment, the intro and the player's items.
struct cSessionParts {
  cHud hud;
  cEnvironment environment;
  cIntro intro;
  cInventory inventory;
  cPlayerListener listener;
};

// Sole owner of the parts. Other subsystems receive plain pointers into it, such as the audio
// listener and the current inventory, and these must be withdrawn before it is reset.
std::unique_ptr<cSessionParts> g_parts;

// The kind is checked before the static_cast, so the result is null when there is no player, no
// controller, or a controller of another kind. Callers have to test for null.
cPlayerController* playerController() {
  cWorldObject* player = game()->player();
  cController* controller = player ? player->controller() : nullptr;
  return controller && controller->kind() == cController::KIND_PLAYER ? static_cast<cPlayerController*>(controller)
                                                                      : nullptr;
}

// Accepts null. As with the controller, the node kind is what makes the static_cast valid; an
// object that is not animated gives null.
cAnimInstance* animationOf(cWorldObject* object) {
  return object && object->nodeKind() == cWorldNode::NODE_ANIMATED ? static_cast<cAnimatedObject*>(object)->model()
                                                                   : nullptr;
}

// Damage from the player's controller, the environment and the world and projectile events enters
// here and goes to cGame. The game's own damagePlayer hook leads on to the heads-up display;
// pointing that one here as well would send the call back to cGame.
void damagePlayer(int amount) { game()->damagePlayer(amount); }

// The saved game keeps items by name, so a changed catalogue cannot mix them up.
void storeInventory(const cInventory& inventory, cStoredInventory* stored) {
  cItemCatalogue* catalogue = cItemCatalogue::instance();
  // The caller may pass a structure that was filled before; old entries must not mix with the new
  // ones.
  stored->entries.clear();
  for (int32_t i = 0; i < inventory.entryCount(); ++i) {
    const cItemDef* item = catalogue->item(inventory.entry(i));
    // An entry the catalogue has no item for has no name to be stored under, so it is left out.
    if (item) stored->entries.push_back({item->name, inventory.count(i)});
  }
  stored->selected = inventory.selected();
}

// Translates each stored name into its index in the present catalogue. An item that had index 4
// when saved and has index 7 now is added as 7; a name that is no longer found is skipped.
void restoreInventory(cInventory& inventory, const cStoredInventory& stored) {
  cItemCatalogue* catalogue = cItemCatalogue::instance();
  inventory.clear();
  for (const cStoredInventory::sEntry& entry : stored.entries) {
    const int32_t index = catalogue->findItemIndex(entry.itemName);
    if (index >= 0) inventory.addItem(index, entry.count);
  }
  // The selection refers to a position among the entries, so it is set only after they have been
  // added, and not at all when none were.
  if (inventory.entryCount() > 0) inventory.setSelected(stored.selected);
}

// Builds the animated object, attaches a player controller that steers the game's camera, and
// fills that controller's hooks. The caller owns the returned object. The model may be null, in
// which case the controller is not given one.
std::unique_ptr<cWorldObject> makePlayer(cAnimInstance* model, const cCapsule& capsule) {
  auto object = std::make_unique<cAnimatedObject>(model);
  cPlayerController* controller = attachPlayer(object.get(), capsule, &game()->camera());
  cPlayerController::cHooks& hooks = controller->hooks();
  hooks.damagePlayer = damagePlayer;
  hooks.restartFromSave = [] { game()->restartFromSave(); };
  hooks.showStats = [] { g_parts->hud.showStats(); };
  hooks.dialogueInput = [](eGameState* state) { cDialogueMgr::instance()->handleInput(state); };
  // The dialogue knows its speaker as a script object, while the controller wants the object in
  // the world; null means that nobody is speaking.
  hooks.dialogueSpeaker = []() -> const cWorldObject* {
    const cGameObject* speaker = cDialogueMgr::instance()->speaker();
    return speaker ? speaker->worldObject() : nullptr;
  };
  if (model) controller->setModel(model);
  return object;
}

void applyPlayerFrame(const cCmlNode* frame) {
  cPlayerController* player = playerController();
  if (!player || !frame) return;
  // The frame's first vector is the position and the second the direction, and either may be
  // absent. A frame with one vector passes a position and a null direction. Both pointers refer
  // into the frame's own storage, so they are valid only as long as it is.
  const cVector3* position = frame->vectors.size() > 0 ? &frame->vectors[0] : nullptr;
  const cVector3* direction = frame->vectors.size() > 1 ? &frame->vectors[1] : nullptr;
  player->applyCinematicFrame(frame->speed(), frame->upperAnimation(), frame->lowerAnimation(), position, direction);
}

void connectGame() {
  cGameHooks& hooks = game()->hooks();
  hooks.loadLevelObject = [](cCmlNode* element) {
    cLevelModelSource models;
    // The level loader obtains its models through cGame, which also takes them back through the
    // release hooks given to the object manager below.
    models.loadModel = [](const std::string& file) { return game()->loadModel(file); };
    models.loadLevelAnimatedModel = [](const std::string& directory, const std::string& name) {
      return game()->loadLevelAnimatedModel(directory, name);
    };
    loadLevelObject(element, models);
  };
  hooks.createPlayer = makePlayer;
  hooks.stopPlayer = [] {
    if (cPlayerController* player = playerController()) player->stopCinematicMotion();
  };
  hooks.applyCinematicFrame = applyPlayerFrame;
  hooks.loadEnvironment = [](const std::string& file) { g_parts->environment.load(file.c_str()); };
  // The hook's argument is dropped because the environment's update() takes none.
  hooks.updateEnvironment = [](uint32_t) { g_parts->environment.update(); };
  hooks.prepareModelShadows = [](cModel& model, const cVector3& light) { model.prepareShadows(light); };
  hooks.damagePlayer = [](int32_t amount) { g_parts->hud.damagePlayer(amount); };
  hooks.showStats = [] { g_parts->hud.showStats(); };
  hooks.restoreHealth = [] { g_parts->hud.restoreHealth(); };
  hooks.currentHp = [] { return static_cast<int32_t>(g_parts->hud.hp()); };
  hooks.takeUpSelectedItem = [] {
    if (cPlayerController* player = playerController()) player->refreshItem();
  };
  hooks.findItemIndex = [](const std::string& name) { return cItemCatalogue::instance()->findItemIndex(name); };
  hooks.findItem = [](const std::string& name) { return cItemCatalogue::instance()->findItem(name); };
  hooks.storeInventory = [](cStoredInventory* stored) { storeInventory(g_parts->inventory, stored); };
  hooks.restoreInventory = [](const cStoredInventory& stored) { restoreInventory(g_parts->inventory, stored); };
  hooks.prepareIntro = [] { g_parts->intro.prepare(); };
  hooks.introStep = [](uint32_t frameTime, eGameState* state) { g_parts->intro.step(frameTime, state); };

  cObjectManagerHooks objects;
  objects.sceneLight = [] { return game()->lightPosition(); };
  objects.cameraPosition = [] { return game()->cameraPosition(); };
  objects.releaseModel = [](cModel* model) { game()->releaseModel(model); };
  objects.releaseAnimatedModel = [](cAnimInstance* model) { game()->releaseAnimatedModel(model); };
  cObjectManager::instance()->setHooks(objects);
}

void connectHudAndEnvironment() {
  cHud& hud = g_parts->hud;
  cHud::sHooks& hooks = hud.hooks();
  // The catalogue loads on its first lookup, when a level names its items: at the window's
  // opening the weapon models it names are not converted yet.
  hooks.cinematicRunning = [] { return game()->cinematic().frame() > 0; };
  hooks.firstPersonView = [] { return game()->camera().firstPerson; };
  hooks.drawItemIcon = [](int x, int y) {
    cInventory& inventory = g_parts->inventory;
    // A negative index means that nothing is equipped, and then no icon is drawn.
    const int32_t item = inventory.equippedIndex();
    if (item >= 0) inventory.drawIcon(item, inventory.selectedCount(), x, y);
  };
  hooks.playerModel = [] { return animationOf(game()->player()); };

  cEnvironment::sHooks& environment = g_parts->environment.hooks();
  environment.setLight = [](const cVector3& light) { game()->setLight(light); };
  environment.playerPosition = [](cVector3* position) {
    // Returning false leaves *position untouched, so the caller must check the result before
    // reading it.
    if (!game()->hasPlayer()) return false;
    *position = game()->playerPosition();
    return true;
  };
  environment.damagePlayer = damagePlayer;
  environment.levelSwitchPending = [] { return game()->levelSwitch() != 0; };
  environment.restartFromSave = [] { game()->restartFromSave(); };

  cRenderer* renderer = cRenderer::instance();
  renderer->addWindowReloadHook([] {
    g_parts->hud.reloadTextures();
    cItemCatalogue::instance()->reloadIconSheet();
  });
  // If a window is already open its textures are loaded at once; otherwise this is left to the
  // reload hook registered above.
  if (renderer->hasWindow()) g_parts->hud.reloadTextures();
  renderer->frameHooks().drawHud = [] {
    // Without a player the whole overlay is skipped, letterbox included. Otherwise the letterbox
    // comes first, then the inventory, then the display itself.
    if (!game()->hasPlayer()) return;
    cHud::drawLetterbox(game()->cinematic().letterbox());
    // Called whether the inventory is open or not: the open state is passed in as an argument, so
    // that the inventory can also be drawn while it slides.
    g_parts->inventory.slideAndDraw(cConsole::instance()->inventoryOpen(),
                                    static_cast<int32_t>(cRenderer::instance()->width()));
    g_parts->hud.draw();
  };
}

// The intro borrows the game's script loading, environment, cinematic and drawing functions, while
// connectGame() gives the game the intro's prepare() and step(). Control thus passes both ways
// between the two.
void connectIntro() {
  cIntro::sHooks& hooks = g_parts->intro.hooks();
  hooks.loadLevelScript = [](const char* file) { return game()->loadScriptOnly(file); };
  hooks.loadEnvironmentIfChanged = [](const std::string& file) { game()->loadEnvironmentIfChanged(file); };
  hooks.setupEnvironment = [] { return static_cast<int>(game()->setupEnvironment()); };
  hooks.runCinematic = [](int32_t index) { game()->runCinematic(index); };
  hooks.cinematicStep = [](eGameState* state) { game()->cinematicStep(state); };
  hooks.drawLevel = [] { game()->drawLevel(); };
  hooks.updateEnvironment = [] { g_parts->environment.update(); };
  hooks.fadeColour = [] { return game()->fadeColour(); };
}

void connectItems() {
  cInventory& inventory = g_parts->inventory;
  // Makes this session's inventory the current one. It is a plain pointer into g_parts, which
  // disconnectSubsystems() clears before the inventory is destroyed.
  cInventory::setCurrent(&inventory);
  inventory.hooks().addMessage = [](const std::string& text, int32_t frames) { g_parts->hud.addMessage(text, frames); };
  inventory.hooks().equippedChanged = [] {
    // The controller has to take up the new item itself; without a player there is nothing to
    // refresh.
    if (cPlayerController* player = playerController()) player->refreshItem();
  };
  cItemCatalogue::instance()->setModelLoader([](const std::string& file, float size) {
    cModel* model = game()->loadItemModel(file);
    // A size of 0.001 or less, zero included, keeps the model as it was loaded, since scaling to
    // it would shrink the model to nothing. A failed load is passed on as null.
    if (model && size > 0.001f) model->scaleToSize(size);
    return model;
  });
}

void connectScripts() {
  sScriptHooks& hooks = scriptHooks();
  hooks.giveItem = [](int32_t item, int32_t count) { g_parts->inventory.addItem(item, count); };
  hooks.takeItem = [](int32_t item, int32_t count) { g_parts->inventory.takeItem(item, count); };
  hooks.takeAllOfItem = [](int32_t item) { g_parts->inventory.removeAll(item); };
  hooks.takeSelectedItem = [] { g_parts->inventory.removeSelected(); };
  hooks.selectItem = [](int32_t item) { g_parts->inventory.select(item); };
  hooks.giveSubItem = [](int32_t item, int32_t count) { g_parts->inventory.addSubobjects(item, count); };
  hooks.itemCount = [](int32_t item) { return g_parts->inventory.countOf(item); };
  hooks.ownsItem = [](int32_t item) { return g_parts->inventory.owns(item); };
  hooks.equippedItem = [] { return g_parts->inventory.equippedIndex(); };
  hooks.useItem = [](cGameObject* user, int32_t skill, int32_t itemElement, int32_t targetWord) {
    useItemElement(user, skill, itemElement, targetWord);
  };
  hooks.runCinematic = [](int32_t index) { game()->runCinematic(index); };
  hooks.swapLevel = [](const std::string& file, const std::string& spawnPoint) { game()->swapLevel(file, spawnPoint); };
  hooks.playStream = [](const std::string& file) {
    cAudioSystem* audio = cAudioSystem::instance();
    audio->stopMusic();
    // The volume is set afresh between stopping and starting, so the new piece begins at the
    // configured level whatever the last one was playing at.
    audio->setMusicVolume(cGame::configuredMusicVolume());
    audio->playMusic(file);
  };
  hooks.actionMusic = [] { game()->intensity(); };
  hooks.enterVehicle = [](cGameObject* vehicle) {
    cPlayerController* player = playerController();
    if (!player) return false;
    player->enterVehicle(vehicle);
    // Success is judged by the outcome: only if the controller now holds this very vehicle does
    // the script get true.
    return player->vehicleObject() == vehicle;
  };
  hooks.heroName = [] { return game()->playerName(); };
  // A cinematic counts as running once its frame number is above 0, the same test the heads-up
  // display uses.
  hooks.cinematicRunning = [] { return game()->cinematic().frame() > 0; };
  hooks.animation = [](cGameObject* object) { return animationOf(object ? object->worldObject() : nullptr); };
  // A pointer to the game's own globals, not a copy, so scripts and game work on the same values.
  hooks.globals = &game()->globals();
}

void connectConsole() {
  cConsoleHooks& console = cConsole::instance()->hooks();
  console.setSoundVolume = [](float gain) { cAudioSystem::instance()->setSoundVolume(gain); };
  console.setMusicVolume = [](float gain) { cAudioSystem::instance()->setMusicVolume(gain); };
  console.setShadows = [](bool on) { cObjectManager::instance()->setShadows(on); };
  console.setShowCrosshair = [](bool show) { g_parts->hud.setShowCrosshair(show); };
  console.setAutoHideStats = [](bool autoHide) { g_parts->hud.setAutoHideStats(autoHide); };
  // An array parameter is really a pointer, so the 5 is not checked by the language; the caller
  // must supply five bytes.
  console.setCrosshairStyle = [](const uint8_t style[5]) { g_parts->hud.setCrosshairStyle(style); };
  console.refreshStats = [] { g_parts->hud.showStats(); };
  console.selectInventoryAt = [](int x, int y) {
    // The width is read at the moment of the call, as it is for drawing, so the hit test follows
    // the current window size.
    g_parts->inventory.selectAtScreen(x, y, static_cast<int32_t>(cRenderer::instance()->width()));
  };
}

}  // namespace

// The parts must be created first, because the connect functions take references into them. The
// console's settings are pushed last, since they travel through hooks that connectConsole() has
// only just filled.
void connectSubsystems() {
  g_parts = std::make_unique<cSessionParts>();
  cRenderer::instance()->frameHooks().drawParticles = [] { cParticleMgr::instance()->drawExplosion(); };
  cAudioSystem::instance()->setListener(&g_parts->listener);

  connectGame();
  connectHudAndEnvironment();
  connectIntro();
  connectItems();
  connectScripts();
  connectConsole();

  registerWorldEvents(damagePlayer);
  registerProjectileEvents(damagePlayer);
  cDialogueMgr::install();

  // The console read its settings before anything could take them; hand them over now.
  cConsole::instance()->pushSettingsToGame();
}

void drawCrosshairPreview(int x, int y, const uint8_t style[5]) {
  // The preview may be asked for while no session parts exist; nothing is drawn then.
  if (g_parts) g_parts->hud.drawCrosshairPreview(x, y, style);
}

// The order matters: the current inventory and the audio listener point into g_parts, and the
// script hooks reach into it, so all three are cleared before the parts are destroyed.
void disconnectSubsystems() {
  cInventory::setCurrent(nullptr);
  scriptHooks() = sScriptHooks();
  cAudioSystem::instance()->setListener(nullptr);
  g_parts.reset();
}
