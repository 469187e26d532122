// Every copy of an animated sheet shows the frame game time gives it.
#include "effects/sheet_animation.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(SheetAnimation, FramesFollowGameTimeRoundingHalvesToEven) {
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
  for (const Case& c : cases) EXPECT_EQ(SheetAnimation::FrameAt(c.time, c.fps, c.frames), c.expected) << c.time;
}

}  // namespace
}  // namespace lf
