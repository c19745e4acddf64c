// Which characters get a weapon into their hand: the people of a level carry the first weapon
// among their items; creatures keep their claws and horns to themselves, and a key is no weapon.
#include "app/HeldItems.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/Game.h"
#include "render/Model.h"
#include "script/CmlNode.h"
#include "script/ItemDef.h"
#include "world/AnimatedObject.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"

namespace {

class HeldItemsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    cObjectManager::instance()->clear();
    cObjectManager::destroy();
  }

  // A scripted figure whose element has the given type and carries the given items in order.
  cAnimatedObject* figure(const char* type, std::initializer_list<const cItemDef*> items) {
    auto element = std::make_unique<cCmlNode>();
    element->kind = cCmlNode::KIND_OBJECT;
    element->attributes["type"] = type;
    for (const cItemDef* item : items) {
      auto child = std::make_unique<cCmlNode>();
      child->kind = cCmlNode::KIND_ITEM;
      child->item = item;
      element->children.push_back(std::move(child));
    }
    auto object = std::make_unique<cAnimatedObject>();
    auto controller = std::make_unique<cGameObject>(object.get());
    controller->element = element.get();
    object->setController(std::move(controller));
    m_elements.push_back(std::move(element));
    return static_cast<cAnimatedObject*>(cObjectManager::instance()->add(std::move(object)));
  }

  std::vector<std::unique_ptr<cCmlNode>> m_elements;
};

TEST_F(HeldItemsTest, PeopleHoldTheirFirstWeaponAndCreaturesNothing) {
  cItemDef pistol, grenade, key, claws;
  pistol.name = "pistol";
  pistol.weaponType = cItemDef::WEAPON_BALLISTIC;
  grenade.name = "grenade";
  grenade.weaponType = cItemDef::WEAPON_PROJECTILE;
  key.name = "key";
  claws.name = "club";
  claws.weaponType = cItemDef::WEAPON_MELEE;
  cModel pistolModel, grenadeModel, clubModel;
  auto modelFor = [&](const cItemDef& item) -> cModel* {
    if (&item == &pistol) return &pistolModel;
    if (&item == &grenade) return &grenadeModel;
    if (&item == &claws) return &clubModel;
    return nullptr;
  };
  cAnimatedObject* thief = figure("character", {&key, &pistol, &grenade});
  cAnimatedObject* creature = figure("creature", {&claws});
  cAnimatedObject* keeper = figure("character", {&key});
  keeper->setHeldModel(&clubModel);
  handOutHeldItems(modelFor);
  EXPECT_EQ(thief->heldModel(), &pistolModel) << "the first weapon, passing over the key";
  EXPECT_EQ(creature->heldModel(), nullptr);
  EXPECT_EQ(keeper->heldModel(), nullptr) << "what was held before is put away";
}

}  // namespace
