/*
 * Draws boxes and a character on a grey floor and checks, from the brightness of chosen floor
 * points, where stencil shadows fall and when they are left out. The tests add objects to the
 * object manager, call frame() and sample the picture with isShadowed and isLit. A shadow depends
 * on shading done in the preceding frame, so a test draws twice before it judges, after moving the
 * eye as well.
 */
#include <cstdlib>

#include "ObjectDrawScene.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "world/AnimatedObject.h"
#include "world/Controller.h"

namespace {

class ShadowDrawTest : public cObjectDrawScene {
 protected:
  // A box of two units sitting on the floor at the origin. The light stands 6 right of it and
  // 10 above its centre, so the shadow falls on the floor just left of the box, out to about
  // x = -2.5.
  void SetUp() override {
    cObjectDrawScene::SetUp();
    // Blue is the strongest channel, so the later checks on b can tell the box from the grey
    // floor.
    m_box = box(1.0f, 90, 140, 220);
    m_box.prepareShadows(light);
  }

  // A difference of up to 3 levels is accepted, which leaves room for rounding in the drawing.
  static bool near(int value, int expected) { return std::abs(value - expected) <= 3; }
  bool isShadowed(const cVector3& floorPoint) const { return near(pixelAt(floorPoint).r, shadowedGrey()); }
  bool isLit(const cVector3& floorPoint) const { return near(pixelAt(floorPoint).r, FLOOR_GREY); }

  // The box ends at x = -1 and its shadow at about -2.5, so -1.8 lies within the shadow and -4
  // past its end, while 2.5 is on the side facing the light.
  const cVector3 behind = cVector3(-1.8f, 0, 0);
  const cVector3 inFront = cVector3(2.5f, 0, 0);
  const cVector3 beyond = cVector3(-4.0f, 0, 0);
  cModel m_box;
};

TEST_F(ShadowDrawTest, FloorBehindTheBoxIsDarkenedAndNowhereElse) {
  cObjectManager::instance()->setShadows(true);
  addBox(&m_box, cVector3(0, 1, 0));
  frame();
  // The volume of a frame comes from the shading of the frame before.
  EXPECT_TRUE(isLit(behind)) << pixelAt(behind).r;
  frame();
  EXPECT_TRUE(isShadowed(behind)) << pixelAt(behind).r << " wanted " << shadowedGrey();
  EXPECT_TRUE(isLit(inFront)) << pixelAt(inFront).r;
  EXPECT_TRUE(isLit(beyond)) << pixelAt(beyond).r;
  EXPECT_TRUE(isLit(cVector3(0, 0, 3))) << pixelAt(cVector3(0, 0, 3)).r;
  // The box itself is drawn over the darkening, in its own colour.
  EXPECT_GT(pixelAt(cVector3(0, 2, 0)).b, 150);
}

TEST_F(ShadowDrawTest, NoDarkeningWithShadowsOffOrTheLightAtOrBelowTheGround) {
  struct {
    bool shadows;
    cVector3 light;
  } const cases[] = {{false, cVector3(6, 10, 0)}, {true, cVector3(6, 0, 0)}, {true, cVector3(6, -5, 0)}};
  for (const auto& c : cases) {
    // The box of the case before is removed first, otherwise the boxes would pile up at the same
    // spot.
    cObjectManager::instance()->clear();
    cObjectManager::instance()->setShadows(c.shadows);
    light = c.light;
    addBox(&m_box, cVector3(0, 1, 0));
    frame();
    frame();
    for (const cVector3& p : {behind, inFront, beyond, cVector3(-1.2f, 0, 0.5f)})
      EXPECT_TRUE(isLit(p)) << "shadows " << c.shadows << " light y " << c.light.y << " at x " << p.x << ": "
                            << pixelAt(p).r;
  }
}

TEST_F(ShadowDrawTest, ObjectExactlyTwentyFiveUnitsAwayCastsNoShadow) {
  cObjectManager::instance()->setShadows(true);
  cStaticObject* object = addBox(&m_box, cVector3(0, 1, 0));
  // The offset from the centre is (0, 15, 20), and the root of 225 + 400 is exactly 25. With 19.99
  // below, the distance is about 24.99, so the limit itself already counts as too far.
  eye = cVector3(0, 1 + 15, 20);  // 25 units from the box's centre
  frame();
  frame();
  EXPECT_FALSE(object->shadowReady);
  EXPECT_TRUE(isLit(behind)) << pixelAt(behind).r;

  eye = cVector3(0, 1 + 15, 19.99f);
  frame();
  frame();
  EXPECT_TRUE(object->shadowReady);
  EXPECT_TRUE(isShadowed(behind)) << pixelAt(behind).r;
}

TEST_F(ShadowDrawTest, WithoutThePlayerTheFirstObjectIsNeitherDrawnNorShadowed) {
  cObjectManager::instance()->setShadows(true);
  addBox(&m_box, cVector3(0, 1, 0));
  addBox(&m_box, cVector3(0, 1, -5));
  // Passing false leaves out the object added first, whatever it is. The second box, 5 units
  // further back, must still be drawn with its own shadow.
  frame(false);
  frame(false);
  // Where the first box would stand the floor shows, unshadowed.
  EXPECT_TRUE(isLit(cVector3(0, 0, 1.5f))) << pixelAt(cVector3(0, 0, 1.5f)).r;
  EXPECT_TRUE(isLit(behind)) << pixelAt(behind).r;
  EXPECT_TRUE(isShadowed(behind + cVector3(0, 0, -5))) << pixelAt(behind + cVector3(0, 0, -5)).r;
  EXPECT_GT(pixelAt(cVector3(0, 2, -5)).b, 150);
}

// Only the kind matters to the test: update does nothing, so the object stays where it was put.
class cFlyingController : public cController {
 public:
  explicit cFlyingController(cWorldObject* object) : cController(object) {}
  void update(uint32_t, eGameState*) override {}
  int32_t kind() const override { return KIND_PROJECTILE; }
};

TEST_F(ShadowDrawTest, ProjectileIsDrawnButCastsNoShadow) {
  cObjectManager::instance()->setShadows(true);
  cStaticObject* shot = addBox(&m_box, cVector3(0, 1, 0));
  shot->setController(std::make_unique<cFlyingController>(shot));
  frame();
  frame();
  // The object is near enough and has been shaded, so the missing shadow must come from the
  // controller's kind and not from the distance.
  EXPECT_TRUE(shot->shadowReady);
  EXPECT_TRUE(isLit(behind)) << pixelAt(behind).r;
  EXPECT_GT(pixelAt(cVector3(0, 2, 0)).b, 150);
}

}  // namespace

namespace {

TEST_F(ShadowDrawTest, CharacterStandingOnTheFloorCastsItsShapeBesideIt) {
  cObjectManager::instance()->setShadows(true);
  cAnimInstance instance(makeTestFigure());
  instance.prepareShadows(light);
  auto owned = std::make_unique<cAnimatedObject>(&instance);
  // The raw pointer is taken before the move, because the manager owns the object from add() on
  // and owned is then empty.
  cAnimatedObject* character = owned.get();
  character->setBoundingRadius(3.0f);
  character->setPosition(cVector3(0, 2, 0));  // the legs reach down to the floor
  cObjectManager::instance()->add(std::move(owned));
  frame();
  frame();
  EXPECT_TRUE(character->shadowReady);
  EXPECT_TRUE(isShadowed(cVector3(-1.5f, 0, 0))) << pixelAt(cVector3(-1.5f, 0, 0)).r;
  EXPECT_TRUE(isLit(cVector3(2.5f, 0, 0))) << pixelAt(cVector3(2.5f, 0, 0)).r;
  EXPECT_TRUE(isLit(cVector3(-5.0f, 0, 0))) << pixelAt(cVector3(-5.0f, 0, 0)).r;
  // The figure is narrow, so 2 units to the side the floor is lit again at the same x that is dark
  // at z = 0.
  EXPECT_TRUE(isLit(cVector3(-1.5f, 0, 2.0f))) << pixelAt(cVector3(-1.5f, 0, 2.0f)).r;
}

}  // namespace
