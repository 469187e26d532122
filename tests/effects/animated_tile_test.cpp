// Every animated tile showing a sheet at a rate shows the frame game time gives it, whenever
// it came into the game; the player's reduced flashing slows or holds it; disabled, it keeps
// the frame it shows.
#include "effects/animated_tile.h"

#include <gtest/gtest.h>

#include "core/comfort_options.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "support/game_fixture.h"

namespace lf::testing {
namespace {

TEST(AnimatedTileFrames, FollowGameTimeRoundingHalvesToEven) {
  // The frame is time times fps, rounded with halves going to the even number, then taken modulo
  // the frame count. 0.3125 * 8 = 2.5 gives 2, where rounding halves up would give 3. The times
  // with halves are exact binary fractions, so the products really land on .5.
  struct Case {
    float time, fps;
    int frames, expected;
  };
  const Case cases[] = {
      {0.0f, 12, 4, 0},   {0.125f, 12, 4, 2},  // 1.5 rounds to 2
      {0.1875f, 8, 4, 2},                      // 1.5 -> 2
      {0.3125f, 8, 4, 2},                      // 2.5 -> 2
      {1.0f, 12, 5, 2},                        // 12 % 5
  };
  for (const Case& c : cases) EXPECT_EQ(SpriteRenderer::FrameAt(c.time, c.fps, c.frames), c.expected) << c.time;
}

class AnimatedTileTest : public GameTest {
 protected:
  // Makes a tile on the shared sheet and runs one frame so that it already shows something. Game
  // time moves on with each call, so two tiles made in a row have different starting times.
  SpriteRenderer& Tile(float fps) {
    SpriteRenderer* r = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("Tile");
      r = &o.Add<SpriteRenderer>();
      r->sprite = &sheet;
      o.Add<AnimatedTile>().framesPerSecond = fps;
    });
    Frame();
    return *r;
  }
  Sprite sheet;
  void SetUp() override {
    GameTest::SetUp();
    // The five frames are identical, as the tests compare frame indices and not pictures.
    sheet.frames.resize(5, SpriteFrame{0, 0, 8, 8});
  }
  void TearDown() override {
    // The option is static and outlives the fixture; left on, it would slow the tiles of later
    // tests.
    ComfortOptions::reducedFlashing = false;
    GameTest::TearDown();
  }
};

TEST_F(AnimatedTileTest, TilesMadeAtDifferentTimesShowTheSameFrameAndADisabledOneHoldsItsOwn) {
  SpriteRenderer& early = Tile(12);
  Frame(7);
  SpriteRenderer& late = Tile(12);
  // Thirty frames are half a second, or six steps at 12 per second, enough to pass the end of the
  // five-frame sheet and wrap round.
  for (int i = 0; i < 30; i++) {
    EXPECT_EQ(early.shownFrame(), late.shownFrame());
    EXPECT_EQ(early.shownFrame(), SpriteRenderer::FrameAt(Time::time(), 12, 5));
    Frame();
  }
  const int held = late.shownFrame();
  late.gameObject().Get<AnimatedTile>()->SetEnabled(false);
  // Nine frames are 0.15 s, or 1.8 steps: the running tile moves on by one or two frames, too few
  // to come back round to the held one.
  Frame(9);
  EXPECT_EQ(late.shownFrame(), held);
  EXPECT_NE(early.shownFrame(), held) << "nine frames at 12 per second move the sheet on";
}

TEST_F(AnimatedTileTest, ReducedFlashingHoldsTheSteadyFrameWhereAskedOrSlowsThePulse) {
  ComfortOptions::reducedFlashing = true;
  SpriteRenderer& held = Tile(12);
  AnimatedTile& heldTile = *held.gameObject().Get<AnimatedTile>();
  // Tile() has already enabled the component and run a frame, so these values reach a live tile;
  // it is switched off and on again before being checked. A reduced rate of 0 asks for the steady
  // frame, here 3.
  heldTile.reducedFramesPerSecond = 0;
  heldTile.steadyFrame = 3;
  heldTile.SetEnabled(false);
  heldTile.SetEnabled(true);
  SpriteRenderer& slow = Tile(12);
  AnimatedTile& slowTile = *slow.gameObject().Get<AnimatedTile>();
  slowTile.reducedFramesPerSecond = 2;
  slowTile.SetEnabled(false);
  slowTile.SetEnabled(true);
  // Forty frames are about 0.67 s, or 1.33 steps at the reduced 2 per second against 8 at the
  // normal 12, so a tile that ignored the option would soon differ.
  for (int i = 0; i < 40; i++) {
    Frame();
    EXPECT_EQ(held.shownFrame(), 3);
    EXPECT_EQ(slow.shownFrame(), SpriteRenderer::FrameAt(Time::time(), 2, 5));
  }
}

}  // namespace
}  // namespace lf::testing
