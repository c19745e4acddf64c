#ifndef MORROWGLEAM_WORLD_LEVELOBJECTLOADER_H
#define MORROWGLEAM_WORLD_LEVELOBJECTLOADER_H

#include <functional>
#include <string>

class cAnimInstance;
class cCmlNode;
class cModel;
class cWorldObject;

// Where the models of level objects come from: the session's caches, which load a model the
// first time it is named and hand out the same model (or a new instance of the same
// character) afterwards. A hook that is unset, or answers null, leaves the object without a
// model.
struct cLevelModelSource {
  std::function<cModel*(const std::string& file)> loadModel;
  std::function<cAnimInstance*(const std::string& directory, const std::string& name)> loadLevelAnimatedModel;
};

// Builds the world object an `object` element of a level script describes (its look, its
// place, its scripted controller and its collision body) and queues it on the object manager.
// Returns the queued object, or null when the element has no appearance or physics, or an
// appearance of an unknown type.
cWorldObject* loadLevelObject(cCmlNode* element, const cLevelModelSource& models);

#endif
