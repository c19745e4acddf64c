#ifndef MORROWGLEAM_WORLD_OBJECTSPAWN_H
#define MORROWGLEAM_WORLD_OBJECTSPAWN_H

#include <functional>
#include <memory>

#include "math/Vector3.h"

class cCamera;
struct cCapsule;
class cPlayerController;
class cWorldObject;

// The player at a level start.

// Gives the object a collision body of the capsule (with the player's movement flags) and a
// player controller looking through the camera; returns the controller.
cPlayerController* attachPlayer(cWorldObject* object, const cCapsule& capsule, cCamera* camera);

// Gives the object the player's capsule (from 0.35 above to 0.85 below its position, radius
// 0.4) and a player controller looking through the camera, appends it to the object manager at
// once and makes it the manager's player.
cPlayerController* createPlayerCharacter(std::unique_ptr<cWorldObject> object, const cVector3& position,
                                         cCamera* camera);

#endif
