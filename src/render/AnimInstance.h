#ifndef MORROWGLEAM_RENDER_ANIMINSTANCE_H
#define MORROWGLEAM_RENDER_ANIMINSTANCE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector3.h"
#include "render/AnimModel.h"

class cAnimMesh;
class cController;

// The animation state of one part of one instance.
struct cAnimChannel {
  std::vector<cAnimationRecord> records;
  int numFrames = 0;
  int numTags = 0;
  int32_t tagBlockLength = 0;
  int currentAnimation = 0;
  int currentFrame = 0;
  int nextFrame = 0;
  std::vector<cTagRecord> tags;
  cController* owner = nullptr;
  bool playing = true;
  bool loop = true;
  float blend = 0.0f;
  float lastChange = 0.0f;

  explicit cAnimChannel(const cAnimPart& part);
  int recordCount() const { return static_cast<int>(records.size()); }
  // The tag that places child i in the given frame, or null when the channel has none there.
  const cTagRecord* tag(int frame, int index) const;
  // One game frame: advances at most one animation frame, on the wall clock now (ms). True
  // when an animation that does not loop has just come to its end.
  bool step(float now);
};

// What a world object shows: a shared character with an animation state of its own.
class cAnimInstance {
 public:
  enum eWalk { WALK_PLAIN, WALK_CEL_SHADED, WALK_SHADOW_VOLUME, WALK_PREPARE };

  // Sees each part of a walk with the channel that draws it, and the tag matrices between.
  class cVisitor {
   public:
    virtual ~cVisitor() = default;
    virtual void part(cAnimPart& part, const cAnimChannel& channel, const cVector3& light) = 0;
    virtual void enterChild(const cMatrix&) {}
    virtual void leaveChild() {}
  };

  explicit cAnimInstance(std::shared_ptr<cAnimModel> model, int instanceNumber = 0);

  cAnimModel* model() const { return m_model.get(); }
  const std::shared_ptr<cAnimModel>& sharedModel() const { return m_model; }
  int instanceNumber() const { return m_instanceNumber; }
  int channelCount() const { return static_cast<int>(m_channels.size()); }
  cAnimChannel& channel(int index) { return m_channels[index]; }
  const cAnimChannel& channel(int index) const { return m_channels[index]; }

  void drawPlain();
  void drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture);
  void drawShadowVolume(const cVector3& light, bool recompute);
  void prepareShadows(const cVector3& light);
  // The walk every draw shares, from the lower body up.
  void walk(eWalk mode, const cVector3& light, cVisitor& visitor);

  void selectAnimation(int channelIndex, int32_t nameHash);
  void setAnimation(int32_t legsHash, int32_t torsoHash);
  void setPlaying(bool playing);
  void setLoop(bool loop);
  bool isPlaying() const;
  void setOwner(cController* owner);
  int32_t legsAnimation() const { return m_legsAnimation; }
  int32_t torsoAnimation() const { return m_torsoAnimation; }
  bool headShadow() const { return m_headShadow; }
  void setHeadShadow(bool on) { m_headShadow = on; }

  // The game session's per-frame step: legs and torso always, the weapon only when it has
  // animations, the head never. onAnimationEnd gets the owner of a torso or weapon channel
  // whose animation has just played out.
  void step(float now, const std::function<void(cController*)>& onAnimationEnd = nullptr);

  // Vertex positions of the mesh being drawn; sized for the largest frame of the character.
  cVector3* poseBuffer() { return m_pose.data(); }

  // One mesh's shadow volume as this instance last extruded it, and what it was extruded for:
  // the two stencil passes of a frame draw the same volume, and a figure that holds still
  // under a still light keeps it from frame to frame.
  struct sVolume {
    const cAnimMesh* mesh = nullptr;
    int dataVersion = -1;
    int frameA = -1, frameB = -1;
    float blend = 0.0f, extrusion = 0.0f;
    cVector3 light;
    std::vector<cVector3> quads;
    bool madeFor(const cAnimMesh& mesh, const cAnimChannel& ch, const cVector3& light, float extrusion) const;
  };
  // The silhouette quads of the index-th mesh of the shadow walk, for the channel's pose, the
  // light and the current extrusion length (lit faces recomputed): the kept ones when none of
  // those changed since they were made.
  const std::vector<cVector3>& shadowQuads(size_t index, cAnimMesh& mesh, const cAnimChannel& ch,
                                           const cVector3& light);
  // How many volumes were extruded anew since the instance was made.
  int extrusions() const { return m_extrusions; }

 private:
  void walkPart(cAnimPart& part, eWalk mode, const cVector3& light, cVisitor& visitor);

  std::shared_ptr<cAnimModel> m_model;
  int m_instanceNumber = 0;
  std::vector<cAnimChannel> m_channels;
  int32_t m_legsAnimation = 0;
  int32_t m_torsoAnimation = 0;
  std::vector<cVector3> m_pose;
  std::vector<sVolume> m_volumes;
  int m_extrusions = 0;
  int m_walkIndex = 0;
  bool m_walking = false;
  bool m_headShadow = true;
};

#endif
