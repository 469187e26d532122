// Cost of one drawn frame with 2,000 sprites of the game's own art: the floor of a
// 40 x 40 arena plus 400 turned actors and additive glows, through the camera at
// 1280 x 720. Headless draws into the offscreen surface; the windowed variant opens
// a real window (vsync off) and is skipped where there is no display. The busy-frame
// benchmark draws a frame of the real game instead (see below).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string_view>

#include "content/art/art.h"
#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "main_game.h"

namespace {

void LoadArt() {
  static bool loaded = false;
  if (loaded) return;
  for (const auto& s : lf::art::AllSheets()) lf::SpriteLibrary::Add(s.name, s.image, s.frames, s.fps);
  loaded = true;
}

// 1,600 floor cells and 400 actors (every third one turned, every fifth a glow).
void BuildScene(lf::Scene& scene) {
  const lf::Sprite* floor = lf::SpriteLibrary::Get("Floor");
  const char* actors[] = {"Fodder", "Shotgunner", "Mouther", "Boid", "EnemyBullet", "Fireball"};
  for (int y = -20; y < 20; y++)
    for (int x = -20; x < 20; x++) {
      lf::GameObject& o = scene.CreateObject("floor");
      o.SetPosition(lf::Vec2(float(x), float(y)));
      o.Add<lf::SpriteRenderer>().sprite = floor;
    }
  for (int i = 0; i < 400; i++) {
    lf::GameObject& o = scene.CreateObject("actor");
    o.SetPosition(lf::Vec2(float(i % 40) - 19.5f, float(i / 40) * 2.0f - 9.5f));
    if (i % 3 == 0) o.SetRotation(float(i * 37 % 360));
    auto& s = o.Add<lf::SpriteRenderer>();
    s.sprite = lf::SpriteLibrary::Get(actors[i % 6]);
    s.order = 10;
    s.additive = i % 5 == 0;
  }
}

void DrawFrames(benchmark::State& state, bool headless) {
  lf::SetQuietLog(true);
  LoadArt();
  if (!headless) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !(driver = SDL_GetCurrentVideoDriver()) ||
        std::string_view(driver) == "dummy") {
      state.SkipWithError("no display");
      return;
    }
  }
  lf::Time::Reset();
  lf::EngineOptions o;
  o.headless = headless;
  o.audio = false;
  o.window.vsync = false;
  auto engine = std::make_unique<lf::Engine>(o);
  BuildScene(engine->scene());
  engine->camera().SetCenter({0, 0});
  engine->Draw(1.0f);  // textures are made on the first frame
  for (auto _ : state) {
    engine->Draw(1.0f);
    if (!headless) SDL_PumpEvents();
  }
  const auto& f = engine->renderer().lastFrame();
  state.counters["drawn"] = f.drawn;
  state.counters["culled"] = f.culled;
  state.counters["batches"] = f.batches;
  state.SetLabel(engine->renderer().backendName());
}

void BM_Draw2000SpritesHeadless(benchmark::State& state) { DrawFrames(state, true); }
void BM_Draw2000SpritesWindowed(benchmark::State& state) { DrawFrames(state, false); }

// A busy frame of the real game: Main played by the autopilot until the arena is full of
// enemies, shots and effects, then that frame drawn offscreen at 1280 x 720 again and again.
// Reports the commands drawn and the heap allocations per drawn frame.
void BM_DrawBusyMainFrameHeadless(benchmark::State& state) {
  std::unique_ptr<lf::Engine> engine = lf::bench::StartMainGame(state, uint64_t(state.range(1)), "lf_render_bench");
  if (!engine) return;
  for (int f = 0; f < int(state.range(0)) * 60; f++) engine->Frame(1.0f / 60.0f);
  engine->Draw(1.0f);  // textures and prepared copies are made on the first frame
  engine->Draw(1.0f);
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    uint64_t before = lf::AllocationCount();
    engine->Draw(1.0f);
    allocations += lf::AllocationCount() - before;
    frames++;
  }
  const auto& f = engine->renderer().lastFrame();
  state.counters["drawn"] = f.drawn;
  state.counters["culled"] = f.culled;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
  state.SetLabel(engine->renderer().backendName());
  engine.reset();
  lf::bench::EndMainGame();
}

}  // namespace

BENCHMARK(BM_Draw2000SpritesHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw2000SpritesWindowed)->Unit(benchmark::kMillisecond);
// {seconds played before the frame is drawn, seed}
BENCHMARK(BM_DrawBusyMainFrameHeadless)->Args({40, 3})->Args({120, 5})->Unit(benchmark::kMillisecond);
