#include "script/CmlRuntime.h"

#include "script/CmlNode.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// The object a call addressed by name acts on: null when no scripted object has the name.
cGameObject* addressed(const CmlCall& call, cGameObject* self) {
  if (call.target == 0) return self;
  cWorldObject* found = cObjectManager::instance()->findByName(call.target);
  if (!found || !found->controller() || found->controller()->kind() != cController::KIND_SCRIPTED) return nullptr;
  return static_cast<cGameObject*>(found->controller());
}

void execute(const CmlCall& call, cGameObject* self) {
  if (!call.compiled || !call.procedure) return;
  cGameObject* actor = addressed(call, self);
  if (actor) call.procedure(actor, call.count, call.params.data());
}

}  // namespace

void runCalls(const cCmlNode* node, cGameObject* self) {
  if (!node) return;
  // A procedure may change the list's object (set_action on self), but never the list itself:
  // compiled lists are fixed once the level is loaded.
  for (size_t i = 0; i < node->calls.size(); ++i) execute(node->calls[i], self);
}

void runCall(const cCmlNode* node, cGameObject* self, size_t index) {
  if (node && index < node->calls.size()) execute(node->calls[index], self);
}

bool testRequirement(const cCmlNode* requirement, cGameObject* self) {
  if (!requirement) return true;
  for (const CmlCall& condition : requirement->conditions) {
    if (!condition.compiled || !condition.condition) continue;
    cGameObject* subject = self;
    if (condition.target != 0) {
      subject = addressed(condition, self);
      if (!subject) continue;
    }
    if (!condition.condition(subject, condition.count, condition.params.data())) return false;
  }
  return true;
}
