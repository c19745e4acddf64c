#ifndef MORROWGLEAM_WORLD_OBJECTMANAGER_H
#define MORROWGLEAM_WORLD_OBJECTMANAGER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/GameState.h"
#include "math/Geometry.h"
#include "math/Vector3.h"
#include "world/ShadowClip.h"

class cAnimInstance;
class cController;
class cItemDef;
class cModel;
class cWorldObject;

// What the objects need from the running session and from controllers other parts of the
// game own. An unset hook means "nothing there": no light, the camera at the origin, models
// that need no releasing, no controller.
struct cObjectManagerHooks {
  // The scene light; y at -49 or below means no light has been set yet.
  std::function<cVector3()> sceneLight;
  // The eye of the session camera, for the near/far choice of the drawing.
  std::function<cVector3()> cameraPosition;
  // Take a model out of the session's lists when its object goes.
  std::function<void(cModel*)> releaseModel;
  std::function<void(cAnimInstance*)> releaseAnimatedModel;
  // The controller of the player character (controller kind 1).
  std::function<std::unique_ptr<cController>(cWorldObject* object)> makePlayerController;
  // What a fired item looks like, how big it is, and the controller that flies it.
  std::function<cModel*(const cItemDef* definition)> projectileModel;
  std::function<float(const cItemDef* definition)> projectileRadius;
  std::function<std::unique_ptr<cController>(cWorldObject* object, const cItemDef* definition, const cVector3& position,
                                             const cVector3& velocity)>
      makeProjectileController;
};

// Owns every object of the running level and answers the questions weapons, scripts and the
// camera ask about them. Objects made or destroyed while controllers run are only queued, so
// the list never changes under the update loop.
class cObjectManager {
 public:
  // How much the shadow quad darkens what lies in a shadow volume, out of 255.
  static constexpr uint8_t SHADOW_ALPHA = 96;

  static cObjectManager* instance();
  static void destroy();

  void update(uint32_t elapsedMs, eGameState* state);
  // Darkens what lies in the shadow volumes (when shadows are on and the light is above the
  // ground plane), then draws the objects. Without drawPlayer the first object, the player,
  // is neither drawn nor shadowed.
  void draw(bool drawPlayer);
  bool shadowsEnabled() const { return m_shadows; }
  void setShadows(bool on) { m_shadows = on; }

  void setHooks(cObjectManagerHooks hooks) { m_hooks = std::move(hooks); }
  const cObjectManagerHooks& hooks() const { return m_hooks; }
  // The hooks' answers, with their defaults.
  cVector3 sceneLight() const;
  cVector3 cameraPosition() const;

  // Joins the list at the end of this frame's update.
  void queueAdd(std::unique_ptr<cWorldObject> object);
  // Stops the object at once; it leaves the list at the end of this frame's update.
  void queueDestroy(cWorldObject* object);
  void destroyObject(cWorldObject* object);
  // Appends at once, outside the queues: the characters of a level start.
  cWorldObject* add(std::unique_ptr<cWorldObject> object);
  void clear();

  // A character of the level start, appended at once: an animated object with a body from the
  // capsule (relative to the object's origin) and a controller by kind: 0 passive, 1 the
  // player's, anything else none.
  cWorldObject* createCharacter(cAnimInstance* model, const cCapsule& capsule, int32_t controllerKind);
  // A fired item: a static object without a body, flown by its own controller; joins the list
  // at the end of this frame's update.
  cWorldObject* spawnProjectile(const cItemDef* definition, const cVector3& position, const cVector3& velocity);

  // The scripted object whose element's key hashes to the name; null if none. Of objects
  // sharing a name, the first in the list answers.
  cWorldObject* findByName(int32_t hash) const;
  // Files the object again under its current name after its controller or its element changed.
  void renamed(cWorldObject* object);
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
  // The reach and visibility of every volume of this frame; false when no volume can darken
  // anything on screen.
  bool clipShadowVolumes(size_t first, const cVector3& light);
  void drawShadowVolumes(size_t first, const cVector3& light);
  void drawStencilShadows(size_t first, const cVector3& light);
  static void drawDarkening();

  std::vector<cShadowClip> m_volumeClips;
  // Objects joining the list are named at the next lookup (their element may be set after
  // they join); objects leaving it are struck off at once.
  void indexNewNames() const;
  void unindexName(const cWorldObject* object) const;
  void rebuildNames() const;

  // Scripted objects by the hash of their element's name, each name's objects in list order,
  // and the name each object is filed under.
  mutable std::unordered_map<int32_t, std::vector<cWorldObject*>> m_names;
  mutable std::unordered_map<const cWorldObject*, int32_t> m_filedAs;
  // Objects at and after this index of the list have not been filed yet.
  mutable size_t m_firstUnnamed = 0;

  std::vector<std::unique_ptr<cWorldObject>> m_objects;
  std::vector<cWorldObject*> m_destroyQueue;
  std::vector<std::unique_ptr<cWorldObject>> m_addQueue;
  cWorldObject* m_player = nullptr;
  cObjectManagerHooks m_hooks;
  bool m_shadows = false;
};

#endif
