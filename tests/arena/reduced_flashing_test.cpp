// Reduced flashing: the coming layer's warning tiles hold one frame and the hot plates'
// glow breathes slowly, while without it both pulse as drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/assets.h"
#include "content/templates/arena.h"
#include "core/comfort_options.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

struct FlashCase {
  const char* name;
  const char* templateName;
  bool reduced;
  int fewestChanges, mostChanges;  // of the frame shown, over two seconds
};

class ReducedFlashing : public ::testing::TestWithParam<FlashCase> {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here skips the test body but not TearDown, which then resets a still empty
    // engine pointer.
    ASSERT_TRUE(content::LoadArt(error)) << error;
    Time::Reset();
    engine = testing::MakeHeadlessEngine();
    content::RegisterArenaTemplates();
  }
  void TearDown() override {
    // The option is static and outlives the engine, so leaving it set would carry over into later
    // tests of the same program.
    ComfortOptions::reducedFlashing = false;
    engine.reset();
  }
  std::unique_ptr<Engine> engine;
};

TEST_P(ReducedFlashing, WarningsHoldAndPulsesSlow) {
  const FlashCase& c = GetParam();
  // Set before the tile is instantiated, so its components meet the option from their first
  // moment.
  ComfortOptions::reducedFlashing = c.reduced;
  GameObject* tile = engine->scene().Instantiate(c.templateName);
  ASSERT_NE(tile, nullptr);
  SpriteRenderer* sr = tile->Get<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  // One uncounted frame lets the tile settle on its first picture before the baseline is taken.
  engine->Frame(1 / 60.f);
  int changes = 0, last = sr->shownFrame();
  // 120 frames of 1/60 s make the two seconds. Each frame is compared with the one before, so
  // showing 0, 1, 0 counts two changes.
  for (int f = 0; f < 120; f++) {
    engine->Frame(1 / 60.f);
    if (sr->shownFrame() != last) changes++;
    last = sr->shownFrame();
  }
  EXPECT_GE(changes, c.fewestChanges);
  EXPECT_LE(changes, c.mostChanges);
}

// Bounds are inclusive: 0 to 0 fails on a single change, while 2 to 5 also fails a plate that
// stands still.
INSTANTIATE_TEST_SUITE_P(Tiles, ReducedFlashing,
                         ::testing::Values(FlashCase{"WarningTileFlashes", "TileSpawnEffect", false, 15, 25},
                                           FlashCase{"WarningTileHolds", "TileSpawnEffect", true, 0, 0},
                                           FlashCase{"HotPlatePulses", "HotPlate", false, 12, 20},
                                           FlashCase{"HotPlateBreathesSlowly", "HotPlate", true, 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lf
