#include "world/LevelObjectLoader.h"

#include <cstdlib>
#include <memory>

#include "math/CollisionBody.h"
#include "math/Geometry.h"
#include "math/Vector3.h"
#include "render/AnimInstance.h"
#include "render/Model.h"
#include "script/CmlNode.h"
#include "world/AnimatedObject.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

namespace {

// Sizes at or below this are "keep the model as it is".
constexpr float MIN_MODEL_SIZE = 0.001f;
// Capsules this thin or thinner get no body.
constexpr float MIN_BODY_RADIUS = 0.01f;

float floatAttribute(const cCmlNode* node, const char* name) {
  return static_cast<float>(std::atof(node->attribute(name).c_str()));
}

// A missing or zero vector keeps the default frame rather than becoming NaN.
cVector3 unitOr(const cVector3& v, const cVector3& fallback) {
  return cVector3::dot(v, v) > 0.0f ? cVector3::normalized(v) : fallback;
}

// "chars\guard" is the model guard in the chars directory; a bare name lives in the working
// directory.
void splitModelFile(const std::string& file, std::string* directory, std::string* name) {
  const size_t cut = file.find_last_of("\\/");
  if (cut == std::string::npos) {
    *directory = ".\\";
    *name = file;
    return;
  }
  *directory = file.substr(0, cut);
  *name = file.substr(cut + 1);
}

std::unique_ptr<cWorldObject> makeStatic(const cCmlNode* modelNode, float size, const cLevelModelSource& models) {
  cModel* model = nullptr;
  if (modelNode && models.loadModel) model = models.loadModel(modelNode->attribute("file"));
  if (model && size > MIN_MODEL_SIZE) model->scaleToSize(size);
  return std::make_unique<cStaticObject>(model);
}

std::unique_ptr<cWorldObject> makeAnimated(const cCmlNode* modelNode, const cLevelModelSource& models) {
  cAnimInstance* instance = nullptr;
  if (modelNode && models.loadLevelAnimatedModel) {
    std::string directory, name;
    splitModelFile(modelNode->attribute("file"), &directory, &name);
    instance = models.loadLevelAnimatedModel(directory, name);
  }
  // Authors write "true" or "yes"; a short text such as "1" or "0" leaves the head shadow on.
  if (instance && modelNode && modelNode->attribute("no_head_shadow").size() > 2) instance->setHeadShadow(false);
  return std::make_unique<cAnimatedObject>(instance);
}

}  // namespace

cWorldObject* loadLevelObject(cCmlNode* element, const cLevelModelSource& models) {
  if (!element) return nullptr;
  const cCmlNode* appearance = element->firstChildOfKind(cCmlNode::KIND_APPEARANCE);
  const cCmlNode* physics = element->firstChildOfKind(cCmlNode::KIND_PHYSICS);
  if (!appearance || !physics) return nullptr;

  const float size = floatAttribute(physics, "size");
  const cVector3 position = parseVector3(physics->attribute("position"));
  const cVector3 direction = unitOr(parseVector3(physics->attribute("direction")), cVector3(0.0f, 0.0f, -1.0f));
  const cVector3 up = unitOr(parseVector3(physics->attribute("up")), cVector3(0.0f, 1.0f, 0.0f));

  cCapsule capsule;
  const cCmlNode* volume = physics->firstChildOfKind(cCmlNode::KIND_BOUNDINGVOLUME);
  if (volume) {
    capsule.start = parseVector3(volume->attribute("start"));
    capsule.end = parseVector3(volume->attribute("end"));
    capsule.radius = floatAttribute(volume, "radius");
    capsule.update();
  }

  const cCmlNode* modelNode = appearance->firstChildOfKind(cCmlNode::KIND_MODEL);
  const std::string& type = appearance->attribute("type");
  std::unique_ptr<cWorldObject> object;
  if (type == "static") {
    object = makeStatic(modelNode, size, models);
  } else if (type == "animated") {
    object = makeAnimated(modelNode, models);
  } else {
    return nullptr;
  }
  cWorldObject* raw = object.get();
  // Without a body this is all the queries know of its size.
  raw->setBoundingRadius(floatAttribute(physics, "radius"));
  // Placed before its definition is read: the default action's "on_set" runs there, and what it
  // starts (a sound from where the object stands, say) takes the object's place.
  raw->setPosition(position);
  raw->setDirection(direction);
  raw->setUp(up);

  auto controller = std::make_unique<cGameObject>(raw);
  cGameObject* gameObject = controller.get();
  gameObject->readDefinition(element);
  raw->setController(std::move(controller));

  if (capsule.radius > MIN_BODY_RADIUS) {
    cCollisionBody body(capsule, raw);
    body.flags = gameObject->flags;
    body.capsule.start += position;
    body.capsule.end += position;
    raw->addBody(body);
  }
  cObjectManager::instance()->queueAdd(std::move(object));
  return raw;
}
