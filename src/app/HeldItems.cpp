#include "app/HeldItems.h"

#include "app/Game.h"
#include "script/CmlNode.h"
#include "script/ItemDef.h"
#include "world/AnimatedObject.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/PlayerController.h"

namespace {

const cItemDef* carriedWeapon(const cGameObject& character) {
  const cCmlNode* element = character.element;
  if (!element || element->attribute("type") != "character") return nullptr;
  for (size_t i = 0; i < element->childCount(); ++i) {
    const cCmlNode* child = element->child(i);
    if (child && child->kind == cCmlNode::KIND_ITEM && child->item && child->item->weaponType != cItemDef::WEAPON_NONE)
      return child->item;
  }
  return nullptr;
}

}  // namespace

void handOutHeldItems(const std::function<cModel*(const cItemDef&)>& modelFor) {
  cObjectManager* objects = cObjectManager::instance();
  cWorldObject* hero = cGame::instance()->player();
  for (size_t i = 0; i < objects->count(); ++i) {
    cWorldObject* object = objects->object(i);
    if (!object || object->nodeKind() != cWorldNode::NODE_ANIMATED) continue;
    auto* figure = static_cast<cAnimatedObject*>(object);
    const cItemDef* item = nullptr;
    if (object == hero) {
      const auto* player = dynamic_cast<const cPlayerController*>(object->controller());
      item = player ? player->item() : nullptr;
      if (item && item->weaponType == cItemDef::WEAPON_NONE) item = nullptr;
    } else if (const auto* character = dynamic_cast<const cGameObject*>(object->controller())) {
      item = carriedWeapon(*character);
    }
    figure->setHeldModel(item ? modelFor(*item) : nullptr);
  }
}
