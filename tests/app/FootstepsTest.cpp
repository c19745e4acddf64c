// The hero's steps: which ground a texture name sounds like, and on which frames of the walk and
// run cycles a step sounds.
#include "app/Footsteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ConfigMgr.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "render/Octree.h"
#include "script/CmlHash.h"
#include "ui/ConsoleFixture.h"

namespace {

TEST(FootstepGround, TextureNamesPickTheSound) {
  const std::vector<std::string> wood = {"wood", "plank"};
  const std::vector<std::string> stone = {"stone", "marble"};
  const struct {
    const char* file;
    cFootsteps::eSurface surface;
  } cases[] = {
      {"levels\\wood.tga", cFootsteps::SURFACE_WOOD},     {"levels/Planks_Old.TGA", cFootsteps::SURFACE_WOOD},
      {"levels\\flagstone.tga", cFootsteps::SURFACE_STONE}, {"MARBLE.tga", cFootsteps::SURFACE_STONE},
      {"levels\\grass.tga", cFootsteps::SURFACE_GRASS},   {"levels\\dirt.tga", cFootsteps::SURFACE_GRASS},
      // Only the file's own name counts, not the folder it lies in.
      {"stonework\\sand.tga", cFootsteps::SURFACE_GRASS}, {"", cFootsteps::SURFACE_GRASS},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cFootsteps::surfaceOf(c.file, wood, stone), c.surface) << c.file;
  EXPECT_EQ(cFootsteps::soundName(cFootsteps::SURFACE_STONE, 0), "sounds\\footstep_stone_1");
  EXPECT_EQ(cFootsteps::soundName(cFootsteps::SURFACE_WOOD, 1), "sounds\\footstep_wood_2");
}

cAnimationRecord cycle(const char* name, int first, int frames) {
  cAnimationRecord r;
  r.setName(name);
  r.firstFrame = first;
  r.endFrame = first + frames;
  r.loopFrames = frames;
  r.fps = 10;
  return r;
}

class FootstepTimingTest : public cConsoleTest {
 protected:
  void SetUp() override {
    cConsoleTest::SetUp();
    writeFile("animation.cfg", "WALK walk\nRUN run\nIDLE idle\n");
    writeFile("sound.cfg", "FOOTSTEPS_WOOD wood\nFOOTSTEPS_STONE stone\n");
    cConfigMgr::destroy();
    std::shared_ptr<cAnimModel> model = makeTestFigure();
    model->lower.animations = {cycle("idle", 0, 4), cycle("walk", 4, 16), cycle("run", 20, 12)};
    figure = std::make_unique<cAnimInstance>(model);
    steps.play = [this](const std::string& sound, const cVector3& at) {
      played.push_back({frameNumber, sound});
      EXPECT_FLOAT_EQ(at.y, -0.25f);
    };
    steps.configure();
  }

  // Plays the cycle for the given number of its frames, one game step per frame.
  void play(const char* name, int frames, bool onGround = true) {
    figure->selectAnimation(0, cmlHash(name));
    for (int i = 0; i < frames; ++i) {
      now += 100.0f;
      figure->step(now);
      frameNumber = figure->channel(0).currentFrame;
      steps.step(*figure, cVector3(0, 1, 0), 1.25f, onGround, level);
      // A second game frame within the same animation frame plays nothing more.
      steps.step(*figure, cVector3(0, 1, 0), 1.25f, onGround, level);
    }
  }

  std::unique_ptr<cAnimInstance> figure;
  cFootsteps steps;
  cOctree level;
  float now = 0.0f;
  int frameNumber = 0;
  std::vector<std::pair<int, std::string>> played;
};

TEST_F(FootstepTimingTest, StepsFallOnTheHeelStrikesOfTheWalkAndTheRun) {
  play("idle", 8);
  EXPECT_TRUE(played.empty());
  play("walk", 32);
  // Frames 4 (left heel) and 12 (right heel) of the walk at 4..19, twice round; nothing found
  // under the feet sounds like grass.
  const std::vector<std::pair<int, std::string>> walk = {
      {12, "sounds\\footstep_grass_2"}, {4, "sounds\\footstep_grass_1"}, {12, "sounds\\footstep_grass_2"},
      {4, "sounds\\footstep_grass_1"}};
  EXPECT_EQ(played, walk);
  played.clear();
  play("run", 12);
  const std::vector<std::pair<int, std::string>> run = {{26, "sounds\\footstep_grass_2"},
                                                        {20, "sounds\\footstep_grass_1"}};
  EXPECT_EQ(played, run);
  EXPECT_EQ(steps.count(), 6);
}

TEST_F(FootstepTimingTest, NoStepsInTheAir) {
  play("run", 24, false);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(steps.count(), 0);
}

}  // namespace
