/*
 * Runs the renderer without a window, where drawing and texture loading do nothing but the
 * particle hook and the message list still work. Messages gather between one beginFrame() and the
 * next, which clears them. The tests share one renderer instance, so the fixture destroys it after
 * each of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Renderer.h"
#include "support/TempDir.h"

namespace {

class RendererTest : public cTempDirTest {
 protected:
  // Messages and hooks set by one test must not reach the next; the hooks also refer to a vector
  // local to their test.
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }
};

TEST_F(RendererTest, WithoutAWindowNothingIsDrawnOrLoaded) {
  cRenderer* renderer = cRenderer::instance();
  ASSERT_FALSE(renderer->hasWindow());
  renderer->beginFrame();
  renderer->setProjection(true);
  renderer->showLoadingScreen();
  renderer->printText(1, 1, 1.0f, 0, "text");
  EXPECT_EQ(renderer->loadTexture("IMG\\alpha.tga"), -1);
  EXPECT_EQ(renderer->textureCount(), 0u);
  EXPECT_EQ(renderer->getTextureName(1), "");
  // Nothing was even tried: no picture was looked for.
  EXPECT_EQ(finishedLog().find("Cannot find image"), std::string::npos);
}

TEST_F(RendererTest, FrameEndWithoutAWindowOnlyRunsTheParticles) {
  cRenderer* renderer = cRenderer::instance();
  std::vector<std::string> steps;
  // Each hook notes its name when called, so steps shows both which hooks ran and in what order.
  renderer->frameHooks().drawParticles = [&]() { steps.push_back("particles"); };
  renderer->frameHooks().drawHud = [&]() { steps.push_back("hud"); };
  renderer->frameHooks().drawConsole = [&]() { steps.push_back("console"); };
  renderer->endFrame();
  EXPECT_EQ(steps, (std::vector<std::string>{"particles"}));
}

TEST_F(RendererTest, MessagesAreCollectedPerFrame) {
  cRenderer* renderer = cRenderer::instance();
  renderer->addMessage("%d events cleared", 3);
  renderer->addMessage(std::string("Camera position"));
  // A formatted message is cut to MESSAGE_SIZE - 1 characters, which leaves room for the closing
  // zero.
  renderer->addMessage("%s", std::string(6000, 'x').c_str());
  ASSERT_EQ(renderer->messages().size(), 3u);
  EXPECT_EQ(renderer->messages()[0], "3 events cleared");
  EXPECT_EQ(renderer->messages()[1], "Camera position");
  EXPECT_EQ(renderer->messages()[2].size(), static_cast<size_t>(cRenderer::MESSAGE_SIZE - 1));
  renderer->beginFrame();
  EXPECT_TRUE(renderer->messages().empty());
}

TEST_F(RendererTest, AFullMessageListKeepsItsFirstLines) {
  cRenderer* renderer = cRenderer::instance();
  // Five lines more than fit, and then a plain string: all six are dropped, so the last line kept
  // is number MAX_MESSAGES - 1.
  for (size_t i = 0; i < cRenderer::MAX_MESSAGES + 5; ++i) renderer->addMessage("line %zu", i);
  renderer->addMessage(std::string("one more"));
  ASSERT_EQ(renderer->messages().size(), cRenderer::MAX_MESSAGES);
  EXPECT_EQ(renderer->messages().front(), "line 0");
  EXPECT_EQ(renderer->messages().back(), "line " + std::to_string(cRenderer::MAX_MESSAGES - 1));
  renderer->beginFrame();
  renderer->addMessage("%d after the frame", 1);
  ASSERT_EQ(renderer->messages().size(), 1u);
  EXPECT_EQ(renderer->messages()[0], "1 after the frame");
}

}  // namespace
