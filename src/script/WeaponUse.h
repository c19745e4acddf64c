#ifndef MORROWGLEAM_SCRIPT_WEAPONUSE_H
#define MORROWGLEAM_SCRIPT_WEAPONUSE_H

#include <cstdint>
#include <functional>

#include "math/Vector3.h"

class cGameObject;
class cItemDef;
class cWorldObject;

// How a scripted character's weapon use aims, shoots and what hit events it queues, and what
// a projectile's impact does. The aim point comes from the script's target word.

typedef std::function<void(int damage)> tWeaponPlayerDamage;

// Skill 0 to 100: how far each spread component may stray. 100 - skill + 1 is the modulus.
int spreadModulus(int skill);
// One random spread component: ((r mod m) - m / 2) * scale.
float spreadComponent(int modulus, float scale);

// A shot along the aim line with a skill spread; posts a ballistic hit on the first object
// in range. Returns the object hit, or null.
cWorldObject* fireBallisticShot(cWorldObject* shooter, const cVector3& aim, const cItemDef& item, int skill);
// The launch velocity of a projectile from start towards the aim point, before the spread:
// straight at maxSpeed for items with a flight delay over 100 ms, else lobbed under the
// item's gravity with the vertical speed u.
cVector3 launchVelocity(const cVector3& start, const cVector3& aim, const cItemDef& item, float u);
// Launches the item's projectile from beside the shooter towards the aim point.
cWorldObject* launchProjectile(cWorldObject* shooter, const cVector3& aim, const cItemDef& item, int skill);
// A blow in the sphere at the item's offset in the attacker's own frame; posts a melee hit.
cWorldObject* meleeBlow(cWorldObject* attacker, const cItemDef& item);
// The use_item procedure after aiming: by weapon type, then the use sound for throws and blows.
// A null item logs the script's mistake.
void useWeaponItem(cWorldObject* user, const cVector3& aim, const cItemDef* item, int skill);

// The whole use_item procedure: aims the user along the target word (cmlUseItemAim), then
// uses the item of its object element's child at that index.
void useItemElement(cGameObject* user, int skill, int32_t itemElement, int32_t targetWord);

// Registers the event queue's handler for projectile impacts: the projectile leaves the level
// and its blast hurts everyone in reach.
void registerProjectileEvents(tWeaponPlayerDamage damagePlayer);

#endif
