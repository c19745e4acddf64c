/*
 * Runs the game session: it loads levels, places the player and the camera, performs the frame
 * steps and keeps saved games. Loading is split in two: readLevel() parses a file without touching
 * the session, and startLevel() drops the old level and builds the new one from the script. A
 * level change saves first, then overlayStep() counts m_levelSwitch up through a fade, after which
 * loadGame() reads that save back. Work done elsewhere is reached through optional m_hooks, and
 * m_loadProblem carries the message for a failed load to the menu.
 */
#include "app/Game.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "math/CollisionBody.h"
#include "math/CollisionWorld.h"
#include "platform/Platform.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Frustum.h"
#include "render/HeightFog.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "script/CmlNode.h"
#include "script/CmlValue.h"
#include "script/DialogueMgr.h"
#include "ui/Console.h"
#include "ui/SettingsFile.h"
#include "world/AnimatedObject.h"
#include "world/Controller.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/PlayerController.h"
#include "world/WorldObject.h"

const char* const cGame::FIRST_LEVEL = "testlevel.xml";
const char* const cGame::FIRST_SPAWN_POINT = "hut";
const char* const cGame::END_LEVEL = "end";
const char* const cGame::ACTION_MUSIC = "sounds\\action";
// The lowest point lies at -0.85 - 0.4 = -1.25 and the highest at 0.35 + 0.4 = 0.75 from the
// centre of the body. animateModels() derives the height of the feet from these same numbers.
const cCapsule cGame::PLAYER_CAPSULE(cSegment(cVector3(0.0f, 0.35f, 0.0f), cVector3(0.0f, -0.85f, 0.0f)), 0.4f);

namespace {

std::unique_ptr<cGame> g_game;

// Instances of one cached character are numbered program-wide, the first being 1.
int32_t g_instanceCounter = 0;

constexpr float LIGHT_ON_Y = -49.0f;
constexpr float FOG_DIVISOR = 256.0f;
// Music names shorter than this count as no music.
constexpr size_t MIN_MUSIC_NAME = 3;
constexpr uint32_t END_PICTURE_MS = 3000;
const char* const MENU_PICTURE = "img\\menu.tga";
const char* const PLAYER_DIRECTORY = "mainchar_noweapon";
const char* const PLAYER_MODEL = "maincharfinal";

// A light at or below LIGHT_ON_Y counts as switched off, and the model loaders then skip the
// shadow preparation.
bool lightIsOn(const cVector3& light) { return light.y > LIGHT_ON_Y; }

// Handed to every figure's step as its end-of-animation callback. The owner may be null, and the
// kind is tested first because only a scripted controller may be cast to cGameObject.
void fireAnimationEnd(cController* owner) {
  if (owner && owner->kind() == cController::KIND_SCRIPTED)
    static_cast<cGameObject*>(owner)->fireReaction(REACTION_ANIMATION_END);
}

float decimalAttribute(const cCmlNode* node, const char* name) { return cmlDecimal(node->attribute(name)); }

// What the player is told about a level file that could not be read.
std::string unreadableLevel(const std::string& path) {
  // The load has already failed when this runs, so a file that still opens must be damaged, and
  // one that does not open is reported as missing.
  FILE* file = path.empty() ? nullptr : platform::openDataFile(path, "rb");
  char message[cLogMgr::BUFFER_SIZE];
  if (file) {
    std::fclose(file);
    std::snprintf(message, sizeof message, "The level %s is damaged and cannot be played.", path.c_str());
  } else {
    std::snprintf(message, sizeof message, "The level %s is missing.", path.c_str());
  }
  return message;
}

}  // namespace

// Created on the first call, which also reads MAX_HP from the configuration. After destroy() the
// next call makes a fresh game, so pointers kept from before are no longer valid.
cGame* cGame::instance() {
  if (!g_game) g_game.reset(new cGame());
  return g_game.get();
}

void cGame::destroy() { g_game.reset(); }

// m_level starts as an empty script so that root() can be called on it before a level is loaded.
// m_hp copies m_maxHp, which therefore has to be declared before it in the class. The name
// UNLOADED is what gameLoaded() tests for.
cGame::cGame()
    : m_services(*this),
      m_level(std::make_unique<cCmlScript>()),
      m_playerName(cRecordList::reservedName("UNLOADED")),
      m_settingsName(cRecordList::reservedName("LATEST")),
      m_maxHp(cConfigMgr::instance()->getInt("character", "MAX_HP")),
      m_hp(m_maxHp) {
  m_cinematic.hooks().setView = [](const cVector3& eye, const cVector3& target, const cVector3& up) {
    if (!cRenderer::instance()->hasWindow()) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
  };
  // The lambda looks at m_hooks when it is called, not when it is made, so the hook may be
  // connected after construction.
  m_cinematic.hooks().stopPlayer = [this]() {
    if (m_hooks.stopPlayer) m_hooks.stopPlayer();
  };
  m_cinematic.hooks().applyPlayerFrame = [this](const cCmlNode* frame) {
    if (m_hooks.applyCinematicFrame) m_hooks.applyCinematicFrame(frame);
  };
}

// The objects of the level hold the models, so they go first.
cGame::~cGame() {
  if (m_player) cObjectManager::instance()->clear();
  m_animatedModels.clear();
  m_characterAttacks.clear();
  m_staticModels.clear();
  m_itemModels.clear();
}

// ---- Intro hand-over ----

void cGame::prepareIntro() {
  if (m_hooks.prepareIntro) m_hooks.prepareIntro();
}

void cGame::introStep(uint32_t frameTime, eGameState* state) {
  if (m_hooks.introStep) m_hooks.introStep(frameTime, state);
}

// Levels use the same cinematic and fade colour, so both go back to their starting state before
// play begins.
void cGame::endIntro() {
  m_cinematic.reset();
  for (float& c : m_fadeColour) c = 0.0f;
}

// ---- Level start ----

int32_t cGame::loadLevel(const std::string& path) {
  // Cleared first, so that any message found after the call belongs to this load.
  m_loadProblem.clear();
  std::unique_ptr<cCmlScript> script = readLevel(path);
  // Nothing has been dropped at this point: the running level stays whole when the new file cannot
  // be read.
  if (!script) return -1;
  return startLevel(std::move(script), path);
}

// Parses into a script of its own and hands it to the caller. On failure it returns null with
// m_loadProblem set, and m_level is left alone, which lets the callers give up without having lost
// anything.
std::unique_ptr<cCmlScript> cGame::readLevel(const std::string& path) {
  std::unique_ptr<cCmlScript> script = std::make_unique<cCmlScript>();
  if (script->load(path, &m_services) == 0) return script;
  cLogMgr::instance()->error("Unable to load the level %s", path.c_str());
  setLoadProblem("%s", unreadableLevel(path).c_str());
  return nullptr;
}

int32_t cGame::startLevel(std::unique_ptr<cCmlScript> script, const std::string& path) {
  m_actionCounter = 0;
  m_actionRising = 0;
  // The objects, the dialogue and the cinematic point into the old script: they go before it.
  dropLevel();
  m_level = std::move(script);
  m_levelFile = path;
  const cCmlNode* root = m_level->root();
  if (const cCmlNode* environment = root->firstChildOfKind(cCmlNode::KIND_ENVIROMENT))
    loadEnvironmentIfChanged(environment->attribute("file"));
  const int32_t geometry = setupEnvironment();
  // spawnPlayer() returns 0 on every path, so the sum is negative only when the landscape failed
  // to load. The player and the objects are placed even then.
  const int32_t result = geometry + spawnPlayer();
  if (geometry < 0) {
    const cCmlNode* files = root->firstChildOfKind(cCmlNode::KIND_FILES);
    setLoadProblem("The level %s is missing its landscape %s.", path.c_str(),
                   files ? files->attribute("appearance").c_str() : "");
  }
  if (const cCmlNode* files = root->firstChildOfKind(cCmlNode::KIND_FILES)) {
    const std::string& music = files->attribute("music");
    // A level without a usable music name leaves whatever is playing untouched.
    if (music.size() >= MIN_MUSIC_NAME) cAudioSystem::instance()->playMusic(music);
  }
  return result;
}

// Lets go of everything that points into the current script but keeps the script itself. Callers
// replace m_level only afterwards; the other way round the dialogue, the cinematic and the objects
// would hold pointers to freed nodes.
void cGame::dropLevel() {
  if (cDialogueMgr* dialogue = cDialogueMgr::existing()) dialogue->levelGone();
  m_cinematic.reset();
  for (float& c : m_fadeColour) c = 0.0f;
  clearLevelLists();
}

// Text beyond BUFFER_SIZE is cut off. A later problem replaces an earlier one, so the menu gets
// the last message while the log gets each of them.
void cGame::setLoadProblem(const char* format, ...) {
  char buffer[cLogMgr::BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  m_loadProblem = buffer;
  cLogMgr::instance()->error(m_loadProblem);
}

// Loads the script without geometry, player or music. The returned pointer belongs to m_level and
// ends with the next load. The old level is dropped before the file is read, so a failure leaves
// an empty script in place, not the previous one.
cCmlScript* cGame::loadScriptOnly(const std::string& path) {
  dropLevel();
  std::unique_ptr<cCmlScript> script = std::make_unique<cCmlScript>();
  if (script->load(path, &m_services) != 0) {
    m_level = std::make_unique<cCmlScript>();
    return nullptr;
  }
  m_level = std::move(script);
  return m_level.get();
}

void cGame::loadEnvironmentIfChanged(const std::string& file) {
  // Levels that share their surroundings skip the reload. The name is remembered even if no hook
  // is connected.
  if (file == m_environmentFile) return;
  m_environmentFile = file;
  if (m_hooks.loadEnvironment) m_hooks.loadEnvironment(file);
}

int32_t cGame::setupEnvironment() {
  const cCmlNode* root = m_level->root();
  if (!root) return 0;
  setupFog(root->firstChildOfKind(cCmlNode::KIND_FOG));
  const cCmlNode* files = root->firstChildOfKind(cCmlNode::KIND_FILES);
  if (!files) return 0;
  int32_t result = 0;
  const std::string& appearance = files->attribute("appearance");
  if (appearance != m_appearanceFile) {
    // Forgotten before the load, so that after a failure the next level naming the same file tries
    // again instead of taking it as already loaded.
    m_appearanceFile.clear();
    if (m_levelGeometry.load(appearance.c_str(), true) != 0) {
      result = -1;
    } else {
      m_appearanceFile = appearance;
      ++m_geometryLoads;
    }
  }
  // Collision geometry is loaded for each level, also when the visible landscape was kept or could
  // not be read.
  cCollisionWorld::instance()->loadGeometry(files->attribute("collision"));
  return result;
}

void cGame::setupFog(const cCmlNode* fog) {
  cHeightFog& height = cHeightFog::current();
  const bool window = cRenderer::instance()->hasWindow();
  if (!fog) {
    height.enabled = false;
    if (window) glDisable(GL_FOG);
    return;
  }
  // Divided by 256 on purpose: level files carry 256 for a full channel.
  m_fogColour[0] = decimalAttribute(fog, "r") / FOG_DIVISOR;
  // A level value of 64 becomes 0.25 and 256 becomes 1.0.
  m_fogColour[1] = decimalAttribute(fog, "g") / FOG_DIVISOR;
  m_fogColour[2] = decimalAttribute(fog, "b") / FOG_DIVISOR;
  m_fogColour[3] = decimalAttribute(fog, "a") / FOG_DIVISOR;
  height.top = decimalAttribute(fog, "top");
  height.bottom = decimalAttribute(fog, "bottom");
  // The height fog is set with or without a window; only the OpenGL calls below need one.
  height.enabled = true;
  if (!window) return;
  // The amount of fog comes from each vertex's height, which the level geometry computes.
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, m_fogColour);
  // With linear fog from 0 to 1, a vertex coordinate of 0 means no fog and 1 means full fog. The
  // coordinate source set below makes OpenGL take that number instead of the distance to the eye.
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 1.0f);
  glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FOG_COORDINATE_EXT);
}

// Empties what belongs to one level. The order matters: events are dropped while the objects can
// still name their controllers, then the objects go, and the models they use go last. Item models
// are not touched and outlive the level.
void cGame::clearLevelLists() {
  cObjectManager* objects = cObjectManager::instance();
  // Records and listeners that name the controllers of the level go with them.
  for (size_t i = 0; i < objects->count(); ++i)
    if (const cController* controller = objects->object(i)->controller())
      cEventQueue::instance()->dropEventsOf(controller);
  objects->clear();
  // Both pointers named an object that has just left the object manager.
  m_player = nullptr;
  m_camera.target = nullptr;
  m_animatedModels.clear();
  m_characterAttacks.clear();
  m_footsteps.configure();
  m_footsteps.reset();
  m_staticModels.clear();
}

// Without a spawn point of the wanted name, or with one that lacks position or camera data, no
// player is made and m_player stays null. The objects of the level are still loaded.
int32_t cGame::spawnPlayer() {
  clearLevelLists();
  cCmlNode* root = m_level->root();
  if (!root) return 0;
  const cCmlNode* spawn = root->findChild(cCmlNode::KIND_PLAYER, "spawnpoint", m_spawnPoint);
  const cCmlNode* physics = spawn ? spawn->firstChildOfKind(cCmlNode::KIND_PHYSICS) : nullptr;
  const cCmlNode* cameraData = spawn ? spawn->firstChildOfKind(cCmlNode::KIND_CAMERA) : nullptr;
  if (spawn && (!physics || !cameraData)) {
    cLogMgr::instance()->error("Spawnpoint %s has no position and/or camera data!", m_spawnPoint.c_str());
  } else if (spawn) {
    // The flag 1 selects the raw loader; characters of the level go through
    // loadLevelAnimatedModel() with 0.
    cAnimInstance* model = loadAnimatedModel(PLAYER_DIRECTORY, PLAYER_MODEL, 1);
    std::unique_ptr<cWorldObject> created = createPlayerObject(model);
    cWorldObject* player = cObjectManager::instance()->add(std::move(created));
    cObjectManager::instance()->setPlayer(player);
    m_player = player;
    const cVector3 position = parseVector3(physics->attribute("position"));
    // Taken before setPosition(), since afterwards the difference would be zero and the collision
    // body would stay behind. A player created at the origin and spawned at (10, 2, -4) has its
    // body moved by just that vector.
    const cVector3 offset = position - player->position();
    player->setPosition(position);
    player->translateBody(offset);
    player->setDirection(cVector3::normalized(parseVector3(physics->attribute("direction"))));
    player->setUp(cVector3::normalized(parseVector3(physics->attribute("up"))));
    placeCamera(cameraData);
  }
  // Objects come after the player, in file order, so the hook finds m_player already in place if
  // there is one.
  for (size_t i = 0; i < root->childCount(); ++i) {
    cCmlNode* child = root->child(i);
    if (child->kind == cCmlNode::KIND_OBJECT && m_hooks.loadLevelObject) m_hooks.loadLevelObject(child);
  }
  return 0;
}

// Until the player's own controller is connected the player is a plain object that stands
// still where it was put, with the player's capsule in the collision world.
std::unique_ptr<cWorldObject> cGame::createPlayerObject(cAnimInstance* model) {
  if (m_hooks.createPlayer) return m_hooks.createPlayer(model, PLAYER_CAPSULE);
  std::unique_ptr<cWorldObject> player = std::make_unique<cWorldObject>();
  player->setController(std::make_unique<cPassiveController>(player.get()));
  cCollisionBody body(PLAYER_CAPSULE, player.get());
  body.flags = cCollisionBody::PLAYER_FLAGS;
  player->addBody(body);
  return player;
}

void cGame::placeCamera(const cCmlNode* cameraData) {
  m_camera.target = m_player;
  // The vectors below are written as a first-person camera holds them, with the third-person one
  // parked in spareVector. The camera must therefore be in first person before they are filled in,
  // whatever mode the last level left.
  if (!m_camera.firstPerson) m_camera.toggleMode();
  m_camera.pivotOffset = parseVector3(cameraData->attribute("offset"));
  m_camera.viewVector = cVector3();
  m_camera.spareVector = parseVector3(cameraData->attribute("position"));
  m_camera.computeEye();
  // The swap makes the spawn point's position the third-person view vector.
  if (cameraData->attribute("firstperson") != "1") m_camera.toggleMode();
}

cModel* cGame::loadModel(const std::string& name) { return loadModelInto(m_staticModels, name); }

cModel* cGame::loadItemModel(const std::string& name) { return loadModelInto(m_itemModels, name); }

// Each call reads the file again and adds a model, even for a name already loaded. The list owns
// the model, and the returned pointer stays valid while the list grows because the list holds
// pointers. Null means that the load failed and nothing was added.
cModel* cGame::loadModelInto(std::vector<std::unique_ptr<cModel>>& models, const std::string& name) {
  std::unique_ptr<cModel> model = std::make_unique<cModel>();
  if (model->load(name.c_str(), true) < 0) {
    cLogMgr::instance()->error("Unable to load model %s", name.c_str());
    return nullptr;
  }
  if (lightIsOn(m_lightPosition) && m_hooks.prepareModelShadows) m_hooks.prepareModelShadows(*model, m_lightPosition);
  models.push_back(std::move(model));
  return models.back().get();
}

// The first figure of a name is read from disk and stored under that name; later ones share its
// model and get an entry with a number appended. If the counter stands at 0, a second "guard" is
// stored as "guard1", and a copy of "wolf" after it as "wolf2".
cAnimInstance* cGame::loadAnimatedModel(const std::string& directory, const std::string& name, int32_t flag) {
  auto cached = m_animatedModels.find(name);
  if (cached != m_animatedModels.end()) {
    const int32_t number = ++g_instanceCounter;
    std::unique_ptr<cAnimInstance> copy = std::make_unique<cAnimInstance>(cached->second->sharedModel(), number);
    cAnimInstance* result = copy.get();
    m_animatedModels[name + std::to_string(number)] = std::move(copy);
    return result;
  }
  std::shared_ptr<cAnimModel> model = std::make_shared<cAnimModel>();
  const bool loaded = flag != 0 ? model->loadCFFRaw(directory, name) : model->loadCFF(directory, name);
  // A failed load is only logged: the instance is still made, stored and returned, so callers
  // cannot detect the failure by testing for null.
  if (!loaded) cLogMgr::instance()->error("Unable to load the animated model %s", name.c_str());
  std::unique_ptr<cAnimInstance> instance = std::make_unique<cAnimInstance>(model, 0);
  if (lightIsOn(m_lightPosition)) instance->prepareShadows(m_lightPosition);
  cAnimInstance* result = instance.get();
  m_animatedModels[name] = std::move(instance);
  return result;
}

cAnimInstance* cGame::loadLevelAnimatedModel(const std::string& directory, const std::string& name) {
  return loadAnimatedModel(directory, name, 0);
}

// Destroys the model, so no object may still use it. Item models are not searched, and an unknown
// pointer changes nothing.
void cGame::releaseModel(const cModel* model) {
  m_staticModels.erase(std::remove_if(m_staticModels.begin(), m_staticModels.end(),
                                      [model](const std::unique_ptr<cModel>& m) { return m.get() == model; }),
                       m_staticModels.end());
}

void cGame::releaseAnimatedModel(const cAnimInstance* model) {
  for (auto it = m_animatedModels.begin(); it != m_animatedModels.end(); ++it) {
    if (it->second.get() == model) {
      // The attack data is tied to this instance and has to be forgotten while the instance still
      // exists.
      m_characterAttacks.forget(model);
      m_animatedModels.erase(it);
      // The erase has made the iterator invalid, so the loop must not go on.
      return;
    }
  }
}

// Searches by address and gives the stored key, number included; an empty string means the figure
// is not in the list.
std::string cGame::animatedModelKey(const cAnimInstance* model) const {
  for (const auto& entry : m_animatedModels)
    if (entry.second.get() == model) return entry.first;
  return std::string();
}

void cGame::setLight(const cVector3& light) {
  const bool wasOff = !lightIsOn(m_lightPosition);
  m_lightPosition = light;
  // Shadows are prepared here only if the light was off until now. With the light already on, a
  // call changes nothing but the stored position.
  if (!wasOff) return;
  if (m_hooks.prepareModelShadows) {
    for (auto& model : m_staticModels) m_hooks.prepareModelShadows(*model, light);
    for (auto& model : m_itemModels) m_hooks.prepareModelShadows(*model, light);
  }
  for (auto& entry : m_animatedModels) entry.second->prepareShadows(light);
}

// ---- Frame steps ----

void cGame::animateModels(uint32_t, eGameState state) {
  // In other states, such as the menu, the figures keep their poses and no footsteps sound.
  if (state != GS_PLAYING && state != GS_DIALOGUE && state != GS_CINEMATIC) return;
  // The models follow their own clock (the wall clock unless a demo runs), not the frame time.
  const float now = static_cast<float>(m_hooks.animationClock ? m_hooks.animationClock() : platform::ticks());
  int count = 0;
  cAnimInstance* heroModel = m_player && m_player->nodeKind() == cWorldNode::NODE_ANIMATED
                                 ? static_cast<cAnimatedObject*>(m_player)->model()
                                 : nullptr;
  // The cast gives null for the passive controller that createPlayerObject() falls back on, and
  // the attack steps of the hero are then skipped.
  const auto* heroController =
      m_player ? dynamic_cast<const cPlayerController*>(m_player->controller()) : nullptr;
  // The attack steps enclose the animation step: the count of started attacks goes in before the
  // figures move, and afterHeroStep() sees the frames they have reached.
  if (heroModel && heroController) m_characterAttacks.beforeHeroStep(*heroModel, heroController->attacksStarted(), now);
  for (auto& entry : m_animatedModels) {
    cAnimInstance& figure = *entry.second;
    m_characterAttacks.beforeStep(figure, now);
    figure.step(now, fireAnimationEnd);
    m_characterAttacks.afterStep(figure, now);
    ++count;
  }
  if (heroModel && heroController) cCharacterAttacks::afterHeroStep(*heroModel, heroController->attackAnimation());
  cRenderer* renderer = cRenderer::instance();
  renderer->addMessage("%d models animated", count);
  // The poses of every model in one word (a demo's playback must show the same ones), and the
  // hero's animations by name.
  uint32_t poses = 2166136261u;
  // FNV-1a over the four bytes of a value, lowest byte first, so the result does not depend on the
  // byte order of the machine. The multiplication wraps at 32 bits, which is part of the method.
  const auto mix = [&poses](int32_t value) {
    for (int shift = 0; shift < 32; shift += 8) poses = (poses ^ ((static_cast<uint32_t>(value) >> shift) & 0xffu)) * 16777619u;
  };
  for (const auto& entry : m_animatedModels) {
    const cAnimInstance& figure = *entry.second;
    for (int i = 0; i < figure.channelCount(); ++i) {
      const cAnimChannel& ch = figure.channel(i);
      mix(ch.currentAnimation);
      mix(ch.currentFrame);
      mix(ch.nextFrame);
      // Rounded to thousandths, so a blend of 0.2504 enters as 250 and tiny differences in the
      // floating-point result do not change the word.
      mix(static_cast<int32_t>(std::lround(ch.blend * 1000.0f)));
    }
  }
  renderer->addMessage("Poses %08x", poses);
  const cAnimInstance* hero = heroModel;
  if (hero && state != GS_DIALOGUE) {
    // 0.4 - (-0.85) = 1.25, the distance from the centre of the body down to the lowest point of
    // the capsule.
    const float feetBelow = PLAYER_CAPSULE.radius - PLAYER_CAPSULE.end.y;
    m_footsteps.step(*hero, m_player->position(), feetBelow, !m_player->airborne(), m_levelGeometry);
  }
  renderer->addMessage("Footsteps %d on %s", m_footsteps.count(), cFootsteps::surfaceName(m_footsteps.lastSurface()));
  if (hero && hero->channelCount() > cAnimModel::PART_UPPER) {
    const auto describe = [hero](int part, const char** name, int* frame) {
      const cAnimChannel& ch = hero->channel(part);
      // The animation index may lie outside the records; the name is then shown as "-" instead of
      // being read out of bounds.
      const bool known = ch.currentAnimation >= 0 && ch.currentAnimation < ch.recordCount();
      *name = known ? ch.records[ch.currentAnimation].name : "-";
      *frame = ch.currentFrame;
    };
    const char* legs = nullptr;
    const char* torso = nullptr;
    int legsFrame = 0, torsoFrame = 0;
    describe(cAnimModel::PART_LOWER, &legs, &legsFrame);
    describe(cAnimModel::PART_UPPER, &torso, &torsoFrame);
    renderer->addMessage("Player animation legs %.40s %d torso %.40s %d", legs, legsFrame, torso, torsoFrame);
  }
}

void cGame::viewStep(uint32_t, eGameState* state) {
  // The cinematic also keeps the view while it remembers GS_CINEMATIC and the current state is a
  // different one; otherwise the player camera would take over in between.
  if (*state == GS_CINEMATIC || m_cinematic.rememberedState() == GS_CINEMATIC) {
    cinematicStep(state);
    return;
  }
  m_camera.apply();
}

void cGame::cinematicStep(eGameState* state) { m_cinematic.step(state, m_fadeColour); }

void cGame::drawLevel() {
  m_levelGeometry.setFrustum(cFrustum::instance());
  m_levelGeometry.draw();
}

// In first person the camera sits in the hero, so his model is left out, except while a cinematic
// is past frame 0 and looks from its own eye.
bool cGame::drawPlayerModel() const { return !(m_camera.target && m_camera.firstPerson && m_cinematic.frame() == 0); }

void cGame::updateEnvironment(uint32_t frameTime) {
  if (m_hooks.updateEnvironment) m_hooks.updateEnvironment(frameTime);
}

// The level switch comes second on purpose of order: both steps set the music volume, and during a
// fade the later value has to win.
void cGame::overlayStep() {
  if (m_actionCounter > 0) stepActionMusic();
  if (m_levelSwitch > 0) stepLevelSwitch();
}

float cGame::configuredMusicVolume() { return cConsole::instance()->settings().musicVolume; }

void cGame::stepActionMusic() {
  // The mood rises three times as fast as it fades. Volume follows the counter up to 100: at 50
  // the music plays at half the configured volume, and from 100 upwards at all of it.
  m_actionCounter += m_actionRising ? 3 : -1;
  if (m_actionCounter > ACTION_TOP) {
    m_actionCounter = ACTION_TOP;
    m_actionRising = 0;
  }
  cAudioSystem* audio = cAudioSystem::instance();
  const float volume = configuredMusicVolume();
  if (m_actionCounter > 0) {
    audio->setMusicVolume(volume * static_cast<float>(std::min(m_actionCounter, 100)) / 100.0f);
    return;
  }
  // The mood is over; the level's own music does not come back until something starts it.
  m_actionCounter = 0;
  // Stopped before the volume is restored, or the end of the action music would be heard at full
  // volume.
  audio->stopMusic();
  audio->setMusicVolume(volume);
}

void cGame::intensity() {
  // Only the first call starts the music. Further calls while the counter runs just make it rise
  // again, so the piece does not start over. The counter begins at 1 because overlayStep() ignores
  // 0.
  if (m_actionCounter == 0) {
    m_actionCounter = 1;
    cAudioSystem* audio = cAudioSystem::instance();
    audio->stopMusic();
    audio->playMusic(ACTION_MUSIC);
    audio->setMusicVolume(0.0f);
  }
  // Used as a flag here: stepActionMusic() only asks whether it is zero.
  m_actionRising = ACTION_TOP;
}

// One step of the fade: a black rectangle over the finished frame, more opaque each time, while
// the music gets quieter. Once the counter passes 255 the fade is over and the level is loaded, or
// the menu or the end picture is shown.
void cGame::stepLevelSwitch() {
  cRenderer* renderer = cRenderer::instance();
  if (renderer->hasWindow()) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor4ub(0, 0, 0, static_cast<GLubyte>(std::min(m_levelSwitch, 255)));
    const int w = static_cast<int>(renderer->width());
    const int h = static_cast<int>(renderer->height());
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(w, 0);
    glVertex2i(w, h);
    glVertex2i(0, h);
    glEnd();
    glPopAttrib();
  }
  // At a counter of 128 this is half the configured volume, at 192 a quarter.
  cAudioSystem::instance()->setMusicVolume(configuredMusicVolume() * static_cast<float>(256 - m_levelSwitch) /
                                           256.0f);
  m_levelSwitch += LEVEL_SWITCH_STEP;
  if (m_levelSwitch <= 255) return;
  m_actionCounter = 0;
  m_actionRising = 0;
  // Back to 0 before anything is loaded, so that the fade does not run again and swapLevel()
  // accepts requests.
  m_levelSwitch = 0;
  // The end is a name and not a level file, so it has to be caught before loadGame() tries to read
  // it.
  if (m_levelFile == END_LEVEL) {
    showEndPicture();
    return;
  }
  renderer->showLoadingScreen();
  cAudioSystem::instance()->stopMusic();
  // swapLevel() could not read its target and saved nothing. The message is moved over because
  // returnToMainMenu() shows m_loadProblem.
  if (!m_swapProblem.empty()) {
    m_loadProblem = m_swapProblem;
    m_swapProblem.clear();
    returnToMainMenu();
    return;
  }
  // Serves both callers of the fade: after swapLevel() the save names the new level, after
  // restartFromSave() it is the last one written.
  if (loadGame(m_playerName) != 0) returnToMainMenu();
}

// The level that was running stays loaded behind the menu; the menu shows the problem.
void cGame::returnToMainMenu() {
  cConsole* console = cConsole::instance();
  console->openMainMenu();
  if (m_hooks.showMenuProblem && !m_loadProblem.empty()) m_hooks.showMenuProblem(m_loadProblem);
  console->setSavedState(GS_PLAYING);
  // No state pointer reaches this method, so the change to the menu travels through the event
  // queue.
  cEventQueue::instance()->post(cEventQueue::EVENT_GAME_STATE, nullptr, nullptr, static_cast<float>(GS_MENU));
}

// Blocks for END_PICTURE_MS and then pushes SDL_QUIT, so the program ends the same way as when the
// window is closed. Without a window only the wait and the quit remain.
void cGame::showEndPicture() {
  cRenderer* renderer = cRenderer::instance();
  if (renderer->hasWindow()) {
    // Loaded on first use; -1 marks a texture that is not there yet.
    if (m_menuTexture == -1) m_menuTexture = renderer->loadTexture(MENU_PICTURE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer->setProjection(true);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColor4ub(255, 255, 255, 255);
    if (m_menuTexture >= 0) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_menuTexture));
    }
    // Half of 481 x 69, rounded down, which centres the cut-out. In a window of 800 x 600 it
    // covers x 160 to 641 and y 265 to 334.
    const int x = static_cast<int>(renderer->width() / 2) - 240;
    const int y = static_cast<int>(renderer->height() / 2) - 35;
    // The 481 x 69 pixel area at (48, 95) of the 1024 x 1024 menu picture, in texture pixels
    // as every cut-out of the menu and intro pictures is given (v counts up from the bottom).
    const float u0 = 48.0f / 1024.0f, u1 = (48.0f + 481.0f) / 1024.0f;
    const float v0 = 95.0f / 1024.0f, v1 = (95.0f + 69.0f) / 1024.0f;
    drawTexturedRect(x, y, x + 481, y + 69, u0, v0, u1, v1);
    glPopAttrib();
    renderer->present();
  }
  platform::sleepMs(END_PICTURE_MS);
  SDL_Event quit;
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// ---- Services ----

void cGame::damagePlayer(int32_t amount) {
  if (m_hooks.damagePlayer) {
    m_hooks.damagePlayer(amount);
    return;
  }
  // A negative amount heals, but not above the maximum: 90 points with an amount of -20 and a
  // maximum of 100 end at 100.
  m_hp = std::min(m_hp - amount, m_maxHp);
}

// Starts the fade without saving, so whatever happened since the last save is lost when loadGame()
// runs at its end.
void cGame::restartFromSave() { m_levelSwitch = 1; }

void cGame::runCinematic(int32_t index) {
  const cCmlNode* root = m_level->root();
  if (!root || index < 0) return;
  // The index counts the root's children of every kind, not just cinematics, so the kind has to be
  // checked before starting.
  const cCmlNode* element = root->child(static_cast<size_t>(index));
  if (!element || element->kind != cCmlNode::KIND_CINEMATIC) {
    cLogMgr::instance()->error("Level child %d is not a cinematic", index);
    return;
  }
  m_cinematic.start(element);
}

void cGame::swapLevel(const std::string& file, const std::string& spawnPoint) {
  // A fade is already running; a second request would overwrite the level and spawn point it is
  // about to load.
  if (m_levelSwitch != 0) return;
  // A saved game pointing at a level that cannot be read could never be loaded again, so the
  // target is read before anything is saved.
  if (file != END_LEVEL) {
    // A throwaway script, loaded without services and with logging off, since a readable file is
    // loaded once more after the fade.
    cCmlScript probe;
    probe.setLogging(false);
    if (probe.load(file) != 0) {
      cLogMgr::instance()->error("Unable to change to the level %s", file.c_str());
      m_swapProblem = unreadableLevel(file);
      cLogMgr::instance()->error(m_swapProblem);
      // The fade runs in this case as well and ends in the menu with m_swapProblem.
      m_levelSwitch = 1;
      return;
    }
  }
  // Set before saveGame(), which writes these members. From here until the fade ends m_levelFile
  // names the target while the old level is still on screen.
  m_levelFile = file;
  m_spawnPoint = spawnPoint;
  saveGame();
  m_levelSwitch = 1;
}

int32_t cGame::globalSlot(const std::string& name) { return m_globals.slot(name); }

// Without a connected hook every item is unknown: -1 here, and null from findItem().
int32_t cGame::cServices::findItemIndex(const std::string& name) {
  return m_game.m_hooks.findItemIndex ? m_game.m_hooks.findItemIndex(name) : -1;
}

const cItemDef* cGame::cServices::findItem(const std::string& name) {
  return m_game.m_hooks.findItem ? m_game.m_hooks.findItem(name) : nullptr;
}

void cGame::cServices::preloadSound(const std::string& name) { cAudioSystem::instance()->loadSound(name, true, false); }

// ---- Reports ----

cVector3 cGame::playerPosition() const { return m_player ? m_player->position() : cVector3(); }

// Without a player the direction is still a unit vector, along negative z, so callers need no
// special case for a zero length.
cVector3 cGame::playerDirection() const { return m_player ? m_player->direction() : cVector3(0.0f, 0.0f, -1.0f); }

cVector3 cGame::cameraPosition() const { return m_cinematic.frame() > 0 ? m_cinematic.eye() : m_camera.eye(); }

cVector3 cGame::cameraDirection() const { return m_camera.viewDirection(); }

// ---- Saved games ----

bool cGame::gameLoaded() const { return m_playerName != cRecordList::reservedName("UNLOADED"); }

void cGame::saveGame() {
  cConsole* console = cConsole::instance();
  m_settingsName = console->currentSettingsName();
  if (m_settingsName.empty()) m_settingsName = cRecordList::reservedName("LATEST");
  // A hero who kept the shipped settings refers to them by name; they are never rewritten.
  if (m_settingsName != cSettingsFile::DEFAULT) console->saveSettings(m_settingsName);
  // Brings m_inventory up to date with what the hero carries; the save below copies it from there.
  if (m_hooks.storeInventory) m_hooks.storeInventory(&m_inventory);
  cSavedGame game;
  game.inventory = m_inventory;
  game.playerName = m_playerName;
  game.spawnPoint = m_spawnPoint;
  game.levelFile = m_levelFile;
  game.settingsName = m_settingsName;
  m_savedGames.save(game);
}

int32_t cGame::loadGame(const std::string& playerName) {
  m_loadProblem.clear();
  // Kept aside because the inventory is replaced below, while the selected slot is meant to
  // survive a reload.
  const int32_t selection = m_inventory.selected;
  cSavedGame game;
  if (m_savedGames.load(playerName, &game) != 0) {
    // A record that is found but did not load is damaged; otherwise the player has no saved game.
    if (m_savedGames.findPlayer(playerName) >= 0)
      setLoadProblem("The saved game of %s is damaged.", playerName.c_str());
    else
      setLoadProblem("There is no saved game of %s.", playerName.c_str());
    return -1;
  }
  if (game.levelFile.empty()) {
    setLoadProblem("The saved game of %s is damaged.", playerName.c_str());
    return -1;
  }
  // Nothing of the session changes until the saved game's level has been read.
  std::unique_ptr<cCmlScript> script = readLevel(game.levelFile);
  if (!script) return -1;
  m_inventory = game.inventory;
  m_playerName = game.playerName;
  m_spawnPoint = game.spawnPoint;
  m_levelFile = game.levelFile;
  m_settingsName = game.settingsName;
  cConsole* console = cConsole::instance();
  if (console->loadSettings(m_settingsName) != 0) {
    // The name changes together with the settings, so the session no longer refers to settings
    // that could not be loaded.
    m_settingsName = cRecordList::reservedName("DEFAULT");
    console->loadSettings(m_settingsName);
  }
  // The result is not used: a missing landscape leaves its message in m_loadProblem, and the last
  // line turns that into -1. By then the session has already changed to the loaded game.
  startLevel(std::move(script), m_levelFile);
  if (m_hooks.showStats) m_hooks.showStats();
  m_levelSwitch = 0;
  m_swapProblem.clear();
  m_maxHp = cConfigMgr::instance()->getInt("character", "MAX_HP");
  m_hp = m_maxHp;
  const int32_t entries = static_cast<int32_t>(m_inventory.entries.size());
  // Slot 5 with three entries becomes 2, and an empty inventory gives 0. The hooks below get the
  // corrected value, with the inventory restored before the selected item is taken up.
  m_inventory.selected = entries > 0 ? std::min(std::max(selection, 0), entries - 1) : 0;
  if (m_hooks.restoreInventory) m_hooks.restoreInventory(m_inventory);
  if (m_hooks.restoreHealth) m_hooks.restoreHealth();
  if (m_hooks.takeUpSelectedItem) m_hooks.takeUpSelectedItem();
  return m_loadProblem.empty() ? 0 : -1;
}

int32_t cGame::newGame(const std::string& playerName, const std::string& settingsName) {
  m_loadProblem.clear();
  // Without a first level there is no game to start, and no saved game is written for it.
  std::unique_ptr<cCmlScript> script = readLevel(FIRST_LEVEL);
  if (!script) return -1;
  m_inventory = cStoredInventory();
  // The emptied inventory has to reach the hook before saveGame(), which asks for the inventory
  // again through storeInventory and would otherwise save the items of the previous hero.
  if (m_hooks.restoreInventory) m_hooks.restoreInventory(m_inventory);
  if (m_hooks.restoreHealth) m_hooks.restoreHealth();
  m_playerName = playerName;
  m_spawnPoint = FIRST_SPAWN_POINT;
  m_levelFile = FIRST_LEVEL;
  m_settingsName = settingsName;
  m_hp = m_maxHp;
  m_levelSwitch = 0;
  m_swapProblem.clear();
  // Saved before the level starts, so a restart has a game to go back to from the first moment.
  saveGame();
  startLevel(std::move(script), FIRST_LEVEL);
  return m_loadProblem.empty() ? 0 : -1;
}

int32_t cGame::listPlayers(std::vector<std::string>* names) const { return m_savedGames.listPlayers(names); }

// A result of 0 or more means that the player has a record, even one that cannot be loaded;
// loadGame() tells its two messages apart by this.
int32_t cGame::findPlayer(const std::string& playerName, uint32_t* count, long* recordsStart) const {
  return m_savedGames.findPlayer(playerName, count, recordsStart);
}
