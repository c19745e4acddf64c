/*
 * Gives each item test a directory with a catalogue and window settings, and takes the shared
 * systems down afterwards. SetUp writes files but loads nothing: the catalogue is read on the
 * first lookup and the inventory is built on the first call of inventory(), so a test can replace
 * a file before that. What the inventory posts through its message hook gathers in m_messages.
 */
#ifndef MORROWGLEAM_TESTS_SCRIPT_ITEMTESTFIXTURE_H
#define MORROWGLEAM_TESTS_SCRIPT_ITEMTESTFIXTURE_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "render/Renderer.h"
#include "script/Inventory.h"
#include "script/ItemCatalogue.h"
#include "support/TempDir.h"

// A small catalogue in a fresh directory: a pistol with bullets as its sub-objects, a lobbed
// charged grenade, a straight bolt, a knife, a key, coins and bullets; an inventory of the
// window size given and the messages it sends.
class cItemTest : public cTempDirTest {
 protected:
  // The order of the objects is part of the tests: it gives the indices 0 for the pistol to 6 for
  // Bullets. The sounds "x" and "s" are too short to count, and "blade" is no known weapon type
  // and so reads as melee.
  static constexpr const char* CATALOGUE =
      "<objects>\n"
      " <object name=\"pistol\" subobject_name=\"bullets\" allow_grouping=\"1\" different_subobjects=\"1\"\n"
      "         use_sound=\"sounds\\pistol\">A pistol.<image column=\"0\" row=\"0.75\"/>\n"
      "  <animation length=\"10\" action=\"3\"/><weapon type=\"ballistic\" range=\"60\" damage=\"25\"/></object>\n"
      " <object name=\"grenade\" allow_grouping=\"1\" usage_consumes=\"1\" use_sound=\"sounds\\throw\">\n"
      "  Boom.<image column=\"0.25\" row=\"0.75\"/><animation length=\"14\" action=\"6\"/>\n"
      "  <weapon type=\"projectile\" hit_sound=\"sounds\\explosion\">\n"
      "   <model file=\"s_mdl\\grenade.cpm\" size=\"0.25\" explosion=\"fire\"/>\n"
      "   <physics radius=\"0.15\" acceleration=\"0.5\" duration=\"0\" gravity=\"0,-0.008,0\" max_speed=\"0.3\"\n"
      "            charge=\"1\"/>\n"
      "   <damage radius=\"2\" falloff=\"4\" amount=\"60\"/></weapon></object>\n"
      " <object name=\"bolt\" allow_grouping=\"1\"><image column=\"0\" row=\"0\"/>\n"
      "  <weapon type=\"projectile\" hit_sound=\"x\"><model file=\"b.cpm\" size=\"1\"/>\n"
      "   <physics radius=\"0.2\" duration=\"1500\" gravity=\"0,-0.004,0\" max_speed=\"0.4\"/>\n"
      "   <damage radius=\"1\" falloff=\"0\" amount=\"40\"/></weapon></object>\n"
      " <object name=\"knife\" use_sound=\"s\"><image column=\"0.5\" row=\"0.75\"/>\n"
      "  <weapon type=\"blade\" damage=\"20\" offset=\"0,0,-1\" radius=\"0.5\"/></object>\n"
      " <object name=\"Key\">An iron key.<image column=\"0.75\" row=\"0.75\"/></object>\n"
      " <object name=\"Coin\" allow_grouping=\"1\"><image column=\"0\" row=\"0.5\"/></object>\n"
      " <object name=\"Bullets\" allow_grouping=\"1\"><image column=\"0.5\" row=\"0.25\"/></object>\n"
      "</objects>\n";

  // The base class goes first, so that the files land in the new directory.
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("objects.xml", CATALOGUE);
    writeWindow(455, 600);
  }

  // The inventory goes before the catalogue it holds on to, and the base class comes last, the
  // reverse of SetUp.
  void TearDown() override {
    m_inventory.reset();
    cItemCatalogue::destroy();
    cAudioSystem::destroy();
    // Weapons load their models and post messages through the renderer.
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // The width is the inventory's own, while the height is that of the game window; they go to
  // different files.
  void writeWindow(int width, int height) {
    writeFile("inventory.cfg", "WIDTH " + std::to_string(width) + "\nSHOW_INFO 200\n");
    writeFile("window.cfg", "WINDOW_WIDTH 800\nWINDOW_HEIGHT " + std::to_string(height) + "\n");
    // Dropping the manager discards settings already read, so the next use sees the new files. An
    // inventory that inventory() has already built is not built again.
    cConfigMgr::destroy();
  }

  // The hook is set after construction and captures this, so the inventory must not outlive the
  // fixture; TearDown resets it.
  cInventory& inventory() {
    if (!m_inventory) {
      m_inventory = std::make_unique<cInventory>();
      m_inventory->hooks().addMessage = [this](const std::string& text, int32_t frames) {
        m_messages.emplace_back(text, frames);
      };
    }
    return *m_inventory;
  }

  // Gives the position in document order, or -1 for an unknown name.
  static int32_t item(const char* name) { return cItemCatalogue::instance()->findItemIndex(name); }

  std::unique_ptr<cInventory> m_inventory;
  std::vector<std::pair<std::string, int32_t>> m_messages;
};

#endif
