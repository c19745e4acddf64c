#ifndef MORROWGLEAM_WORLD_ANIMATEDOBJECT_H
#define MORROWGLEAM_WORLD_ANIMATEDOBJECT_H

#include <cstdint>
#include <memory>

#include "math/Vector3.h"
#include "world/WorldObject.h"

class cAnimInstance;

// A character or other animated thing, showing an animation instance the session owns. It
// draws like a static prop (shaded and shadowed near the camera, plain far away) and passes
// the animation controls of its instance through for scripts and the player.
class cAnimatedObject : public cWorldObject {
 public:
  explicit cAnimatedObject(cAnimInstance* model = nullptr);

  // The instance learns its owner too, for the animation-end reactions.
  void setController(std::unique_ptr<cController> controller) override;
  void drawShadowVolume(cVector3 light) override;
  void draw() override;
  void releaseModel() override;

  cAnimInstance* model() const { return m_model; }

  // Both animations by one name hash, or one of them.
  void setAnimation(int32_t nameHash);
  void setLegsAnimation(int32_t nameHash);
  void setTorsoAnimation(int32_t nameHash);
  void setPlaying(bool playing);
  void setLoop(bool loop);
  bool isPlaying() const;
  int32_t legsAnimation() const;
  int32_t torsoAnimation() const;

  bool shadowReady = false;
  cVector3 objectLight;

 private:
  cAnimInstance* m_model;
};

#endif
