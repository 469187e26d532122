// The autopilot's map: cells of the board, blocked and costly cells, and the route search.
#include "autopilot/nav_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lf {
namespace {

TEST(NavGrid, CellsCoverTheBoardFromItsLowerLeftCorner) {
  struct Case {
    Vec2 p;
    int x, y;  // -99: off the board
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, 0, 0},       {{-0.01f, 0.5f}, -1, 0}, {{-20.0f, -20.0f}, -20, -20},
      {{19.99f, 19.99f}, 19, 19}, {{20.0f, 0.0f}, -99, 0}, {{0.0f, -20.01f}, 0, -99},
  };
  for (const Case& c : cases) {
    const int cell = NavGrid::CellAt(c.p);
    if (c.x == -99 || c.y == -99) {
      EXPECT_EQ(cell, -1) << c.p.x << "," << c.p.y;
      continue;
    }
    ASSERT_GE(cell, 0) << c.p.x << "," << c.p.y;
    EXPECT_EQ(NavGrid::X(cell), c.x);
    EXPECT_EQ(NavGrid::Y(cell), c.y);
    EXPECT_EQ(NavGrid::CellAt(NavGrid::Centre(cell)), cell);
  }
}

// A wall across the way with a gap at its end: the route goes through the gap, never
// through the wall and never cutting the wall's corner.
TEST(NavGrid, RoutesRoundAWallThroughItsGapWithoutCuttingCorners) {
  NavGrid grid;
  grid.Reset();
  for (int x = -5; x <= 4; x++) grid.Block(NavGrid::CellXY(x, 2));  // gap at x = 5
  const int start = NavGrid::CellXY(0, 0), goal = NavGrid::CellXY(0, 4);
  grid.Search(start);
  std::vector<int16_t> route(64);
  const int n = grid.Route(goal, route.data(), int(route.size()));
  ASSERT_GT(n, 2);
  EXPECT_EQ(route[0], start);
  EXPECT_EQ(route[size_t(n - 1)], goal);
  bool throughGap = false;
  for (int i = 0; i < n; i++) {
    const int c = route[size_t(i)];
    EXPECT_FALSE(grid.Blocked(c));
    if (NavGrid::Y(c) == 2) throughGap = throughGap || NavGrid::X(c) == 5;
    if (i == 0) continue;
    const int p = route[size_t(i - 1)];
    const int dx = NavGrid::X(c) - NavGrid::X(p), dy = NavGrid::Y(c) - NavGrid::Y(p);
    EXPECT_LE(std::abs(dx), 1);
    EXPECT_LE(std::abs(dy), 1);
    if (dx != 0 && dy != 0) {
      EXPECT_FALSE(grid.Blocked(NavGrid::CellXY(NavGrid::X(p) + dx, NavGrid::Y(p)))) << "corner cut at " << i;
      EXPECT_FALSE(grid.Blocked(NavGrid::CellXY(NavGrid::X(p), NavGrid::Y(p) + dy))) << "corner cut at " << i;
    }
  }
  EXPECT_TRUE(throughGap);
  EXPECT_FALSE(grid.ClearLine(NavGrid::Centre(start), NavGrid::Centre(goal), 0.42f));
  EXPECT_TRUE(grid.ClearLine(NavGrid::Centre(start), NavGrid::Centre(NavGrid::CellXY(3, 0)), 0.42f));
}

TEST(NavGrid, CostlyCellsAreGoneRoundWhenTheDetourIsCheaper) {
  NavGrid grid;
  grid.Reset();
  grid.AddCost(NavGrid::CellXY(1, 0), 50);  // a hot plate on the straight line
  const int start = NavGrid::CellXY(0, 0), goal = NavGrid::CellXY(2, 0);
  grid.Search(start);
  std::vector<int16_t> route(16);
  const int n = grid.Route(goal, route.data(), int(route.size()));
  for (int i = 0; i < n; i++) EXPECT_NE(route[size_t(i)], NavGrid::CellXY(1, 0));
  EXPECT_GT(grid.Length(goal), 2.0f);
  EXPECT_LT(grid.Price(goal), 51.0f);
}

// A hunter's deadline: cells it reaches first are not entered, so what lies beyond them
// is unreached even where the board is open.
TEST(NavGrid, CellsAHunterReachesFirstAreNotEntered) {
  NavGrid grid;
  grid.Reset();
  std::vector<float> deadline(NavGrid::kCells, 1e30f);
  for (int y = -20; y < 20; y++) deadline[size_t(NavGrid::CellXY(3, y))] = 0.1f;  // a line it holds at once
  const int start = NavGrid::CellXY(0, 0);
  grid.Search(start, deadline.data(), 5);
  EXPECT_LT(grid.Price(NavGrid::CellXY(2, 0)), NavGrid::kUnreached);
  EXPECT_EQ(grid.Price(NavGrid::CellXY(3, 0)), NavGrid::kUnreached);
  EXPECT_EQ(grid.Price(NavGrid::CellXY(6, 0)), NavGrid::kUnreached);
  EXPECT_LT(grid.Price(NavGrid::CellXY(-6, 0)), NavGrid::kUnreached);
}

TEST(NavGrid, TheStartIsTakenEvenWhenBlockedAndARouteIsCutToItsFirstCells) {
  NavGrid grid;
  grid.Reset();
  const int start = NavGrid::CellXY(0, 0);
  grid.Block(start);  // standing on a cell the plan closed (a wall just arrived)
  grid.Search(start);
  const int goal = NavGrid::CellXY(10, 0);
  EXPECT_FLOAT_EQ(grid.Length(goal), 10.0f);
  int16_t first[4];
  ASSERT_EQ(grid.Route(goal, first, 4), 4);
  EXPECT_EQ(first[0], start);
  EXPECT_EQ(first[3], NavGrid::CellXY(3, 0));
}

// How shut in each cell is, against a walk along each direction: cells near the board's
// edge count the edge as shut, and a blocked cell further than the reach does not count.
TEST(NavGrid, EnclosureCountsTheDirectionsShutWithinItsReach) {
  NavGrid grid;
  grid.Reset();
  uint32_t seed = 12345;
  for (int i = 0; i < 90; i++) {
    seed = seed * 1664525u + 1013904223u;
    grid.Block(int(seed >> 8) % NavGrid::kCells);
  }
  std::vector<uint8_t> shut(NavGrid::kCells);
  grid.Enclosure(shut.data());
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  for (int cell = 0; cell < NavGrid::kCells; cell++) {
    const int x = NavGrid::X(cell), y = NavGrid::Y(cell);
    int expected = 0;
    for (int k = 0; k < 8; k++)
      for (int step = 1; step <= NavGrid::kEnclosureReach; step++)
        if (grid.Blocked(NavGrid::CellXY(x + kDx[k] * step, y + kDy[k] * step))) {
          expected++;
          break;
        }
    ASSERT_EQ(shut[size_t(cell)], expected) << x << "," << y;
  }
  // An open board: only the rim's cells are shut in, by the edge.
  grid.Reset();
  grid.Enclosure(shut.data());
  EXPECT_EQ(shut[size_t(NavGrid::CellXY(0, 0))], 0);
  EXPECT_EQ(shut[size_t(NavGrid::CellXY(-20, -20))], 5);
  EXPECT_EQ(shut[size_t(NavGrid::CellXY(16, 0))], 3);
  EXPECT_EQ(shut[size_t(NavGrid::CellXY(15, 0))], 0);
  EXPECT_TRUE(grid.BlockedXY(20, 0));
  EXPECT_TRUE(grid.BlockedXY(-100, 3));
  EXPECT_FALSE(grid.BlockedXY(19, -20));
}

}  // namespace
}  // namespace lf
