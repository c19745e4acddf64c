#include <cstdlib>

#include "ObjectDrawScene.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "world/AnimatedObject.h"

namespace {

// The camera looks along -z at an object at the origin, the light far behind the object, so
// every face the camera sees turns away from it: shaded, they take the ramp's darkest band
// (128 of 255); drawn plain, their full colour.
class ObjectDrawTest : public cObjectDrawScene {
 protected:
  void SetUp() override {
    cObjectDrawScene::SetUp();
    light = cVector3(0, 0, -500);
    lookAt = cVector3(0, 0, 0);
  }

  void viewFrom(float distance) { eye = cVector3(0, 0, distance); }
  static int darkBand(int full) { return full * 128 / 255; }
  static bool near(int value, int expected) { return std::abs(value - expected) <= 3; }
};

TEST_F(ObjectDrawTest, StaticObjectIsShadedNearerThanTwentyFiveUnitsAndPlainFromThere) {
  cModel model = box(3.0f, 200, 160, 40);
  cStaticObject* object = addBox(&model, cVector3(0, 0, 0));
  struct {
    float distance;
    bool shaded;
  } const cases[] = {{10.0f, true}, {24.99f, true}, {25.0f, false}, {40.0f, false}};
  for (const auto& c : cases) {
    viewFrom(c.distance);
    frame();
    const cPixel p = pixelAt(cVector3(0, 0, 3));
    EXPECT_EQ(object->shadowReady, c.shaded) << c.distance;
    EXPECT_TRUE(near(p.r, c.shaded ? darkBand(200) : 200)) << c.distance << ": " << p.r;
    EXPECT_TRUE(near(p.g, c.shaded ? darkBand(160) : 160)) << c.distance << ": " << p.g;
  }
  // The object's light is the scene light turned into its axes, so a half turn of the box
  // leaves the face the camera sees as dark as before: the light has not moved.
  object->setDirection(cVector3(0, 0, 1));
  viewFrom(10.0f);
  frame();
  EXPECT_EQ(object->objectLight, cVector3(0, 0, 500));
  EXPECT_TRUE(near(pixelAt(cVector3(0, 0, 3)).r, darkBand(200))) << pixelAt(cVector3(0, 0, 3)).r;
  EXPECT_EQ(object->shadowMatrix.m[0], object->matrix().m[0]);
}

TEST_F(ObjectDrawTest, ObjectOutsideTheViewIsNotDrawnAndCastsNothing) {
  cModel model = box(1.0f, 200, 160, 40);
  cStaticObject* object = addBox(&model, cVector3(0, 0, 30));  // behind the camera
  object->shadowReady = true;
  viewFrom(10.0f);
  frame();
  EXPECT_FALSE(object->shadowReady);
}

TEST_F(ObjectDrawTest, AnimatedObjectIsShadedNearAndPlainFar) {
  cAnimInstance instance(makeTestFigure());
  auto owned = std::make_unique<cAnimatedObject>(&instance);
  cAnimatedObject* object = owned.get();
  object->setBoundingRadius(3.0f);
  object->setPosition(cVector3(0, 0, 0));
  cObjectManager::instance()->add(std::move(owned));
  // The legs are red (220, 40, 40) and reach from y = -2 to 0, 0.3 in front of the origin.
  const cVector3 legs(0, -1, 0.3f);
  viewFrom(8.0f);
  frame();
  EXPECT_TRUE(object->shadowReady);
  EXPECT_TRUE(near(pixelAt(legs).r, darkBand(220))) << pixelAt(legs).r;

  viewFrom(25.0f);
  frame();
  EXPECT_FALSE(object->shadowReady);
  EXPECT_TRUE(near(pixelAt(legs).r, 220)) << pixelAt(legs).r;

  // An object without a model draws nothing, near or far.
  cAnimatedObject empty(nullptr);
  empty.shadowReady = true;
  empty.draw();
  EXPECT_FALSE(empty.shadowReady);
}

}  // namespace
