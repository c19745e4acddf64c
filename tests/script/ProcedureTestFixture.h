#ifndef MORROWGLEAM_TESTS_SCRIPT_PROCEDURETESTFIXTURE_H
#define MORROWGLEAM_TESTS_SCRIPT_PROCEDURETESTFIXTURE_H

#include <string>

#include "script/CmlHash.h"
#include "script/CmlRuntime.h"
#include "script/DialogueMgr.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptHooks.h"
#include "ui/Console.h"
#include "world/WorldTestFixture.h"

// Levels whose objects run their real procedures and conditions, with nothing of the game
// session wired to the script hooks unless a test wires it.
class cScriptTest : public cWorldTest {
 protected:
  void SetUp() override {
    cWorldTest::SetUp();
    // A test of a whole game (the console's load_saved, for one) may leave a dialogue manager
    // made from another folder's messages.cfg; each script test reads this folder's.
    cDialogueMgr::destroy();
    resetScriptHooks();
  }
  void TearDown() override {
    cDialogueMgr::destroy();
    // A dialogue reads the player's keys through the console, which would otherwise outlive
    // the test and hand its settings from this folder to the next test.
    cConsole::destroy();
    resetScriptHooks();
    cWorldTest::TearDown();
  }

  // A world object at the position whose controller takes the level's child at that index
  // as its definition (so its "on_set" list and default action run now).
  cGameObject* spawn(cCmlNode& root, size_t child, const cVector3& position = cVector3()) {
    cWorldObject* object = addObject(position, 0.5f);
    cGameObject* controller = controllerOf(object);
    controller->readDefinition(root.child(child));
    return controller;
  }

  cWorldObject* addPlayer(const cVector3& position) {
    cWorldObject* player = addObject(position, 0.5f);
    cObjectManager::instance()->setPlayer(player);
    return player;
  }

  // Value of a local variable of the object's element, by name.
  static int32_t local(const cGameObject* object, const std::string& name) {
    const auto found = object->element->localSlots.find(name);
    if (found == object->element->localSlots.end()) return 0;
    const size_t slot = static_cast<size_t>(found->second);
    return slot < object->element->localValues.size() ? object->element->localValues[slot] : 0;
  }

  int32_t global(const std::string& name) { return scriptGlobals().value(m_services.globalSlot(name)); }

  // The action element the object is in, by name ("" for none).
  static std::string actionName(const cGameObject* object) {
    return object->action ? object->action->attribute("name") : std::string();
  }
};

#endif
