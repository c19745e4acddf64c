#ifndef MORROWGLEAM_APP_HELDITEMS_H
#define MORROWGLEAM_APP_HELDITEMS_H

#include <cstdint>
#include <functional>
#include <map>

class cAnimInstance;
class cModel;
class cItemDef;

// Puts into every character's hand the model of the weapon it carries: the hero's equipped
// item, and for the people of a level (objects of type "character", not the creatures, whose
// weapons are their claws and horns) the first weapon among their script's items. modelFor
// gives an item's model, or null when it has none.
void handOutHeldItems(const std::function<cModel*(const cItemDef&)>& modelFor);

// The attacks that level scripts give their characters: a script selects a torso animation that
// the character's list plays once (a shot, a throw, a blow) and uses the item, while the loop
// flag of its last looping animation is still set. Such an attack plays once to its end, and
// the torso then takes up again the looping animation it rested in (joining the legs when they
// play the same one), so that a character neither keeps firing nor freezes in its last pose.
// The hero's attacks are his controller's.
class cCharacterAttacks {
 public:
  // Before the frame's animation step of a scripted character's model, on the clock of the step.
  void beforeStep(cAnimInstance& figure, float now);
  // After it: an attack that has just played out hands the torso back; now is the animation
  // clock of the step.
  void afterStep(cAnimInstance& figure, float now);
  // Before the hero's step: an attack his controller has just started shows its first frame for
  // the frame's full time (attacksStarted counts them).
  void beforeHeroStep(cAnimInstance& hero, int32_t attacksStarted, float now);
  // After it: an attack that has just ended holds its own last frame until the controller hands
  // the torso back, instead of the frame after it (the first of another animation).
  static void afterHeroStep(cAnimInstance& hero, int32_t attack);
  // The models are gone (a level change).
  void clear() {
    m_states.clear();
    m_heroAttacks = -1;
  }
  void forget(const cAnimInstance* figure) { m_states.erase(figure); }
  // The torso animation a character rests in, 0 when none is known yet.
  int32_t restOf(const cAnimInstance* figure) const;
  bool attacking(const cAnimInstance* figure) const;

 private:
  struct sState {
    int32_t rest = 0;
    int32_t attack = 0;
  };
  std::map<const cAnimInstance*, sState> m_states;
  int32_t m_heroAttacks = -1;
};

#endif
