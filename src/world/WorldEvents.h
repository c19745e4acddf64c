#ifndef MORROWGLEAM_WORLD_WORLDEVENTS_H
#define MORROWGLEAM_WORLD_WORLDEVENTS_H

#include <functional>

#include "math/Vector3.h"

// The player's share of an event: damage taken, by the game session.
typedef std::function<void(int damage)> tPlayerDamage;

// Registers with the event queue what collisions and hits do to the objects of the level:
// script reactions on scripted objects, damage to the player.
void registerWorldEvents(tPlayerDamage damagePlayer);

// Damage an explosion deals at a distance: full inside the blast radius, falling off linearly
// to nothing at blastRadius + falloff, truncated toward zero.
int explosionDamage(float distance, int damage, float blastRadius, float falloff);
// Deals an explosion's damage to the player and every scripted object in its reach.
void applyExplosion(const cVector3& at, int damage, float blastRadius, float falloff,
                    const tPlayerDamage& damagePlayer);

#endif
