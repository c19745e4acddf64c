#ifndef MORROWGLEAM_WORLD_ANIMATEDOBJECT_H
#define MORROWGLEAM_WORLD_ANIMATEDOBJECT_H

#include <cstdint>
#include <memory>

#include "math/Vector3.h"
#include "world/WorldObject.h"

class cAnimInstance;
class cModel;
struct cMatrix;

// A character or other animated thing, showing an animation instance the session owns. It
// draws like a static prop (shaded and shadowed near the camera, plain far away) and passes
// the animation controls of its instance through for scripts and the player. What it holds
// (a model the session owns, in the item's own axes: muzzle along -z, top along +y) is drawn
// in its right hand, at the upper body's "tag_weapon".
class cAnimatedObject : public cWorldObject {
 public:
  explicit cAnimatedObject(cAnimInstance* model = nullptr);

  // The instance learns its owner too, for the animation-end reactions.
  void setController(std::unique_ptr<cController> controller) override;
  void drawShadowVolume(cVector3 light) override;
  void draw() override;
  void releaseModel() override;

  cAnimInstance* model() const { return m_model; }

  // Null puts the item away.
  void setHeldModel(cModel* item) { m_held = item; }
  cModel* heldModel() const { return m_held; }

  // Where the hand holds an item in the instance's current pose: the lower body's
  // "tag_torso" and the upper body's "tag_weapon", each blended between its channel's two
  // frames; multiplied in that order onto the model-view matrix they place the item. False
  // when the character has no such tags.
  static bool heldItemFrames(const cAnimInstance& figure, cMatrix& torso, cMatrix& hand);
  // Draws an item in the figure's hand, cel-shaded by a light in the figure's frame or, with
  // a zero ramp, textured and unshaded.
  static void drawHeldItem(const cAnimInstance& figure, cModel& item, const cVector3& light, unsigned rampTexture);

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
  cModel* m_held = nullptr;
};

#endif
