#ifndef MORROWGLEAM_WORLD_OBJECTSPAWN_H
#define MORROWGLEAM_WORLD_OBJECTSPAWN_H

#include <functional>
#include <memory>

#include "math/Vector3.h"

class cCamera;
class cItemDef;
class cPlayerController;
class cWorldObject;

// Objects made while a level runs: launched projectiles, and the player at a level start.

// Makes the drawable object that carries a projectile's model. The object drawing code connects
// its static object here; without it projectiles are plain, invisible world objects.
typedef std::function<std::unique_ptr<cWorldObject>(const cItemDef& item)> tProjectileObjectFactory;
void setProjectileObjectFactory(tProjectileObjectFactory factory);

// A world object with the item's model and bounding radius and no collision body, flown by a
// projectile controller from position with velocity; it joins the level at the end of the
// frame's update. Returns the queued object.
cWorldObject* spawnProjectile(const cItemDef* item, const cVector3& position, const cVector3& velocity);

// Gives the object the player's capsule (from 0.35 above to 0.85 below its position, radius
// 0.4) and a player controller looking through the camera, appends it to the object manager at
// once and makes it the manager's player.
cPlayerController* createPlayerCharacter(std::unique_ptr<cWorldObject> object, const cVector3& position,
                                         cCamera* camera);

#endif
