#ifndef MORROWGLEAM_WORLD_OBJECTMANAGER_H
#define MORROWGLEAM_WORLD_OBJECTMANAGER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "app/GameState.h"
#include "math/Geometry.h"

class cController;
class cWorldObject;

// Owns every object of the running level and answers the questions weapons, scripts and the
// camera ask about them. Objects made or destroyed while controllers run are only queued, so
// the list never changes under the update loop.
class cObjectManager {
 public:
  static cObjectManager* instance();
  static void destroy();

  void update(uint32_t elapsedMs, eGameState* state);
  void draw(bool drawPlayer);

  // Joins the list at the end of this frame's update.
  void queueAdd(std::unique_ptr<cWorldObject> object);
  // Stops the object at once; it leaves the list at the end of this frame's update.
  void queueDestroy(cWorldObject* object);
  void destroyObject(cWorldObject* object);
  // Appends at once, outside the queues: the characters of a level start.
  cWorldObject* add(std::unique_ptr<cWorldObject> object);
  void clear();

  // The scripted object whose element's key hashes to the name; null if none.
  cWorldObject* findByName(int32_t hash) const;
  cWorldObject* findTouching(const cWorldObject* object) const;
  cWorldObject* firstHitBySegment(const cWorldObject* excluded, cSegment segment) const;
  cWorldObject* findInSphere(const cWorldObject* excluded, const cSphere& sphere) const;
  bool sphereBlocked(const cSphere& sphere, const cWorldObject* excluded) const;
  // The player and every scripted object, active or not.
  void collectCharacters(std::vector<cController*>& list) const;

  size_t count() const { return m_objects.size(); }
  cWorldObject* object(size_t index) const { return m_objects[index].get(); }
  // Moves an object and its body together.
  void moveObject(size_t index, const cVector3& d);

  cWorldObject* player() const { return m_player; }
  void setPlayer(cWorldObject* player) { m_player = player; }

 private:
  cObjectManager() = default;
  bool isCandidate(const cWorldObject* object, const cWorldObject* excluded) const;

  std::vector<std::unique_ptr<cWorldObject>> m_objects;
  std::vector<cWorldObject*> m_destroyQueue;
  std::vector<std::unique_ptr<cWorldObject>> m_addQueue;
  cWorldObject* m_player = nullptr;
};

#endif
