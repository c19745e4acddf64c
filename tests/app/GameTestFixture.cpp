/*
 * Gives each game test its config files, a floor level and an audio device, and destroys the
 * shared instances afterwards so that no state reaches the next test. The level document it builds
 * offers two spawn points that differ in position and camera mode.
 */
#include "GameTestFixture.h"

#include <cstdlib>

#include "app/Game.h"
#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "math/CollisionTestMeshes.h"
#include "math/CollisionWorld.h"
#include "render/Octree.h"
#include "render/Renderer.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "world/ObjectManager.h"

void cGameTest::SetUp() {
  cTempDirTest::SetUp();
  // SDL reads the variable when video starts, so it must be set before the renderer is created.
  // The dummy driver needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  cRenderer::instance();
  writeFile("character.cfg", "MAX_HP 100\n");
  writeFile("sound.cfg", "MASTER_DISTANCE_MOD 0.1\nAUDIO_DEVICE default\n");
  writeFloor("levels/floor.oct", 20.0f);
  cAudioSystem::instance()->openDevice();
}

void cGameTest::TearDown() {
  cGame::destroy();
  cObjectManager::destroy();
  cCollisionWorld::destroy();
  cEventQueue::destroy();
  cConsole::destroy();
  cCommandRegistry::destroy();
  cAudioSystem::destroy();
  cRenderer::destroy();
  cTempDirTest::TearDown();
}

void cGameTest::writeFloor(const std::string& path, float halfSize) const {
  cMesh mesh;
  testmesh::addFloor(mesh, -halfSize, -halfSize, halfSize, halfSize, 0.0f, halfSize / 2.0f);
  cOctree tree;
  tree.build(testmesh::modelOf(mesh), 40, 2, false);
  writeFile(path, "");
  // A failed assertion returns from this helper only; the test is marked as failed, but the caller
  // carries on.
  ASSERT_EQ(tree.save(path.c_str()), 0);
}

std::string cGameTest::levelDocument(const std::string& extra, const std::string& appearance) {
  // The hut's direction and up vectors are 2 and 3 units long, which lets tests see them
  // normalised.
  return "<level>\n"
         "  <files appearance=\"" +
         appearance +
         "\" collision=\"levels\\floor.oct\"/>\n"
         "  <player spawnpoint=\"hut\">\n"
         "    <physics position=\"1,2,3\" direction=\"0,0,-2\" up=\"0,3,0\"/>\n"
         "    <camera offset=\"0,1.5,0\" position=\"0,2,6\" firstperson=\"0\"/>\n"
         "  </player>\n"
         "  <player spawnpoint=\"gate\">\n"
         "    <physics position=\"-4,1,0\" direction=\"1,0,0\" up=\"0,1,0\"/>\n"
         "    <camera offset=\"0,1.5,0\" position=\"0,0,-1\" firstperson=\"1\"/>\n"
         "  </player>\n" +
         extra + "</level>\n";
}

bool cGameTest::logHas(const std::string& text) { return finishedLog().find(text) != std::string::npos; }
