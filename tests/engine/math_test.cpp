// The game's own trigonometry: within an ulp of the exact value (so play feels as before) and
// built only from exactly rounded operations (so it gives the same bits everywhere).
#include "engine/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace lf {
namespace {

// Distance in float steps between `got` and the float nearest the exact value `exact`.
int Ulps(float got, double exact) {
  const float nearest = float(exact);
  if (got == nearest) return 0;
  auto ordered = [](float f) {
    int32_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
  };
  return int(std::llabs(ordered(got) - ordered(nearest)));
}

TEST(GameMath, SinCosAndExpAreWithinAnUlpAcrossTheGamesRange) {
  int worstSin = 0, worstCos = 0, worstExp = 0;
  for (int i = -200000; i <= 200000; i++) {
    const float x = float(i) * 0.00731f;  // about -1462 .. 1462 radians
    worstSin = std::max(worstSin, Ulps(Sin(x), std::sin(double(x))));
    worstCos = std::max(worstCos, Ulps(Cos(x), std::cos(double(x))));
    const float e = float(i) * 0.000437f;  // about -87 .. 87
    worstExp = std::max(worstExp, Ulps(Exp(e), std::exp(double(e))));
  }
  EXPECT_LE(worstSin, 1);
  EXPECT_LE(worstCos, 1);
  EXPECT_LE(worstExp, 1);
}

TEST(GameMath, SinCosTogetherGiveTheBitsOfEachOnItsOwn) {
  // Transforms and emitters take both at once; the game plays the same only if each is
  // bit for bit what Sin and Cos give, signed zeros, every quadrant and non-finite ones included.
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> xs = {0.0f,
                           -0.0f,
                           1e-30f,
                           -1e-30f,
                           3.1415927f,
                           -3.1415927f,
                           1.5707964f,
                           1e6f,
                           -1e6f,
                           3e38f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN()};
  for (int i = -100000; i <= 100000; i++) xs.push_back(float(i) * 0.01731f);
  for (int deg = -720; deg <= 720; deg++) xs.push_back(float(deg) * kDegToRad);  // whole-degree headings
  for (float x : xs) {
    float s = 0, c = 0;
    SinCos(x, s, c);
    ASSERT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(Sin(x))) << "sin " << x;
    ASSERT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(Cos(x))) << "cos " << x;
  }
}

TEST(GameMath, Atan2IsWithinAnUlpInEveryQuadrant) {
  int worst = 0;
  for (int i = -300; i <= 300; i++)
    for (int j = -300; j <= 300; j++) {
      const float y = float(i) * 0.0137f, x = float(j) * 0.0191f;
      worst = std::max(worst, Ulps(Atan2(y, x), std::atan2(double(y), double(x))));
    }
  EXPECT_LE(worst, 1);
}

TEST(GameMath, EdgeValuesMatchTheCLibrary) {
  struct Case {
    float y, x;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{0, 0},  {-0.0f, 0}, {0, -0.0f}, {-0.0f, -0.0f}, {0, -1},    {-0.0f, -1}, {1, 0},
                        {-1, 0}, {1, inf},   {1, -inf},  {inf, 1},       {inf, inf}, {-inf, -inf}};
  for (const Case& c : cases) {
    const float ours = Atan2(c.y, c.x), theirs = std::atan2(c.y, c.x);
    EXPECT_EQ(std::bit_cast<uint32_t>(ours), std::bit_cast<uint32_t>(theirs)) << "atan2(" << c.y << ", " << c.x << ")";
  }
  EXPECT_EQ(Sin(0.0f), 0.0f);
  EXPECT_EQ(Cos(0.0f), 1.0f);
  EXPECT_EQ(Exp(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(Sin(inf)));
  EXPECT_EQ(Exp(-200.0f), 0.0f);
  EXPECT_EQ(Exp(100.0f), inf);
  // A quarter turn of a unit vector lands on the axis, as the heading rules expect.
  Vec2 turned = Vec2(1, 0).Rotated(90);
  EXPECT_NEAR(turned.x, 0.0f, 1e-7f);
  EXPECT_EQ(turned.y, 1.0f);
}

}  // namespace
}  // namespace lf
