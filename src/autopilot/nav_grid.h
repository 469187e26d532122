#pragma once
// The autopilot's map of the arena: one entry per floor cell of the 40 x 40 board, each
// open, costly (a hot plate, an enemy's reach, a cell the coming layer will fill) or
// blocked (a wall, a pit, outside the board), and a shortest-route search over it.
//
// The search is Dijkstra's from the vehicle's cell over the eight neighbours (no corner
// cutting past a blocked cell, since the vehicle is nearly a cell wide), so one search
// answers the way to every cell at once: the goal can be chosen afterwards by comparing
// what each reachable cell offers against what getting there costs. Everything lives in
// fixed arrays: a search allocates nothing.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/math.h"

namespace lf {

class NavGrid {
 public:
  static constexpr int kSize = 40;
  static constexpr int kHalf = 20;
  static constexpr int kCells = kSize * kSize;
  static constexpr float kUnreached = 1e30f;
  /// How far the enclosure looks along each of the eight directions, in cells.
  static constexpr int kEnclosureReach = 4;

  NavGrid();

  /// int(std::floor(v)), by truncation less one below zero where that is exact (every value
  /// the board's arithmetic meets): the library's floor costs several times as much.
  static int FloorInt(float v) {
    if (!(std::fabs(v) < 2147483520.0f)) return int(std::floor(v));
    const int i = int(v);
    return i - int(float(i) > v);
  }
  /// The cell holding world point `p`, or -1 off the board. Cell (x, y) covers
  /// [x, x + 1) x [y, y + 1) for x, y in -20..19.
  static int CellAt(Vec2 p) { return CellXY(FloorInt(p.x), FloorInt(p.y)); }
  static int CellXY(int x, int y) {
    if (x < -kHalf || y < -kHalf || x >= kHalf || y >= kHalf) return -1;
    return (y + kHalf) * kSize + (x + kHalf);
  }
  static int X(int cell) { return cell % kSize - kHalf; }
  static int Y(int cell) { return cell / kSize - kHalf; }
  static Vec2 Centre(int cell) { return Vec2(float(X(cell)) + 0.5f, float(Y(cell)) + 0.5f); }

  /// Every cell open and free of cost.
  void Reset();
  void Block(int cell) {
    if (cell >= 0) blocked_[size_t(Padded(cell))] = 1;
  }
  /// Blocks every cell that the box [lo, hi] overlaps.
  void BlockBox(Vec2 lo, Vec2 hi);
  void AddCost(int cell, float cost) {
    if (cell >= 0) cost_[size_t(cell)] += cost;
  }
  /// Adds `peak` at `centre`, falling linearly to 0 at `radius`, to every cell within it.
  void AddCostDisc(Vec2 centre, float radius, float peak);
  bool Blocked(int cell) const { return cell < 0 || blocked_[size_t(Padded(cell))] != 0; }
  /// Blocked(CellXY(x, y)): off the board counts as blocked.
  bool BlockedXY(int x, int y) const {
    if (x < -kHalf - kPad || y < -kHalf - kPad || x >= kHalf + kPad || y >= kHalf + kPad) return true;
    return blocked_[size_t(y + kHalf + kPad) * kStride + size_t(x + kHalf + kPad)] != 0;
  }
  /// For every cell, of the eight directions how many meet a blocked cell (or the board's
  /// edge) within kEnclosureReach cells.
  void Enclosure(uint8_t* out) const;
  float Cost(int cell) const { return cell < 0 ? kUnreached : cost_[size_t(cell)]; }
  /// A number that changes whenever the blocked cells differ from what they were the last
  /// time it (or Search) was asked: what is worked out from the walls alone can be kept.
  uint32_t Layout();

  /// Routes from `start` to every cell. A step's price is its length times (1 + the cost of
  /// the cell entered). With `deadline`, a cell is entered only if the route's length over
  /// `speed` is under deadline[cell] (seconds: when a chaser could be there first).
  /// The start cell is always taken, blocked or not: the vehicle is already there.
  void Search(int start, const float* deadline = nullptr, float speed = 1);
  /// The price of the best route to `cell` from the last search's start, or kUnreached.
  float Price(int cell) const { return cell < 0 ? kUnreached : price_[size_t(cell)]; }
  /// The route's length in world units (kUnreached when unreached).
  float Length(int cell) const { return cell < 0 ? kUnreached : length_[size_t(cell)]; }
  /// The route to `goal` from the last search's start, start first, into `out`; returns how
  /// many cells were written (0 when `goal` was not reached). Keeps the first `max` cells of
  /// a longer route.
  int Route(int goal, int16_t* out, int max) const;
  /// Whether a disc of `radius` moved straight from `a` to `b` touches no blocked cell.
  bool ClearLine(Vec2 a, Vec2 b, float radius) const;
  /// Whether no cell from the one holding p - (half, half) to the one holding p + (half, half)
  /// is blocked (off the board counts as blocked).
  bool ClearBox(Vec2 p, float half) const {
    const int x0 = FloorInt(p.x - half), x1 = FloorInt(p.x + half);
    const int y0 = FloorInt(p.y - half), y1 = FloorInt(p.y + half);
    if (!(x0 >= -kHalf && y0 >= -kHalf && x1 < kHalf && y1 < kHalf && x0 <= x1 && y0 <= y1)) return false;
    unsigned any = 0;
    for (int y = y0; y <= y1; y++) {
      const uint8_t* row = &blocked_[size_t(y + kHalf + kPad) * kStride + size_t(x0 + kHalf + kPad)];
      for (int x = 0; x <= x1 - x0; x++) any |= row[x];
    }
    return any == 0;
  }
  /// Whether a disc of `radius` at `p` touches no blocked cell.
  bool ClearDisc(Vec2 p, float radius) const {
    const int x0 = FloorInt(p.x - radius), x1 = FloorInt(p.x + radius);
    const int y0 = FloorInt(p.y - radius), y1 = FloorInt(p.y + radius);
    // Mostly the disc's box (two by two cells for the vehicle) holds no blocked cell at all.
    if (x0 >= -kHalf - kPad && y0 >= -kHalf - kPad && x1 < kHalf + kPad && y1 < kHalf + kPad && x0 <= x1 && y0 <= y1 &&
        x1 - x0 <= 1 && y1 - y0 <= 1) {
      const uint8_t* row = &blocked_[size_t(y0 + kHalf + kPad) * kStride + size_t(x0 + kHalf + kPad)];
      const size_t w = size_t(x1 - x0), up = size_t(y1 - y0) * kStride;
      if ((row[0] | row[w] | row[up] | row[up + w]) == 0) return true;
    }
    return ClearDiscWithin(p, radius, x0, x1, y0, y1);
  }

 private:
  struct Entry {
    float price;
    int16_t cell;
  };
  void Push(Entry e);
  Entry Pop();
  // ClearDisc over the cells x0..x1 by y0..y1 of the disc's box, one by one.
  bool ClearDiscWithin(Vec2 p, float radius, int x0, int x1, int y0, int y1) const;
  template <bool kDeadline>
  void Expand(const float* deadline, float speed);

  // The blocked cells are kept with a rim of kPad blocked cells round the board, so that
  // a look at a neighbour, or a few cells along a direction, needs no test for the edge.
  static constexpr int kPad = kEnclosureReach;
  static constexpr int kStride = kSize + 2 * kPad;
  static int Padded(int cell) { return (cell / kSize + kPad) * kStride + cell % kSize + kPad; }

  std::array<uint8_t, kStride * kStride> blocked_{};
  // The steps each cell allows (bit k for direction k: the neighbour open and, on a
  // diagonal, no corner cut), worked out again only when the blocked cells change.
  std::array<uint8_t, kStride * kStride> settled_{};  // blocked_ when steps_ was worked out
  std::array<uint8_t, kCells> steps_{};
  uint32_t layout_ = 0;
  bool settledValid_ = false;
  // The price of entering each cell by a straight and by a diagonal step, for one search.
  std::array<float, kCells> enterStraight_{};
  std::array<float, kCells> enterDiagonal_{};
  // What the last search was asked, to know when it is asked the same again.
  std::array<float, kCells> searchedCost_{};
  std::array<float, kCells> searchedDeadlines_{};
  uint32_t searchedLayout_ = 0;
  int searchedStart_ = -1;
  float searchedSpeed_ = 0;
  bool searchedDeadline_ = false;
  bool searched_ = false;
  std::array<float, kCells> cost_{};
  std::array<float, kCells> price_{};
  std::array<float, kCells> length_{};
  std::array<int16_t, kCells> parent_{};
  // Each cell can be queued once per neighbour that improves it: eight times at most.
  std::array<Entry, kCells * 8 + 1> heap_{};
  int heapSize_ = 0;
};

}  // namespace lf
