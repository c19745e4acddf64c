#include <SDL.h>
#include <benchmark/benchmark.h>

#include "SessionRig.h"

namespace {

// From choosing New Game to the first frame of the valley drawn.
void BM_NewGameToFirstFrame(benchmark::State& state) {
  cSessionRig rig;
  state.SetLabel(rig.windowed() ? "with a window" : "without a window");
  for (auto _ : state) {
    eGameState gameState = GS_PLAYING;
    cGame::instance()->newGame("bench", "keys");
    rig.frame(&gameState);
  }
}
BENCHMARK(BM_NewGameToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The player's own update and the collision step that resolves it, walking across the meadow
// with the forward key held: 3,000 frames, about 48 seconds of walking.
void BM_PlayerWalkingUpdateAndCollision(benchmark::State& state) {
  cSessionRig rig;
  cGame::instance()->newGame("bench", "keys");
  eGameState gameState = GS_PLAYING;
  rig.frame(&gameState);
  cWorldObject* player = cGame::instance()->player();
  const cVector3 meadow(-4, 1.35f, -6);
  player->translateBody(meadow - player->position());
  player->setPosition(meadow);
  SDL_GetKeyState(nullptr)['w'] = 1;
  for (auto _ : state) {
    player->controller()->update(16, &gameState);
    cCollisionWorld::instance()->step();
  }
  SDL_GetKeyState(nullptr)['w'] = 0;
  state.counters["walked"] = cVector3::length(player->position() - meadow);
}
BENCHMARK(BM_PlayerWalkingUpdateAndCollision)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
