/*
 * Gives animated figures the model of the weapon they carry, and makes one-shot torso animations
 * play once and then give way to a looping one. The weapon pass walks the object manager and asks
 * the caller's function for each model. For the attacks, a per-figure state links the calls around
 * an animation step: the one before it notes the resting animation and spots an attack, the one
 * after it restores the rest once the torso has stopped.
 */
#include "app/HeldItems.h"

#include "app/Game.h"
#include "render/AnimInstance.h"
#include "script/CmlNode.h"
#include "script/ItemDef.h"
#include "world/AnimatedObject.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/PlayerController.h"

namespace {

// The first weapon in child order wins; a character without an element, or an element of another
// type, yields null.
const cItemDef* carriedWeapon(const cGameObject& character) {
  const cCmlNode* element = character.element;
  if (!element || element->attribute("type") != "character") return nullptr;
  for (size_t i = 0; i < element->childCount(); ++i) {
    const cCmlNode* child = element->child(i);
    if (child && child->kind == cCmlNode::KIND_ITEM && child->item && child->item->weaponType != cItemDef::WEAPON_NONE)
      return child->item;
  }
  return nullptr;
}

}  // namespace

void handOutHeldItems(const std::function<cModel*(const cItemDef&)>& modelFor) {
  cObjectManager* objects = cObjectManager::instance();
  cWorldObject* hero = cGame::instance()->player();
  for (size_t i = 0; i < objects->count(); ++i) {
    cWorldObject* object = objects->object(i);
    if (!object || object->nodeKind() != cWorldNode::NODE_ANIMATED) continue;
    auto* figure = static_cast<cAnimatedObject*>(object);
    const cItemDef* item = nullptr;
    if (object == hero) {
      const auto* player = dynamic_cast<const cPlayerController*>(object->controller());
      item = player ? player->item() : nullptr;
      // The player may have a non-weapon item selected, which leaves the hand empty.
      if (item && item->weaponType == cItemDef::WEAPON_NONE) item = nullptr;
    } else if (const auto* character = dynamic_cast<const cGameObject*>(object->controller())) {
      item = carriedWeapon(*character);
    }
    // Null is passed on too, so a figure that no longer has a weapon loses its model.
    figure->setHeldModel(item ? modelFor(*item) : nullptr);
  }
}

namespace {

constexpr int LEGS = cAnimModel::PART_LOWER;
constexpr int TORSO = cAnimModel::PART_UPPER;

const cAnimationRecord* currentRecord(const cAnimChannel& channel) {
  const int index = channel.currentAnimation;
  return index >= 0 && index < channel.recordCount() ? &channel.records[index] : nullptr;
}

bool scripted(const cAnimChannel& channel) {
  return channel.owner && channel.owner->kind() == cController::KIND_SCRIPTED;
}

}  // namespace

// Works only on torsos driven by a scripted controller. With rest 3 noted from a looping record, a
// playing one-shot 7 that the legs don't share becomes the attack.
void cCharacterAttacks::beforeStep(cAnimInstance& figure, float now) {
  if (figure.channelCount() <= TORSO) return;
  cAnimChannel& torso = figure.channel(TORSO);
  if (!scripted(torso)) return;
  const cAnimationRecord* record = currentRecord(torso);
  if (!record) return;
  sState& state = m_states[&figure];
  const int32_t shown = figure.torsoAnimation();
  // Something else has changed the torso animation, so the attack is dropped and afterStep will
  // not force the old rest over it.
  if (state.attack != 0 && shown != state.attack) state.attack = 0;
  if (state.attack != 0) return;
  if (record->loopFrames != 0) {
    state.rest = shown;
    return;
  }
  // A once-played torso animation of its own under a looping script: an attack. Its first
  // frame gets its full time.
  if (torso.loop && torso.playing && shown != figure.legsAnimation() && state.rest != 0 && state.rest != shown) {
    // Without this the torso would keep looping, and afterStep, which waits for playing to turn
    // false, would never end the attack.
    torso.loop = false;
    torso.lastChange = now;
    state.attack = shown;
  }
}

void cCharacterAttacks::beforeHeroStep(cAnimInstance& hero, int32_t attacksStarted, float now) {
  // A negative stored count means there is nothing to compare with yet, so the first call only
  // records the number.
  const bool started = m_heroAttacks >= 0 && attacksStarted != m_heroAttacks;
  m_heroAttacks = attacksStarted;
  if (started && hero.channelCount() > TORSO) hero.channel(TORSO).lastChange = now;
}

// Holds a finished attack on its last frame. endFrame is exclusive: with frames 40 to 46, last is
// 45, and a stopped torso at frame 45 about to blend to 40 is pinned to 45.
void cCharacterAttacks::afterHeroStep(cAnimInstance& hero, int32_t attack) {
  if (attack == 0 || hero.channelCount() <= TORSO || hero.torsoAnimation() != attack) return;
  cAnimChannel& torso = hero.channel(TORSO);
  const cAnimationRecord* record = currentRecord(torso);
  if (torso.playing || !record || record->endFrame <= record->firstFrame) return;
  const int last = record->endFrame - 1;
  if (torso.currentFrame < last && torso.nextFrame <= last) return;
  torso.currentFrame = last;
  torso.nextFrame = last;
  torso.blend = 0.0f;
}

void cCharacterAttacks::afterStep(cAnimInstance& figure, float now) {
  auto found = m_states.find(&figure);
  if (found == m_states.end() || found->second.attack == 0) return;
  sState& state = found->second;
  // No channel check is needed here, since beforeStep records an attack only on figures that have
  // a torso channel.
  cAnimChannel& torso = figure.channel(TORSO);
  if (torso.playing) return;
  state.attack = 0;
  figure.selectAnimation(TORSO, state.rest);
  torso.playing = true;
  torso.loop = true;
  // When both halves show the same animation, the torso takes over the legs' frame and timing, so
  // the body moves in phase.
  if (figure.torsoAnimation() == figure.legsAnimation() && figure.channelCount() > LEGS) {
    const cAnimChannel& legs = figure.channel(LEGS);
    torso.currentFrame = legs.currentFrame;
    torso.nextFrame = legs.nextFrame;
    torso.blend = legs.blend;
    torso.lastChange = legs.lastChange;
  } else {
    torso.nextFrame = torso.currentFrame;
    torso.blend = 0.0f;
    torso.lastChange = now;
  }
}

// Zero stands for no resting animation known, which also keeps beforeStep from starting an attack.
int32_t cCharacterAttacks::restOf(const cAnimInstance* figure) const {
  auto found = m_states.find(figure);
  return found == m_states.end() ? 0 : found->second.rest;
}

bool cCharacterAttacks::attacking(const cAnimInstance* figure) const {
  auto found = m_states.find(figure);
  return found != m_states.end() && found->second.attack != 0;
}
