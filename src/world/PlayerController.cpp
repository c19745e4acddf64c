/*
 * Turns input into the hero's movement, attacks, item use and animation, one step per update().
 * The game state picks the branch; while playing, the order is view, death, use, fire, move,
 * animate and weapon action, and later steps read what earlier ones set. m_velocity carries motion
 * from one update to the next, m_actionFrame times a running attack (-1 when there is none), and
 * m_item caches the equipped item, which refreshItem() renews after the inventory may have
 * changed. The model is reached through the callbacks that setModel() installs, and cinematics
 * feed in their motion through applyCinematicFrame().
 */
#include "world/PlayerController.h"

#include <cmath>

#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "render/AnimInstance.h"
#include "script/CmlHash.h"
#include "script/CmlNode.h"
#include "script/Inventory.h"
#include "script/ItemDef.h"
#include "ui/Console.h"
#include "world/Camera.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/ObjectSpawn.h"
#include "world/WorldObject.h"

namespace {

// The order must match the ANIM_ constants: the constructor stores the hash for entry i in
// m_animationIds[i], and the rest of the code looks it up by constant.
const char* const ANIMATION_KEYS[cPlayerController::ANIM_COUNT] = {
    "IDLE",          "WALK",           "RUN",          "JUMP",           "JUMPDOWN",          "CROUCH",
    "CROUCHIDLE",    "CROUCHWALK",     "STAND",        "DEATH1",         "FALL",              "PISTOLSHOOT",
    "PISTOLRELOAD",  "PISTOLDOWN",     "PISTOLUP",     "PISTOLHIT2",     "BODYHIT1",          "BODYHIT2",
    "CROSSBOWSHOOT", "CROSSBOWRELOAD", "CROSSBOWDOWN", "CROSSBOWUP",     "CROSSBOWHIT",       "SNIPERRIFLESHOOT",
    "SNIPERRIFLERELOAD", "SNIPERRIFLEDOWN", "SNIPERRIFLEUP", "SNIPERRIFLEHIT", "ROCKTHROW", "ROCKDOWN",
    "ROCKUP"};

const char* const JUMP_SOUND = "sounds\\hopp";
const char* const LANDING_SOUND = "sounds\\landa";
const cVector3 WORLD_UP(0.0f, 1.0f, 0.0f);
constexpr float MOVE_THRESHOLD = 0.01f;
// Compared with a squared length, so a vector shorter than about 0.0003 counts as not given.
constexpr float VECTOR_GIVEN = 1e-7f;
// A cinematic speed at or below this means the frame names no speed and the current one stays.
constexpr float NO_CINEMATIC_SPEED = -256.0f;
constexpr float MOUSE_TURN_FACTOR = 50.0f;
constexpr float KEY_TURN_FACTOR = 1000.0f;
constexpr float AIR_LIMIT_SHARE = 0.2f;
constexpr float FALL_LIMIT_MARGIN = 0.1f;

float movement(const char* key) { return cConfigMgr::instance()->getFloat("movement", key); }

float squared(const cVector3& v) { return cVector3::dot(v, v); }

float clampMagnitude(float value, float limit) { return std::fabs(value) > limit ? signOf(value) * limit : value; }

cInventory* inventory() { return cInventory::current(); }

}  // namespace

cPlayerController::cPlayerController(cWorldObject* worldObject, cCamera* camera)
    : cController(worldObject), m_input(cConsole::instance()), m_camera(camera) {
  m_active = true;
  cConfigMgr* config = cConfigMgr::instance();
  // These values are read once, so a later change to them does not reach this controller; the
  // movement() values are read again at each use.
  m_maxHold = config->getInt("input", "MAX_HOLD");
  m_regenTime = config->getInt("character", "REGENTIME");
  for (int i = 0; i < ANIM_COUNT; ++i) m_animationIds[i] = cmlHash(config->getString("animation", ANIMATION_KEYS[i]));
  m_hooks.playSound = [](const std::string& name) { cAudioSystem::instance()->playSound(name, false, false); };
  m_hooks.playSoundAt = [](int32_t hash, const cVector3& at) { cAudioSystem::instance()->playSoundAt(hash, at); };
}

// The callbacks keep the raw model pointer, so the model must outlive them or be replaced through
// another call. A null model empties the set, and the callers test each callback before using it.
void cPlayerController::setModel(cAnimInstance* model) {
  if (!model) {
    m_body = cBody();
    return;
  }
  model->setOwner(this);
  m_body.legsAnimation = [model] { return model->legsAnimation(); };
  m_body.torsoAnimation = [model] { return model->torsoAnimation(); };
  m_body.isPlaying = [model] { return model->isPlaying(); };
  m_body.start = [model](int32_t id, bool loop) {
    // One id goes to both channels, so this starts a motion of the whole body, unlike startChannel
    // below.
    model->setAnimation(id, id);
    model->setPlaying(true);
    model->setLoop(loop);
  };
  m_body.select = [model](int channel, int32_t hash) { model->selectAnimation(channel, hash); };
  m_body.startChannel = [model](int channel, int32_t id, bool loop) {
    if (channel < 0 || channel >= model->channelCount()) return;
    model->selectAnimation(channel, id);
    cAnimChannel& ch = model->channel(channel);
    ch.playing = true;
    ch.loop = loop;
    // A motion of the whole body has the same frame numbers on both channels: the torso that
    // takes it up again joins the legs where they are instead of starting the cycle over.
    if (channel != CHANNEL_TORSO || model->torsoAnimation() != id || model->legsAnimation() != id) return;
    const cAnimChannel& legs = model->channel(CHANNEL_LEGS);
    ch.currentFrame = legs.currentFrame;
    ch.nextFrame = legs.nextFrame;
    ch.blend = legs.blend;
    ch.lastChange = legs.lastChange;
  };
  m_body.channelPlaying = [model](int channel) {
    return channel >= 0 && channel < model->channelCount() && model->channel(channel).playing;
  };
}

// Sideways velocity is replaced, not added to, so repeated contacts don't build up speed. The
// vertical part changes only when the normal points down.
void cPlayerController::onCollision(const cVector3& normal) {
  m_velocity.x = movement("SLOPE_BOUNCE") * normal.x;
  m_velocity.z = movement("SLOPE_BOUNCE") * normal.z;
  if (normal.y < 0.0f) m_velocity.y = movement("SNAP_GROUND");
}

// Added to a command number to reach the first-person set of bindings.
int cPlayerController::bank() const { return m_camera && m_camera->firstPerson ? FIRST_PERSON_BANK : 0; }

bool cPlayerController::commandActive(int command) { return m_input->isCommandActive(command); }

bool cPlayerController::commandKeyDown(int command) {
  // Keeps a command outside the table, with its bank already added, from indexing past the
  // bindings.
  if (command < 0 || command >= cSettings::BINDING_COUNT) return false;
  return m_input->isKeyDown(m_input->settings().bindings[command]);
}

void cPlayerController::update(uint32_t elapsedMs, eGameState* gameState) {
  // Without a game state the controller behaves as if the game were being played.
  const eGameState state = gameState ? *gameState : GS_PLAYING;
  if (state == GS_CINEMATIC) {
    cinematicStep();
    return;
  }
  if (state == GS_INVENTORY) {
    inventoryStep();
    return;
  }
  if (state == GS_DIALOGUE) {
    dialogueView();
    if (m_hooks.dialogueInput) m_hooks.dialogueInput(gameState);
    return;
  }
  if (m_camera) m_camera->clearFocus();
  if (state != GS_PLAYING || !m_active || !m_worldObject) return;
  // A camera without a target flies freely, and the hero then takes no commands at all.
  if (!viewStep()) return;
  viewCommands();
  if (deathStep()) return;
  useStep();
  fireAndItemStep(elapsedMs);

  int32_t moveState = STATE_IDLE;
  const bool airborne = m_worldObject->airborne();
  const cVector3 d = airborne ? airborneMove(&moveState) : groundMove(&moveState);
  // d is the distance for one update; the elapsed time does not enter into it. The hero regains
  // health only in updates where he stands on the ground and asks for no move.
  if (squared(d) > MOVE_THRESHOLD * MOVE_THRESHOLD || airborne)
    m_worldObject->requestMove(d, MOVE_FLAGS, movement("SNAP_GROUND"));
  else
    regenerate(elapsedMs);
  m_moveState = moveState;
  // Must follow fireAndItemStep(), so that an attack started in this update already holds the
  // torso when the motion for the legs is chosen.
  animate(moveState);
  weaponActionStep();
}

void cPlayerController::cinematicStep() {
  if (!m_worldObject) return;
  const cVector3 d = m_cinematicDirection * m_cinematicSpeed;
  if (squared(d) > MOVE_THRESHOLD * MOVE_THRESHOLD || m_worldObject->airborne())
    m_worldObject->requestMove(d, MOVE_FLAGS, movement("SNAP_GROUND"));
}

void cPlayerController::inventoryStep() {
  cInventory* carried = inventory();
  if (carried) {
    struct sStep {
      int command;
      int dx, dy;
    };
    const sStep steps[] = {{CMD_FORWARD, 0, -1}, {CMD_BACKWARD, 0, 1}, {CMD_LEFT, -1, 0}, {CMD_RIGHT, 1, 0}};
    for (const sStep& step : steps) {
      if (!commandActive(bank() + step.command)) continue;
      carried->moveSelection(step.dx, step.dy);
      // The lock takes the command without its bank, while the test above includes it. It keeps a
      // held key from racing through the inventory, one cell per update.
      m_input->lockCommand(step.command, LOCK_MS);
    }
  }
  refreshItem();
}

bool cPlayerController::viewStep() {
  if (!m_camera) return true;
  const int view = m_camera->firstPerson || !m_camera->target ? cSettings::VIEW_FIRST_PERSON : cSettings::VIEW_THIRD_PERSON;
  float a = 0.0f;
  float b = 0.0f;
  if (m_input->cameraInput(&a, &b, view)) {
    m_camera->mouseLook(a, b);
    // In first person the hero turns with the look, so that he faces where the eye points.
    if (m_camera->firstPerson && m_camera->target) m_worldObject->turn(a * MOUSE_TURN_FACTOR);
  }
  if (!m_camera->target) {
    m_camera->freeFly();
    return false;
  }
  return true;
}

void cPlayerController::viewCommands() {
  if (!m_camera) return;
  if (commandActive(CMD_SWITCH_VIEW)) {
    m_camera->toggleMode();
    // The view switch shares its repeat lock with the run modifier, whose delay is too short
    // to keep a held key from switching back and forth.
    m_input->lockCommand(CMD_SWITCH_VIEW % cSettings::COMMAND_COUNT, LOCK_MS);
  }
  if (commandActive(bank() + CMD_ZOOM_IN)) m_camera->zoom(-movement("ZOOM_SPEED"));
  if (commandActive(bank() + CMD_ZOOM_OUT)) m_camera->zoom(movement("ZOOM_SPEED"));
}

bool cPlayerController::deathStep() {
  if (!m_body.legsAnimation || m_body.legsAnimation() != m_animationIds[ANIM_DEATH1]) return false;
  if (m_body.isPlaying && !m_body.isPlaying()) {
    // Being inactive stops the later updates before they get here, so the restart is asked for
    // once. While the animation still plays, the true returned below keeps the dying hero from
    // using, firing or moving.
    m_active = false;
    if (m_hooks.restartFromSave) m_hooks.restartFromSave();
  }
  return true;
}

void cPlayerController::useStep() {
  if (!commandActive(bank() + CMD_USE)) return;
  cWorldObject* touching = cObjectManager::instance()->findTouching(m_worldObject);
  if (!touching || !touching->controller() || touching->controller()->kind() != KIND_SCRIPTED) return;
  // Noted before the reaction runs, so that a dialogue it opens can find its speaker.
  // likelySpeaker() compares this pointer with listed objects without following it, so it may
  // outlast the object.
  m_lastUsed = touching;
  static_cast<cGameObject*>(touching->controller())->fireReaction(REACTION_CONTEXT);
  refreshItem();
}

void cPlayerController::dialogueView() {
  if (!m_camera || !m_worldObject || m_camera->target != m_worldObject) return;
  const cWorldObject* speaker = m_hooks.dialogueSpeaker ? m_hooks.dialogueSpeaker() : nullptr;
  if (!speaker) speaker = likelySpeaker();
  if (!speaker || speaker == m_worldObject) {
    m_camera->clearFocus();
    return;
  }
  // The speaker's head stands as high above its position as the hero's pivot above his.
  m_camera->setFocus(speaker->position() + m_camera->pivotOffset);
}

// Without word from the dialogue, the speaker is the one the hero last used when it is still
// near, else the nearest scripted object within talking range.
const cWorldObject* cPlayerController::likelySpeaker() const {
  constexpr float TALKING_RANGE = 6.0f;
  const cObjectManager* objects = cObjectManager::instance();
  const cVector3 here = m_worldObject->position();
  const cWorldObject* nearest = nullptr;
  float best = TALKING_RANGE * TALKING_RANGE;
  for (size_t i = 0; i < objects->count(); ++i) {
    const cWorldObject* other = objects->object(i);
    if (!other || other == m_worldObject || !other->controller()) continue;
    if (other->controller()->kind() != KIND_SCRIPTED || !other->controller()->active()) continue;
    const float d = squared(other->position() - here);
    // The last used object wins over a nearer one: at distance 5 it is chosen even if another
    // stands at 2, wherever the two are in the list. At 6 or more it has no precedence.
    if (other == m_lastUsed && d < TALKING_RANGE * TALKING_RANGE) return other;
    if (d < best) {
      best = d;
      nearest = other;
    }
  }
  return nearest;
}

void cPlayerController::fireAndItemStep(uint32_t elapsedMs) {
  const int b = bank();
  // A hold time above 0 with no action running means a throw is being charged. It grows by the
  // elapsed milliseconds up to m_maxHold, and letting go of the key starts the attack.
  if (m_holdTime > 0 && m_actionFrame == -1) {
    if (commandKeyDown(b + CMD_FIRE)) {
      m_holdTime += static_cast<int32_t>(elapsedMs);
      if (m_holdTime > m_maxHold) m_holdTime = m_maxHold;
    } else {
      m_actionFrame = 0;
      startAttack();
    }
  } else if (commandActive(b + CMD_FIRE) && m_actionFrame == -1 && m_item &&
             m_item->weaponType != cItemDef::WEAPON_NONE) {
    if (m_item->weaponType == cItemDef::WEAPON_PROJECTILE && m_item->charge) {
      // 1 rather than 0, because the branch above recognises a charge by a hold time above 0.
      m_holdTime = 1;
    } else if (m_item->weaponType == cItemDef::WEAPON_PROJECTILE) {
      // Nothing to charge, so the full hold time is filled in and fireProjectile() gives the shot
      // its whole speed.
      m_holdTime = m_maxHold;
      m_actionFrame = 0;
      startAttack();
    } else {
      m_actionFrame = 0;
      startAttack();
    }
  }
  const int steps[2][2] = {{CMD_NEXT_ITEM, 1}, {CMD_PREVIOUS_ITEM, -1}};
  for (const auto& step : steps) {
    // The item can't be changed during an attack, since weaponActionStep() reads its timing from
    // m_item.
    if (!commandActive(b + step[0]) || m_actionFrame != -1) continue;
    if (cInventory* carried = inventory()) carried->cycleSelection(step[1]);
    refreshItem();
  }
}

cVector3 cPlayerController::airborneMove(int32_t* state) {
  *state = m_velocity.y > 0.0f ? STATE_RISING : STATE_FALLING;
  // The state was chosen before gravity is taken off, so the update in which the rise ends still
  // counts as rising.
  m_velocity.y -= movement("GRAVITY");
  const float r = m_worldObject->bodyRadius();
  // Keeps one step of falling shorter than the body's radius: with a radius of 0.4 it is at most
  // 0.3, and sideways at most 0.2 * 0.4 = 0.08 along each axis.
  const float fallLimit = r - FALL_LIMIT_MARGIN;
  if (m_velocity.y <= -fallLimit) {
    m_velocity.y = -fallLimit;
    *state = STATE_FALL_LIMIT;
  }
  m_velocity.x = clampMagnitude(m_velocity.x, AIR_LIMIT_SHARE * r);
  m_velocity.z = clampMagnitude(m_velocity.z, AIR_LIMIT_SHARE * r);
  return m_velocity;
}

cVector3 cPlayerController::groundDirection(int32_t* state) {
  const int b = bank();
  const bool forward = commandActive(b + CMD_FORWARD);
  const bool backward = commandActive(b + CMD_BACKWARD);
  const bool left = commandActive(b + CMD_LEFT);
  const bool right = commandActive(b + CMD_RIGHT);
  const bool firstPerson = m_camera && m_camera->firstPerson;
  cVector3 d;
  if (m_camera && !firstPerson && m_input->settings().relativeToCamera) {
    if (forward) d += m_camera->viewDirection();
    if (backward) d -= m_camera->viewDirection();
    if (right) d += m_camera->side();
    if (left) d -= m_camera->side();
    if (forward || backward || left || right) {
      // Looking up or down must not slow the walk or lift the hero, so the direction is flattened
      // before it is brought to length 1. Opposite keys cancel out to zero; he then keeps his
      // facing, though the state is still walking.
      d.y = 0.0f;
      if (squared(d) > 0.0f) {
        cVector3::normalize(d);
        m_worldObject->setDirection(d);
      }
      *state = STATE_WALK;
    }
    return d;
  }
  // A copy taken before any turn below, so turning with the keys changes the walking direction
  // from the next update on.
  const cVector3 f = m_worldObject->direction();
  if (forward) d += f;
  if (backward) d -= f;
  bool strafed = false;
  if (firstPerson) {
    const cVector3 side = cVector3::normalized(cVector3::cross(f, WORLD_UP));
    if (left) d -= side;
    if (right) d += side;
    strafed = left || right;
  } else {
    const float turnStep = m_input->settings().sensitivity * KEY_TURN_FACTOR;
    if (left) m_worldObject->turn(-turnStep);
    if (right) m_worldObject->turn(turnStep);
  }
  if (forward || backward || strafed) {
    // Makes a diagonal as fast as a straight walk: forward plus right has length 1.41 before this
    // and 1 after it.
    if (squared(d) > 0.0f) cVector3::normalize(d);
    *state = STATE_WALK;
  }
  return d;
}

cVector3 cPlayerController::groundMove(int32_t* state) {
  cVector3 d = groundDirection(state);
  const bool runHeld = m_input->isCommandActive(CMD_RUN);
  // The run key inverts the setting: with walking as the default it makes the hero run, otherwise
  // it makes him walk. Doubling the state relies on idle being 0 and run being twice walk.
  if ((m_input->settings().walkDefault != 0) == runHeld) {
    *state *= 2;
    d *= movement("RUN_SPEED");
  } else {
    d *= movement("WALK_SPEED");
  }
  // Left-over velocity counts in full for this update and then fades. With a friction of 0.5, a
  // push of 0.08 adds 0.08, then 0.04, then 0.02.
  d += m_velocity;
  m_velocity *= movement("FRICTION");
  if (commandActive(bank() + CMD_JUMP)) {
    d.y = m_worldObject->bodyRadius() * movement("JUMP_SPEED");
    // Stored after friction was applied, so the take-off is not damped and the run carries on into
    // airborneMove(), which limits it.
    m_velocity = d;
    playOwnSound(JUMP_SOUND);
  }
  return d;
}

void cPlayerController::regenerate(uint32_t elapsedMs) {
  m_regenAccumulator += static_cast<int32_t>(elapsedMs);
  // Without this return, a time of 0 or less would keep the loop below from ending.
  if (m_regenTime <= 0) return;
  int points = 0;
  // With 1000 ms per point, 2500 ms gives 2 points and leaves 500 for later; exactly 1000 still
  // waits. The sum is kept while the hero moves, not reset.
  while (m_regenAccumulator > m_regenTime) {
    m_regenAccumulator -= m_regenTime;
    ++points;
  }
  // Negative damage heals.
  if (points > 0 && m_hooks.damagePlayer) m_hooks.damagePlayer(-points);
}

void cPlayerController::startAnimation(int animation, bool loop) {
  if (m_body.start) m_body.start(m_animationIds[animation], loop);
}

void cPlayerController::landed(int32_t legsBefore) {
  // legsBefore must be read before the new motion starts. The sound belongs to legs that were
  // still in the jump; legs already in the fall animation land silently.
  if (legsBefore == m_animationIds[ANIM_JUMP]) playOwnSound(LANDING_SOUND);
}

int cPlayerController::attackFor(const cItemDef& item) const {
  switch (item.weaponType) {
    case cItemDef::WEAPON_BALLISTIC:
      return ANIM_PISTOLSHOOT;
    case cItemDef::WEAPON_PROJECTILE:
      // What is thrown is charged by holding fire; what is shot (bolts) leaves at once.
      return item.charge ? ANIM_ROCKTHROW : ANIM_CROSSBOWSHOOT;
    case cItemDef::WEAPON_MELEE:
      return ANIM_PISTOLHIT2;
    default:
      return -1;
  }
}

void cPlayerController::startAttack() {
  // Without a model no animation starts, but the action frame set by the caller still counts, so
  // the shot is fired all the same.
  if (!m_item || !m_body.startChannel) return;
  const int animation = attackFor(*m_item);
  if (animation < 0) return;
  m_attack = m_animationIds[animation];
  ++m_attacksStarted;
  m_body.startChannel(CHANNEL_TORSO, m_attack, false);
}

// Tells whether the attack still holds the torso. The first update that finds it finished or
// replaced clears m_attack, where 0 means no attack.
bool cPlayerController::attackStep() {
  if (m_attack == 0) return false;
  const bool same = m_body.torsoAnimation && m_body.torsoAnimation() == m_attack;
  const bool playing = m_body.channelPlaying && m_body.channelPlaying(CHANNEL_TORSO);
  if (same && playing) return true;
  // Only an attack that played out hands the torso back; a hit or a track chose its own.
  m_torsoAfterAttack = same;
  m_attack = 0;
  return false;
}

void cPlayerController::startMotion(int animation, bool loop, bool attacking) {
  // During an attack only the legs take the new motion, because a start on both channels would cut
  // the attack off.
  if (attacking && m_body.startChannel)
    m_body.startChannel(CHANNEL_LEGS, m_animationIds[animation], loop);
  else
    startAnimation(animation, loop);
}

void cPlayerController::torsoFollowsLegs(int32_t legs, int32_t torso) {
  if (!m_torsoAfterAttack) return;
  // Cleared before the other tests, so one finished attack hands the torso back at most once.
  m_torsoAfterAttack = false;
  if (torso == legs || !m_body.startChannel) return;
  const int motions[] = {ANIM_IDLE, ANIM_WALK, ANIM_RUN, ANIM_JUMP, ANIM_FALL};
  for (int motion : motions) {
    if (legs != m_animationIds[motion]) continue;
    const bool loop = motion != ANIM_JUMP;
    m_body.startChannel(CHANNEL_TORSO, legs, loop);
    return;
  }
  // Legs in a pose of their own (a landing, a crouch): the torso breathes with the idle.
  m_body.startChannel(CHANNEL_TORSO, m_animationIds[ANIM_IDLE], true);
}

void cPlayerController::animate(int32_t state) {
  if (!m_body.legsAnimation || !m_body.torsoAnimation) return;
  const bool attacking = attackStep();
  // Read before any motion starts below, since landed() needs the animation the legs come from.
  const int32_t legs = m_body.legsAnimation();
  const int32_t torso = m_body.torsoAnimation();
  const int32_t* ids = m_animationIds;
  switch (state) {
    case STATE_IDLE: {
      if (attacking) {
        // The shot plays to its end; the legs come to rest under it.
        if (legs != ids[ANIM_IDLE]) {
          startMotion(ANIM_IDLE, true, true);
          landed(legs);
        }
        break;
      }
      // Idle looks at the torso, not the legs, so that a body hit can play to its end before the
      // idle motion replaces it.
      const bool hit = torso == ids[ANIM_BODYHIT1] || torso == ids[ANIM_BODYHIT2];
      const bool hitOver = m_body.isPlaying && !m_body.isPlaying();
      if (torso != ids[ANIM_IDLE] && (!hit || hitOver)) {
        // The legs are already idling, so only the torso is brought back; starting both would make
        // the legs' cycle jump.
        if (legs == ids[ANIM_IDLE] && m_torsoAfterAttack) {
          torsoFollowsLegs(legs, torso);
        } else {
          startAnimation(ANIM_IDLE, true);
          landed(legs);
        }
      }
      break;
    }
    case STATE_RUN:
      // Started only on a change: doing so in each update would hold the motion at its beginning.
      if (legs != ids[ANIM_RUN]) {
        startMotion(ANIM_RUN, true, attacking);
        landed(legs);
      }
      break;
    case STATE_WALK:
      if (legs != ids[ANIM_WALK]) {
        startMotion(ANIM_WALK, true, attacking);
        landed(legs);
      }
      break;
    case STATE_RISING:
      if (legs != ids[ANIM_JUMP]) startMotion(ANIM_JUMP, false, attacking);
      break;
    case STATE_FALL_LIMIT:
      if (legs != ids[ANIM_FALL]) startMotion(ANIM_FALL, true, attacking);
      break;
    // STATE_FALLING ends up here and keeps the current motion, usually the jump, until the fall
    // limit is reached.
    default:
      break;
  }
  if (!attacking && m_body.legsAnimation && m_body.torsoAnimation)
    torsoFollowsLegs(m_body.legsAnimation(), m_body.torsoAnimation());
}

void cPlayerController::weaponActionStep() {
  // Counts updates, not milliseconds. With the action at 3 and a length of 10, the fourth call
  // fires, and the twelfth finds 11 and sets -2, which the increment turns into -1, ready for the
  // next attack.
  if (m_actionFrame < 0) return;
  if (m_item && m_actionFrame == m_item->animationAction) fire();
  // fire() may have refreshed m_item to null, so it is tested again here; with no item the action
  // ends at once.
  if (!m_item || m_actionFrame > m_item->animationLength) m_actionFrame = -2;
  m_actionFrame += 1;
}

cVector3 cPlayerController::shotBase() const {
  return m_worldObject->position() + (m_camera ? m_camera->pivotOffset : cVector3());
}

bool cPlayerController::takeOneUnit() {
  cInventory* carried = inventory();
  if (!carried || carried->entryCount() == 0 || carried->selectedCount() <= 0) return false;
  carried->consumeSelected(1);
  if (m_hooks.showStats) m_hooks.showStats();
  return true;
}

void cPlayerController::fire() {
  if (!m_item || !m_worldObject) return;
  // Kept apart from m_item, which the fire methods refresh, so the sound below is that of the item
  // actually used.
  const cItemDef* used = m_item;
  const cVector3 base = shotBase();
  switch (used->weaponType) {
    case cItemDef::WEAPON_BALLISTIC:
      // With nothing left to spend, the shot ends here without a hit or a sound. Melee spends
      // nothing.
      if (!takeOneUnit()) return;
      fireBallistic(*used, base);
      break;
    case cItemDef::WEAPON_PROJECTILE:
      if (!takeOneUnit()) return;
      fireProjectile(*used, base);
      break;
    case cItemDef::WEAPON_MELEE:
      fireMelee(*used, base);
      break;
    default:
      return;
  }
  if (used->useSound != 0 && m_hooks.playSoundAt) m_hooks.playSoundAt(used->useSound, m_worldObject->position());
  m_holdTime = 0;
}

void cPlayerController::fireBallistic(const cItemDef& used, const cVector3& base) {
  const bool firstPerson = m_camera && m_camera->firstPerson;
  const cVector3 d = firstPerson ? m_camera->viewDirection() : m_worldObject->direction();
  const cSegment shot(base, base + d * static_cast<float>(used.range));
  cWorldObject* hit = cObjectManager::instance()->firstHitBySegment(m_worldObject, shot);
  // The hit is posted as an event, not applied here. hit->controller() can't be null, because the
  // search considers only objects with an active controller.
  if (hit) cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, this, hit->controller(), static_cast<float>(used.damage));
  refreshItem();
}

void cPlayerController::fireProjectile(const cItemDef& used, const cVector3& base) {
  const bool firstPerson = m_camera && m_camera->firstPerson;
  const cVector3 f = m_worldObject->direction();
  // Starts the projectile beyond both radii, so it does not overlap the hero's bounding sphere as
  // it leaves.
  const cVector3 start = base + f * (m_worldObject->boundingRadius() + used.radius);
  // In third person the throw is tilted upwards by half the forward length, about 27 degrees for a
  // level facing.
  cVector3 v = firstPerson ? m_camera->viewDirection() : cVector3::normalized(f + cVector3(0.0f, 0.5f, 0.0f));
  // A hold limit of 0 or less has no charge to divide by: such throws leave at full speed.
  const float share = m_maxHold > 0 ? static_cast<float>(m_holdTime) / static_cast<float>(m_maxHold) : 1.0f;
  // Half the maximum hold gives half the speed: 500 of 1000 ms and a maximum speed of 2 give 1.
  v = v * (used.maxSpeed * share);
  cObjectManager::instance()->spawnProjectile(&used, start, v);
  refreshItem();
}

void cPlayerController::fireMelee(const cItemDef& used, const cVector3& base) {
  cVector3 forward, left, up;
  if (m_camera && m_camera->firstPerson) {
    forward = m_camera->viewDirection();
    left = -m_camera->side();
    up = cVector3::normalized(cVector3::cross(forward, left));
  } else {
    forward = m_worldObject->direction();
    left = cVector3::normalized(cVector3(forward.z, 0.0f, -forward.x));
    up = WORLD_UP;
  }
  const cVector3& offset = used.vector;
  // The item's offset counts x to the right, y up and z backwards, so a negative z reaches
  // forward. Facing (0, 0, -1), an offset of (0.2, 0, -1) puts the centre at base + (0.2, 0, -1).
  const cVector3 centre = base - forward * offset.z + up * offset.y - left * offset.x;
  const cSphere sphere(centre.x, centre.y, centre.z, used.radius);
  cWorldObject* hit = cObjectManager::instance()->findInSphere(m_worldObject, sphere);
  if (hit) cEventQueue::instance()->post(cEventQueue::EVENT_MELEE_HIT, this, hit->controller(), static_cast<float>(used.damage));
}

void cPlayerController::refreshItem() {
  // m_item is a borrowed pointer, so this has to run after anything that may change what is
  // equipped.
  cInventory* carried = inventory();
  m_item = carried ? carried->equippedItem() : nullptr;
}

void cPlayerController::playOwnSound(const std::string& name) {
  if (m_hooks.playSound) m_hooks.playSound(name);
}

void cPlayerController::applyCinematicFrame(float speed, int32_t upperHash, int32_t lowerHash,
                                            const cVector3* position, const cVector3* direction) {
  // Each value may be left out, and what is left out keeps its old setting: a low speed, a hash of
  // 0, a null or near-zero vector. A position at the very origin therefore counts as not given.
  if (speed > NO_CINEMATIC_SPEED) m_cinematicSpeed = speed;
  if (upperHash != 0 && m_body.select) m_body.select(CHANNEL_TORSO, upperHash);
  if (lowerHash != 0 && m_body.select) m_body.select(CHANNEL_LEGS, lowerHash);
  if (position && squared(*position) > VECTOR_GIVEN && m_worldObject) {
    // Worked out before setPosition(), because the body has to move by the same distance as the
    // object.
    const cVector3 d = *position - m_worldObject->position();
    m_worldObject->setPosition(*position);
    m_worldObject->translateBody(d);
  }
  if (direction && squared(*direction) > VECTOR_GIVEN) {
    m_cinematicDirection = *direction;
    if (m_worldObject) m_worldObject->setDirection(*direction);
  }
}

void cPlayerController::stopCinematicMotion() {
  // With both at zero, cinematicStep() asks for no move unless the hero is in the air.
  m_cinematicDirection = cVector3();
  m_cinematicSpeed = 0.0f;
}

void cPlayerController::enterVehicle(cGameObject* vehicle) {
  // A vehicle already entered stays the current one, and further calls do nothing. Switching the
  // new one's controller off takes it out of the object manager's updates and its touch, shot and
  // sphere queries.
  if (m_vehicleObject || !vehicle) return;
  vehicle->setActive(false);
  m_vehicleObject = vehicle;
}
