// The game clock over a long session: a day of frames must read as a day, and time must
// keep advancing evenly long after a float sum of frame times would have stalled.
#include "engine/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lf {
namespace {

TEST(Time, ADayOfFramesReadsAsADayAndTheClockKeepsTicking) {
  Time::Reset();
  const float dt = 1.0f / 60.0f;
  const uint64_t frames = 24ull * 3600 * 60;
  for (uint64_t i = 0; i < frames; i++) Time::BeginFrame(dt);
  const double expected = double(frames) * double(dt);
  EXPECT_LT(std::fabs(double(Time::time()) - expected), expected * 1e-4);
  EXPECT_LT(std::fabs(double(Time::unscaledTime()) - expected), expected * 1e-4);
  EXPECT_EQ(Time::frameCount(), frames);

  // Far beyond where a float sum stops (each step below half an ulp), time still moves:
  // every 16 s block of frames advances the 32-bit clock by about 16 s.
  for (uint64_t i = 0; i < 6ull * 24 * 3600 * 60; i++) Time::BeginFrame(dt);
  for (int block = 0; block < 4; block++) {
    float before = Time::time();
    for (int i = 0; i < 16 * 60; i++) Time::BeginFrame(dt);
    EXPECT_NEAR(double(Time::time() - before), 16.0, 0.1) << "block " << block;
  }
  Time::Reset();
}

TEST(Time, PausedFramesLeaveGameTimeWhereItWas) {
  Time::Reset();
  for (int i = 0; i < 60; i++) Time::BeginFrame(1.0f / 60.0f);
  float at = Time::time();
  Time::SetTimeScale(0);
  for (int i = 0; i < 600; i++) Time::BeginFrame(1.0f / 60.0f);
  EXPECT_EQ(Time::time(), at);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledTime(), 10.5f);
  Time::Reset();
}

}  // namespace
}  // namespace lf
