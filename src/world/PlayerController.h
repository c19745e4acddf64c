#ifndef MORROWGLEAM_WORLD_PLAYERCONTROLLER_H
#define MORROWGLEAM_WORLD_PLAYERCONTROLLER_H

#include <cstdint>
#include <functional>
#include <string>

#include "math/Vector3.h"
#include "world/Controller.h"

class cAnimInstance;
class cCamera;
class cConsole;
class cGameObject;
class cItemDef;

// Turns the bound commands into the player's movement, animations and weapon use. Every
// displacement goes to the collision world; the carried velocity makes jumps and falls.
class cPlayerController : public cController {
 public:
  // The player's animations, in the order the animation topic names them.
  enum eAnimation {
    ANIM_IDLE, ANIM_WALK, ANIM_RUN, ANIM_JUMP, ANIM_JUMPDOWN, ANIM_CROUCH, ANIM_CROUCHIDLE, ANIM_CROUCHWALK,
    ANIM_STAND, ANIM_DEATH1, ANIM_FALL, ANIM_PISTOLSHOOT, ANIM_PISTOLRELOAD, ANIM_PISTOLDOWN, ANIM_PISTOLUP,
    ANIM_PISTOLHIT2, ANIM_BODYHIT1, ANIM_BODYHIT2, ANIM_CROSSBOWSHOOT, ANIM_CROSSBOWRELOAD, ANIM_CROSSBOWDOWN,
    ANIM_CROSSBOWUP, ANIM_CROSSBOWHIT, ANIM_SNIPERRIFLESHOOT, ANIM_SNIPERRIFLERELOAD, ANIM_SNIPERRIFLEDOWN,
    ANIM_SNIPERRIFLEUP, ANIM_SNIPERRIFLEHIT, ANIM_ROCKTHROW, ANIM_ROCKDOWN, ANIM_ROCKUP, ANIM_COUNT
  };
  enum eMoveState { STATE_IDLE = 0, STATE_WALK = 1, STATE_RUN = 2, STATE_RISING = 3, STATE_FALLING = 4,
                    STATE_FALL_LIMIT = 5 };

  // Command numbers, relative to the bank of the camera mode where banked.
  enum eCommand {
    CMD_FORWARD = 0, CMD_BACKWARD = 1, CMD_LEFT = 2, CMD_RIGHT = 3, CMD_RUN = 4, CMD_USE = 5, CMD_JUMP = 6,
    CMD_FIRE = 7, CMD_ZOOM_IN = 10, CMD_ZOOM_OUT = 11, CMD_NEXT_ITEM = 13, CMD_PREVIOUS_ITEM = 14,
    CMD_SWITCH_VIEW = 20
  };
  static constexpr int FIRST_PERSON_BANK = 16;
  static constexpr int32_t LOCK_MS = 250;
  static constexpr uint32_t MOVE_FLAGS = 11;

  // What the player's moves do to the game around it; an unconnected hook is skipped.
  struct cHooks {
    // Hurts (positive) or heals (negative) the player.
    std::function<void(int amount)> damagePlayer;
    // The death animation has played out.
    std::function<void()> restartFromSave;
    std::function<void()> showStats;
    // The dialogue's own commands, while a dialogue runs.
    std::function<void(eGameState* state)> dialogueInput;
    // The one the hero talks to while a dialogue runs; null when nobody is known.
    std::function<const cWorldObject*()> dialogueSpeaker;
    // A sound of the player's own (jump, landing); positional sounds by their name hash.
    std::function<void(const std::string& name)> playSound;
    std::function<void(int32_t nameHash, const cVector3& at)> playSoundAt;
  };

  // The body animation the controller drives: the player's animated model unless a test
  // installs its own.
  struct cBody {
    std::function<int32_t()> legsAnimation;
    std::function<int32_t()> torsoAnimation;
    std::function<bool()> isPlaying;
    // Starts the animation on legs and torso, looping or once.
    std::function<void(int32_t id, bool loop)> start;
    // Picks an animation on one channel only (cinematic tracks).
    std::function<void(int channel, int32_t nameHash)> select;
    // Starts an animation on one channel alone, looping or once, with that channel's own
    // playing and loop flags; the torso joins the legs' frame when both play the same one.
    std::function<void(int channel, int32_t id, bool loop)> startChannel;
    // The playing flag of one channel.
    std::function<bool(int channel)> channelPlaying;
  };
  static constexpr int CHANNEL_LEGS = 0;
  static constexpr int CHANNEL_TORSO = 1;

  // Caches MAX_HOLD, REGENTIME and the animation ids; sounds go to the audio system until the
  // hooks say otherwise.
  cPlayerController(cWorldObject* worldObject, cCamera* camera);

  void update(uint32_t elapsedMs, eGameState* gameState) override;
  int32_t kind() const override { return KIND_PLAYER; }
  void onCollision(const cVector3& normal) override;

  // The effect of the weapon in hand: a shot, a throw or a blow.
  void fire();
  // Takes up the equipped item of the current inventory.
  void refreshItem();

  // One frame of the player's cinematic track. speed <= -256 means none; hashes of 0 and null
  // vectors (or nearly null ones) leave that part alone.
  void applyCinematicFrame(float speed, int32_t upperHash, int32_t lowerHash, const cVector3* position,
                           const cVector3* direction);
  void stopCinematicMotion();
  // Enters the scripted object as a vehicle unless the player already sits in one.
  void enterVehicle(cGameObject* vehicle);

  void setModel(cAnimInstance* model);
  void setBody(cBody body) { m_body = std::move(body); }
  void setCamera(cCamera* camera) { m_camera = camera; }
  cHooks& hooks() { return m_hooks; }

  int32_t animationId(int animation) const { return m_animationIds[animation]; }
  const cVector3& velocity() const { return m_velocity; }
  void setVelocity(const cVector3& v) { m_velocity = v; }
  int32_t actionFrame() const { return m_actionFrame; }
  int32_t holdTime() const { return m_holdTime; }
  int32_t maxHold() const { return m_maxHold; }
  int32_t regenAccumulator() const { return m_regenAccumulator; }
  const cItemDef* item() const { return m_item; }
  int32_t moveState() const { return m_moveState; }
  cGameObject* vehicleObject() const { return m_vehicleObject; }
  const cVector3& cinematicDirection() const { return m_cinematicDirection; }
  // The attack animation the torso plays for the action in hand, 0 when none does.
  int32_t attackAnimation() const { return m_attack; }
  // How many attacks the torso has been given so far (each restarts its animation).
  int32_t attacksStarted() const { return m_attacksStarted; }
  // The animation that shows using an item: the shot, the throw or the blow of its kind.
  int attackFor(const cItemDef& item) const;
  float cinematicSpeed() const { return m_cinematicSpeed; }

 private:
  int bank() const;
  bool commandActive(int command);
  bool commandKeyDown(int command);
  void cinematicStep();
  void inventoryStep();
  // False when the free camera took the frame.
  bool viewStep();
  void viewCommands();
  bool deathStep();
  void useStep();
  // Turns the camera onto the speaker for the length of a dialogue.
  void dialogueView();
  const cWorldObject* likelySpeaker() const;
  void fireAndItemStep(uint32_t elapsedMs);
  cVector3 airborneMove(int32_t* state);
  cVector3 groundMove(int32_t* state);
  cVector3 groundDirection(int32_t* state);
  void regenerate(uint32_t elapsedMs);
  void animate(int32_t state);
  void startAnimation(int animation, bool loop);
  // Starts a motion of the whole body, or of the legs alone while an attack plays on the torso.
  void startMotion(int animation, bool loop, bool attacking);
  void startAttack();
  // True while the torso still plays the attack it was given; forgets an attack that ended
  // or that something else (a hit, a cinematic) replaced.
  bool attackStep();
  // After an attack the torso takes up again what the legs play.
  void torsoFollowsLegs(int32_t legs, int32_t torso);
  void landed(int32_t legsBefore);
  void weaponActionStep();
  cVector3 shotBase() const;
  bool takeOneUnit();
  void fireBallistic(const cItemDef& used, const cVector3& base);
  void fireProjectile(const cItemDef& used, const cVector3& base);
  void fireMelee(const cItemDef& used, const cVector3& base);
  void playOwnSound(const std::string& name);

  cConsole* m_input;
  cCamera* m_camera;
  cVector3 m_velocity;
  cVector3 m_cinematicDirection;
  float m_cinematicSpeed = 0.0f;
  int32_t m_actionFrame = -1;
  const cItemDef* m_item = nullptr;
  int32_t m_animationIds[ANIM_COUNT] = {};
  int32_t m_holdTime = 0;
  int32_t m_maxHold = 0;
  int32_t m_regenTime = 0;
  int32_t m_regenAccumulator = 0;
  cGameObject* m_vehicleObject = nullptr;
  // Only compared with the objects still alive, never followed: it may be gone.
  const cWorldObject* m_lastUsed = nullptr;
  int32_t m_moveState = STATE_IDLE;
  int32_t m_attack = 0;
  int32_t m_attacksStarted = 0;
  bool m_torsoAfterAttack = false;
  cBody m_body;
  cHooks m_hooks;
};

#endif
