/*
 * Exercises the object manager: how its list grows and shrinks, how names are looked up, and which
 * object a touch, a shot or a sphere finds. Tests put objects straight into the list with
 * addObject, or queue them and run an update, and then compare the pointers that the queries
 * return. Objects given only a position and a bounding radius have no body; a capsule radius and
 * flags give them one. Distances lie close to either side of a limit, and the order of adding
 * matters, since the first of several objects with one name is the one found.
 */
#include <gtest/gtest.h>

#include "script/CmlHash.h"
#include "world/WorldTestFixture.h"

namespace {

class ObjectManagerTest : public cWorldTest {};

// One update works off both queues: first leaves and late joins. The count is 1 before and after,
// so only the pointer at index 0 shows the exchange.
TEST_F(ObjectManagerTest, QueuedObjectsJoinAfterTheUpdateAndDestroyedOnesStopAtOnce) {
  cObjectManager* manager = cObjectManager::instance();
  cWorldObject* first = addObject(cVector3(0, 0, 0), 1.0f);
  auto queued = std::make_unique<cWorldObject>();
  cWorldObject* late = queued.get();
  manager->queueAdd(std::move(queued));
  EXPECT_EQ(manager->count(), 1u);

  manager->queueDestroy(first);
  // The object is switched off by the call itself, before the update that removes it.
  EXPECT_FALSE(first->controller()->active());
  eGameState state = GS_PLAYING;
  manager->update(16, &state);
  ASSERT_EQ(manager->count(), 1u);
  EXPECT_EQ(manager->object(0), late);

  // This one lives on the stack and was never added, so the manager may only log the request;
  // deleting it would be fatal.
  cWorldObject stray;
  manager->destroyObject(&stray);
  EXPECT_TRUE(logHas("Attempted to destroy unexisting object"));
  EXPECT_EQ(manager->count(), 1u);
}

TEST_F(ObjectManagerTest, ClearEmptiesFromTheEndAndForgetsThePlayer) {
  cObjectManager* manager = cObjectManager::instance();
  manager->setPlayer(addObject(cVector3(0, 0, 0), 1.0f, 0.4f, 8));
  addObject(cVector3(5, 0, 0), 1.0f, 0.4f, 8);
  // Both objects were added with a capsule, so clear has two bodies to take out of the collision
  // world.
  EXPECT_EQ(cCollisionWorld::instance()->bodies().size(), 2u);
  manager->clear();
  EXPECT_EQ(manager->count(), 0u);
  EXPECT_EQ(manager->player(), nullptr);
  EXPECT_TRUE(cCollisionWorld::instance()->bodies().empty());
  // Clearing an empty manager is allowed and changes nothing.
  manager->clear();
  EXPECT_EQ(manager->count(), 0u);
}

TEST_F(ObjectManagerTest, FindByNameLooksAtScriptedObjectsByTheirElementsKey) {
  cCmlNode& root = load("<level><object name=door/><object name=lamp/></level>");
  cWorldObject* door = addObject(cVector3(0, 0, 0), 1.0f);
  cWorldObject* lamp = addObject(cVector3(0, 0, 0), 1.0f);
  // The name comes from the element that the controller holds and is compared as a hash, so an
  // object cannot be found by name until element is set.
  controllerOf(door)->element = root.child(0);
  controllerOf(lamp)->element = root.child(1);
  EXPECT_EQ(cObjectManager::instance()->findByName(cmlHash("lamp")), lamp);
  EXPECT_EQ(cObjectManager::instance()->findByName(cmlHash("door")), door);
  EXPECT_EQ(cObjectManager::instance()->findByName(cmlHash("gate")), nullptr);
}

TEST_F(ObjectManagerTest, FindByNameFollowsTheListAsItChanges) {
  cCmlNode& root = load("<level><object name=door/><object name=door/><object name=lamp/></level>");
  cObjectManager* manager = cObjectManager::instance();
  cWorldObject* first = addObject(cVector3(0, 0, 0), 1.0f);
  cWorldObject* second = addObject(cVector3(1, 0, 0), 1.0f);
  controllerOf(first)->element = root.child(0);
  controllerOf(second)->element = root.child(1);
  EXPECT_EQ(manager->findByName(cmlHash("door")), first);  // the first of a shared name
  // A miss must not be remembered for good: the same lookup has to succeed once a lamp has joined.
  EXPECT_EQ(manager->findByName(cmlHash("lamp")), nullptr);

  // One that joins later is found, and one that goes is not.
  cWorldObject* lamp = addObject(cVector3(2, 0, 0), 1.0f);
  controllerOf(lamp)->element = root.child(2);
  // This object is given no element, so the lookups that follow also have to cope with a list
  // member that has no name.
  auto queued = std::make_unique<cWorldObject>();
  manager->queueAdd(std::move(queued));
  eGameState state = GS_PLAYING;
  manager->update(16, &state);
  EXPECT_EQ(manager->findByName(cmlHash("lamp")), lamp);
  manager->destroyObject(first);
  EXPECT_EQ(manager->findByName(cmlHash("door")), second);
  manager->clear();
  EXPECT_EQ(manager->findByName(cmlHash("door")), nullptr);
}

TEST_F(ObjectManagerTest, FindByNameAfterDestroyAndRename) {
  cCmlNode& root =
      load("<level><object name=door/><object name=door/><object name=lamp/><object name=gate/></level>");
  cObjectManager* manager = cObjectManager::instance();
  cWorldObject* a = addObject(cVector3(0, 0, 0), 1.0f);
  cWorldObject* b = addObject(cVector3(1, 0, 0), 1.0f);
  cWorldObject* c = addObject(cVector3(2, 0, 0), 1.0f);
  controllerOf(a)->element = root.child(0);
  controllerOf(b)->element = root.child(1);
  // The document has only two doors, so c shares the second one's element and makes a third object
  // of that name.
  controllerOf(c)->element = root.child(1);
  EXPECT_EQ(manager->findByName(cmlHash("door")), a);

  // The middle one of three doors goes: the first still answers; then the first goes too.
  manager->destroyObject(b);
  EXPECT_EQ(manager->findByName(cmlHash("door")), a);
  manager->destroyObject(a);
  EXPECT_EQ(manager->findByName(cmlHash("door")), c);

  // The last door becomes the lamp: no door is left.
  controllerOf(c)->element = root.child(2);
  // Swapping the element changes the name behind the manager's back; renamed tells it that c now
  // answers to another one.
  manager->renamed(c);
  EXPECT_EQ(manager->findByName(cmlHash("door")), nullptr);
  EXPECT_EQ(manager->findByName(cmlHash("lamp")), c);

  // A renamed object that stands before another of its new name is the one that answers.
  cWorldObject* d = addObject(cVector3(3, 0, 0), 1.0f);
  controllerOf(d)->element = root.child(3);
  EXPECT_EQ(manager->findByName(cmlHash("gate")), d);
  // c was added before d, so once both are gates the answer moves from d to c.
  controllerOf(c)->element = root.child(3);
  manager->renamed(c);
  EXPECT_EQ(manager->findByName(cmlHash("gate")), c);
  EXPECT_EQ(manager->findByName(cmlHash("lamp")), nullptr);

  // Renamed without a word, the first of a name is still not found under its old one.
  controllerOf(c)->element = root.child(2);
  // With no call to renamed, the lookup has to check the name an object bears now before answering
  // with it. c is a lamp again, which leaves d as the first gate.
  EXPECT_EQ(manager->findByName(cmlHash("gate")), d);
  EXPECT_EQ(manager->findByName(cmlHash("lamp")), c);

  // One destroyed before any lookup named it is never found; the destroyed are never answered.
  cWorldObject* e = addObject(cVector3(4, 0, 0), 1.0f);
  controllerOf(e)->element = root.child(0);
  manager->destroyObject(e);
  // a and b are gone and c is a lamp, so e was the last door.
  EXPECT_EQ(manager->findByName(cmlHash("door")), nullptr);
  manager->destroyObject(d);
  EXPECT_EQ(manager->findByName(cmlHash("gate")), nullptr);
  // Of the five objects only c is left.
  EXPECT_EQ(manager->count(), 1u);
}

TEST_F(ObjectManagerTest, FindTouchingSkipsItselfAndInactiveObjects) {
  cWorldObject* a = addObject(cVector3(0, 0, 0), 1.0f);
  cWorldObject* sleeping = addObject(cVector3(0.5f, 0, 0), 1.0f);
  sleeping->controller()->setActive(false);
  cWorldObject* far = addObject(cVector3(2.5f, 0, 0), 1.0f);
  cObjectManager* manager = cObjectManager::instance();
  EXPECT_EQ(manager->findTouching(a), nullptr);
  far->setPosition(cVector3(1.9f, 0, 0));
  EXPECT_EQ(manager->findTouching(a), far);
  EXPECT_EQ(manager->findTouching(far), a);
}

TEST_F(ObjectManagerTest, ShotsHitBodilessObjectsWithinTheirWidenedRadius) {
  // Objects without bodies need only |foot - position|^2 < 6 r^2: 2 r hits, 2.5 r misses.
  cWorldObject* nearMiss = addObject(cVector3(5, 2.5f, 0), 1.0f);
  // The shot runs along x, so the offsets are plain heights: 2.5 squared is 6.25 and misses the
  // limit of 6, while 2 squared is 4 and hits. The miss stands first along the shot, so a wider
  // limit would return it instead.
  cWorldObject* hit = addObject(cVector3(8, 2.0f, 0), 1.0f);
  cSegment shot(cVector3(0, 0, 0), cVector3(20, 0, 0));
  EXPECT_EQ(cObjectManager::instance()->firstHitBySegment(nullptr, shot), hit);
  (void)nearMiss;
}

TEST_F(ObjectManagerTest, TheNearestObjectAlongTheShotWinsAndBodiesMustBeTouched) {
  // The farther object is added first, so the order of the list cannot account for the answer.
  cWorldObject* farther = addObject(cVector3(9, 0, 0), 1.0f);
  cWorldObject* nearer = addObject(cVector3(4, 0, 0), 1.0f);
  cWorldObject* shooter = addObject(cVector3(0, 10, 0), 1.0f);
  cSegment shot(cVector3(0, 0, 0), cVector3(20, 0, 0));
  cObjectManager* manager = cObjectManager::instance();
  EXPECT_EQ(manager->firstHitBySegment(shooter, shot), nearer);
  // The first argument is left out of the search. Without the object at x = 4 the shot goes on to
  // the one at x = 9.
  EXPECT_EQ(manager->firstHitBySegment(nearer, shot), farther);

  // Within the bounding test but beyond its capsule's radius of the line: not hit.
  cWorldObject* bodied = addObject(cVector3(2, 1.5f, 0), 1.0f, 0.5f, 8);
  EXPECT_EQ(manager->firstHitBySegment(shooter, shot), nearer);
  bodied->setPosition(cVector3(2, 0.3f, 0));
  // The body is shifted by 0.3 - 1.5 = -1.2 to match the object's new height. At x = 2 it now
  // comes before the object at x = 4.
  bodied->translateBody(cVector3(0, -1.2f, 0));
  EXPECT_EQ(manager->firstHitBySegment(shooter, shot), bodied);
}

TEST_F(ObjectManagerTest, SpheresFindSolidBodiesAndBodilessObjectsOnly) {
  cObjectManager* manager = cObjectManager::instance();
  // Flags of 0 make a body that is not solid. Having a body also keeps the object from being found
  // by its bounding radius, as a bodiless one would be.
  cWorldObject* ghost = addObject(cVector3(0, 0, 0), 1.0f, 0.5f, 0);
  const cSphere inside(0, 0, 0, 0.3f);
  EXPECT_EQ(manager->findInSphere(nullptr, inside), nullptr);
  EXPECT_FALSE(manager->sphereBlocked(inside, nullptr));
  cWorldObject* wall = addObject(cVector3(3, 0, 0), 1.0f, 0.5f, 8);
  // The capsule decides here: 0.6 between the centres is within 0.5 + 0.2 = 0.7 and 0.8 is not,
  // although the bounding radius of 1 would still reach.
  EXPECT_EQ(manager->findInSphere(nullptr, cSphere(3.6f, 0, 0, 0.2f)), wall);
  EXPECT_EQ(manager->findInSphere(nullptr, cSphere(3.8f, 0, 0, 0.2f)), nullptr);
  cWorldObject* post = addObject(cVector3(-3, 0, 0), 1.0f);
  // Without a body the bounding radius counts, and 0.5 is within 1 + 0.1. Naming the post as the
  // object to ignore leaves the sphere free.
  EXPECT_TRUE(manager->sphereBlocked(cSphere(-3.5f, 0, 0, 0.1f), nullptr));
  EXPECT_FALSE(manager->sphereBlocked(cSphere(-3.5f, 0, 0, 0.1f), post));
  (void)ghost;
}

TEST_F(ObjectManagerTest, CollectCharactersTakesPlayerAndScriptedObjectsActiveOrNot) {
  cWorldObject* a = addObject(cVector3(0, 0, 0), 1.0f);
  a->controller()->setActive(false);
  auto prop = std::make_unique<cWorldObject>();
  // A passive controller does not make a character, while a is collected although it is inactive,
  // so one entry is expected.
  prop->setController(std::make_unique<cPassiveController>(prop.get()));
  cObjectManager::instance()->add(std::move(prop));
  std::vector<cController*> list;
  cObjectManager::instance()->collectCharacters(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], a->controller());
}

}  // namespace
