#ifndef MORROWGLEAM_WORLD_PROJECTILECONTROLLER_H
#define MORROWGLEAM_WORLD_PROJECTILECONTROLLER_H

#include <cstdint>

#include "math/Vector3.h"
#include "world/Controller.h"

class cItemDef;

// Flies a thrown or shot projectile: straight while its delay runs, then under the item's
// gravity, until a sphere of the item's radius at its position is blocked. The impact is posted
// as a projectile hit; its handler destroys the projectile and deals the blast.
class cProjectileController : public cController {
 public:
  cProjectileController(cWorldObject* worldObject, const cItemDef* item, const cVector3& position,
                        const cVector3& velocity);

  void update(uint32_t elapsedMs, eGameState* gameState) override;
  int32_t kind() const override { return KIND_PROJECTILE; }

  const cItemDef* item() const { return m_item; }
  const cVector3& position() const { return m_position; }
  const cVector3& velocity() const { return m_velocity; }
  int32_t delay() const { return m_delay; }

 private:
  void accelerate();
  void faceAlong(const cVector3& velocity);
  void impact();

  cVector3 m_velocity;
  cVector3 m_position;
  const cItemDef* m_item;
  int32_t m_delay;
};

#endif
