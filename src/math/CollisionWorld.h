#ifndef MORROWGLEAM_MATH_COLLISIONWORLD_H
#define MORROWGLEAM_MATH_COLLISIONWORLD_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "math/BodyGrid.h"
#include "math/CollisionBody.h"
#include "math/Geometry.h"
#include "render/Octree.h"

class cController;

// Touch event types posted by the collision step.
constexpr int TOUCH_LEVEL = 0;  // a mover blocked by the level geometry
constexpr int TOUCH_BODY = 1;   // two bodies overlap

// Free fraction in [0, 1] of a movement against every triangle of the models; 1 means no contact.
float sweepCapsule(const cCapsule& capsule, const cSegment& movement, const cModelList& models, cVector3& normalOut);
bool capsuleOverlapsModels(const cCapsule& capsule, const cModelList& models);
// Free fraction in [0, 1] of a segment from its start to its end through the octree's geometry.
float traceSegment(const cSegment& segment, cOctree& octree);

// Every collision body of the level and the level's collision geometry. Once per frame, after
// the controllers have asked for their movements, step() resolves them in array order.
class cCollisionWorld {
 public:
  // Where touch events go: the event queue, unless a test installs its own.
  typedef std::function<void(int type, cController* first, cController* second)> tEventSink;

  static cCollisionWorld* instance();
  static void destroy();

  // Reads a collision octree file unless that file is already loaded.
  void loadGeometry(const std::string& fileName);
  void addBody(const cCollisionBody& body);
  void removeBody(const cCollisionBody* body);
  void step();

  void moveCharacter(size_t index);
  void moveSimple(size_t index);
  // Whether the capsule, standing for body index, would overlap a solid body; posts the events.
  bool touchBodies(size_t index, const cCapsule& capsule);
  bool sphereOverlapsLevel(const cSphere& sphere);

  cOctree& geometry() { return m_geometry; }
  const std::string& loadedName() const { return m_loadedName; }
  std::vector<cCollisionBody>& bodies() { return m_bodies; }
  void setEventSink(tEventSink sink);
  // Off, every body is tested against every other as in the plain definition of the step; the
  // tests compare the two.
  void setBroadPhase(bool on) { m_broadPhase = on; }

 private:
  cCollisionWorld();
  void relink();
  void post(int type, cController* first, cController* second);
  void collectFor(const cCollisionBody& body);
  void pushOutOfSolids(size_t index);
  // The bodies that may meet the capsule, ascending, in m_candidates.
  void collectCandidates(const cCapsule& capsule);
  void notify(size_t index, const cVector3& vector);

  tEventSink m_events;
  cOctree m_geometry;
  std::vector<cCollisionBody> m_bodies;
  std::string m_loadedName;
  // Reused between movements so the broad phase does not allocate every frame.
  cModelList m_models;
  cBodyGrid m_grid;
  std::vector<uint32_t> m_candidates;
  bool m_broadPhase = true;
  // Within step() the grid follows every movement the world makes itself; the owners' handlers
  // may move bodies too, so after one has run every body is looked at again.
  bool m_stepping = false;
  bool m_handlerRan = false;
};

#endif
