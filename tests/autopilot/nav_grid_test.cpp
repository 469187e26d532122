// The autopilot's map: cells of the board, blocked and costly cells, and the route search.
#include "autopilot/nav_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace lf {
namespace {

// A fixed stream of pseudo-random numbers (24 bits each): the same boards on every machine.
struct Stream {
  uint32_t seed;
  uint32_t operator()() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  /// A point of the square from -half to half hundredths of a unit on each axis.
  Vec2 Point(int half) {
    const float x = float(int((*this)() % uint32_t(2 * half)) - half) / 100;
    const float y = float(int((*this)() % uint32_t(2 * half)) - half) / 100;
    return Vec2(x, y);
  }
};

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

// The route search as first written: Dijkstra's over the eight neighbours with a plain
// binary heap (top-down sift), every test made at each step. The grid's search has to
// give exactly the same prices, lengths and routes: among equal prices the heap's order
// decides a cell's parent, and the hunter's deadline reads the route's length.
struct ReferenceSearch {
  struct Entry {
    float price;
    int16_t cell;
  };
  std::vector<float> price, length;
  std::vector<int16_t> parent;
  std::vector<Entry> heap;
  int heapSize = 0;

  void Push(Entry e) {
    int i = heapSize++;
    while (i > 0) {
      const int up = (i - 1) / 2;
      if (!(e.price < heap[size_t(up)].price)) break;
      heap[size_t(i)] = heap[size_t(up)];
      i = up;
    }
    heap[size_t(i)] = e;
  }
  Entry Pop() {
    const Entry top = heap[0];
    const Entry last = heap[size_t(--heapSize)];
    int i = 0;
    for (;;) {
      const int l = 2 * i + 1, r = l + 1;
      if (l >= heapSize) break;
      const float right = r < heapSize ? heap[size_t(r)].price : NavGrid::kUnreached * 2;
      const int m = l + int(right < heap[size_t(l)].price);
      if (!(heap[size_t(m)].price < last.price)) break;
      heap[size_t(i)] = heap[size_t(m)];
      i = m;
    }
    heap[size_t(i)] = last;
    return top;
  }
  void Run(const NavGrid& grid, int start, const float* deadline, float speed) {
    price.assign(NavGrid::kCells, NavGrid::kUnreached);
    length.assign(NavGrid::kCells, NavGrid::kUnreached);
    parent.assign(NavGrid::kCells, -1);
    heap.assign(NavGrid::kCells * 8 + 1, Entry{});
    heapSize = 0;
    if (start < 0) return;
    price[size_t(start)] = 0;
    length[size_t(start)] = 0;
    Push({0, int16_t(start)});
    static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    constexpr float kDiagonal = 1.41421356f;
    while (heapSize > 0) {
      const Entry e = Pop();
      const int c = e.cell;
      if (e.price > price[size_t(c)]) continue;
      const int x = NavGrid::X(c), y = NavGrid::Y(c);
      const float straight = length[size_t(c)] + 1.0f, diagonalLength = length[size_t(c)] + kDiagonal;
      const float straightTime = deadline ? straight / speed : 0, diagonalTime = deadline ? diagonalLength / speed : 0;
      for (int k = 0; k < 8; k++) {
        if (grid.BlockedXY(x + kDx[k], y + kDy[k])) continue;
        const bool diagonal = k >= 4;
        if (diagonal && (grid.BlockedXY(x + kDx[k], y) || grid.BlockedXY(x, y + kDy[k]))) continue;
        const int n = c + kDx[k] + kDy[k] * NavGrid::kSize;
        const float step = diagonal ? kDiagonal : 1.0f;
        const float len = diagonal ? diagonalLength : straight;
        if (deadline && !((diagonal ? diagonalTime : straightTime) < deadline[n])) continue;
        const float p = e.price + step * (1 + grid.Cost(n));
        if (!(p < price[size_t(n)])) continue;
        price[size_t(n)] = p;
        length[size_t(n)] = len;
        parent[size_t(n)] = int16_t(c);
        if (heapSize < int(heap.size())) Push({p, int16_t(n)});
      }
    }
  }
};

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Many boards like the game's (walls in runs, pits, open floor), with costs drawn from a
// few values so that equal prices abound, hunters' deadlines, starts on blocked cells: the
// search agrees with the reference bit for bit on every cell's price and length and on
// every route. The grid is kept from one board to the next, as the autopilot keeps it.
TEST(NavGrid, SearchGivesExactlyTheReferenceRoutesOnManyBoards) {
  NavGrid grid;
  ReferenceSearch reference;
  Stream next{2024};
  std::vector<float> deadline(NavGrid::kCells);
  std::vector<int16_t> route(NavGrid::kCells), expected(NavGrid::kCells);
  static constexpr float kCosts[] = {0, 0, 0, 0.5f, 1, 1.5f, 3, 4, 40};
  int compared = 0, unreached = 0, cut = 0;
  for (int board = 0; board < 240; board++) {
    grid.Reset();
    // Walls: runs of blocked cells.
    const int walls = int(next() % 30);
    for (int w = 0; w < walls; w++) {
      int x = int(next() % 40) - 20, y = int(next() % 40) - 20;
      const bool across = next() % 2 == 0;
      const int run = 1 + int(next() % 8);
      for (int i = 0; i < run; i++) grid.Block(NavGrid::CellXY(across ? x + i : x, across ? y : y + i));
    }
    // Costs: a few values everywhere (many cells free, so many ties), discs as the enemies'.
    const int costly = int(next() % 1200);
    for (int i = 0; i < costly; i++) grid.AddCost(int(next() % NavGrid::kCells), kCosts[next() % 9]);
    const int discs = int(next() % 6);
    for (int i = 0; i < discs; i++)
      grid.AddCostDisc(Vec2(float(int(next() % 40) - 20), float(int(next() % 40) - 20)), 1 + float(next() % 6),
                       float(1 + next() % 8));
    // Hunters: the deadline of each cell from one or two chasers, or none at all.
    const int hunters = int(next() % 3);
    Vec2 at[2];
    float chase[2];
    for (int h = 0; h < hunters; h++) {
      at[h] = Vec2(float(int(next() % 400) - 200) / 10, float(int(next() % 400) - 200) / 10);
      chase[h] = float(next() % 5);  // 0: one that does not hunt, only its reach is shut
    }
    for (int cell = 0; cell < NavGrid::kCells; cell++) {
      float first = 1e30f;
      for (int h = 0; h < hunters; h++) {
        const float gap = (NavGrid::Centre(cell) - at[h]).Length() - 1.5f;
        const float when = chase[h] > 0 ? gap / chase[h] : (gap > 0 ? 1e30f : -1);
        if (when < first) first = when;
      }
      deadline[size_t(cell)] = first - 0.4f;
    }
    // Four searches on each board: from one start, from another on the walls already known,
    // from the same again with one cell's cost or deadline changed, and the same once more.
    int start = int(next() % NavGrid::kCells);
    for (int pass = 0; pass < 4; pass++) {
      if (pass == 1) start = int(next() % NavGrid::kCells);
      const float* limits = hunters > 0 || board % 2 == 0 ? deadline.data() : nullptr;
      if (pass == 2) {
        const int changed = NavGrid::CellXY(NavGrid::X(start) + 1, NavGrid::Y(start));
        if (limits && board % 4 < 2) deadline[size_t(std::max(changed, 0))] = -1;
        else grid.AddCost(changed, 0.25f);
      }
      grid.Search(start, limits, 4.25f);
      reference.Run(grid, start, limits, 4.25f);
      for (int cell = 0; cell < NavGrid::kCells; cell++) {
        ASSERT_EQ(Bits(grid.Price(cell)), Bits(reference.price[size_t(cell)])) << "board " << board << " cell " << cell;
        ASSERT_EQ(Bits(grid.Length(cell)), Bits(reference.length[size_t(cell)]))
            << "board " << board << " cell " << cell;
        const int n = grid.Route(cell, route.data(), int(route.size()));
        int m = 0;
        if (reference.price[size_t(cell)] < NavGrid::kUnreached)
          for (int c = cell; c >= 0; c = reference.parent[size_t(c)]) m++;
        ASSERT_EQ(n, m) << "board " << board << " cell " << cell;
        int index = m - 1;
        for (int c = cell; index >= 0; c = reference.parent[size_t(c)], index--) expected[size_t(index)] = int16_t(c);
        for (int i = 0; i < n; i++)
          ASSERT_EQ(route[size_t(i)], expected[size_t(i)]) << "board " << board << " step " << i;
        compared++;
        unreached += n == 0;
      }
      cut += limits != nullptr;
    }
  }
  // The boards were of the kinds meant: some cells out of reach, many searches with deadlines.
  EXPECT_EQ(compared, 4 * 240 * NavGrid::kCells);
  EXPECT_GT(unreached, 4 * 240 * 50);
  EXPECT_GT(cut, 480);
}

// Whether a disc touches a blocked cell, against a look at every cell of its box: points all
// over the board and past its edge, discs from a point to wider than a cell.
TEST(NavGrid, ClearDiscAgreesWithALookAtEveryNearCell) {
  NavGrid grid;
  grid.Reset();
  Stream next{777};
  for (int i = 0; i < 300; i++) grid.Block(int(next() % NavGrid::kCells));
  int blockedSeen = 0;
  for (int i = 0; i < 20000; i++) {
    const Vec2 p = next.Point(2700);
    const float radius = float(next() % 160) / 100;
    bool clear = true;
    // The cells of the disc's box (a cell just outside it touches at most at the edge).
    for (int y = int(std::floor(p.y - radius)); y <= int(std::floor(p.y + radius)); y++)
      for (int x = int(std::floor(p.x - radius)); x <= int(std::floor(p.x + radius)); x++) {
        if (!grid.BlockedXY(x, y)) continue;
        const float nx = std::fmax(float(x), std::fmin(p.x, float(x + 1)));
        const float ny = std::fmax(float(y), std::fmin(p.y, float(y + 1)));
        if ((p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny) < radius * radius) clear = false;
      }
    ASSERT_EQ(grid.ClearDisc(p, radius), clear) << p.x << "," << p.y << " r " << radius;
    blockedSeen += !clear;
  }
  EXPECT_GT(blockedSeen, 2000);
  EXPECT_LT(blockedSeen, 18000);
}

// A box of cells found clear answers for every disc inside it: the steering asks once
// whether anything blocked is near before trying its headings' points one by one.
TEST(NavGrid, AClearBoxHoldsOnlyClearDiscs) {
  NavGrid grid;
  grid.Reset();
  Stream next{99};
  for (int i = 0; i < 120; i++) grid.Block(int(next() % NavGrid::kCells));
  int clearBoxes = 0, shutBoxes = 0;
  for (int i = 0; i < 4000; i++) {
    const Vec2 me = next.Point(2200);
    const bool clear = grid.ClearBox(me, 2.26f);
    bool anyBlocked = false;
    for (int y = int(std::floor(me.y - 2.26f)); y <= int(std::floor(me.y + 2.26f)); y++)
      for (int x = int(std::floor(me.x - 2.26f)); x <= int(std::floor(me.x + 2.26f)); x++)
        anyBlocked = anyBlocked || grid.BlockedXY(x, y);
    ASSERT_EQ(clear, !anyBlocked) << me.x << "," << me.y;
    (clear ? clearBoxes : shutBoxes)++;
    if (!clear) continue;
    for (int k = 0; k < 32; k++) {
      const float angle = float(k) * 0.19635f, reach = 1.6f * float(k % 5) / 4;
      ASSERT_TRUE(grid.ClearDisc(me + Vec2(std::cos(angle), std::sin(angle)) * reach, 0.46f)) << me.x << "," << me.y;
    }
  }
  EXPECT_GT(clearBoxes, 200);
  EXPECT_GT(shutBoxes, 200);
}

// A cost disc falls linearly from its peak at the centre to nothing at its radius, cell by
// cell by the distance of the cell's centre, bit for bit as that formula gives it; discs
// that hang over the board's edge cost only the cells on it.
TEST(NavGrid, ACostDiscFallsLinearlyToItsRadius) {
  NavGrid grid;
  Stream next{4242};
  for (int i = 0; i < 400; i++) {
    grid.Reset();
    const Vec2 centre = next.Point(2300);
    const float radius = float(next() % 700) / 100, peak = float(1 + next() % 60);
    grid.AddCostDisc(centre, radius, peak);
    for (int cell = 0; cell < NavGrid::kCells; cell++) {
      const float d = (NavGrid::Centre(cell) - centre).Length();
      const float expected = radius > 0 && d < radius ? 0 + peak * (1 - d / radius) : 0;
      ASSERT_EQ(Bits(grid.Cost(cell)), Bits(expected)) << "disc " << i << " cell " << cell;
    }
  }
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
  Stream next{12345};
  for (int i = 0; i < 90; i++) grid.Block(int(next() % NavGrid::kCells));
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
