#include "autopilot/nav_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "engine/bit_cast.h"

namespace lf {

NavGrid::NavGrid() { Reset(); }

void NavGrid::Reset() {
  blocked_.fill(1);
  for (int y = 0; y < kSize; y++) std::fill_n(&blocked_[size_t(y + kPad) * kStride + kPad], kSize, uint8_t(0));
  cost_.fill(0);
}

void NavGrid::BlockBox(Vec2 lo, Vec2 hi) {
  // A box that only touches a cell's edge does not take the cell.
  constexpr float kEdge = 0.02f;
  const int x0 = FloorInt(lo.x + kEdge), x1 = FloorInt(hi.x - kEdge);
  const int y0 = FloorInt(lo.y + kEdge), y1 = FloorInt(hi.y - kEdge);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) Block(CellXY(x, y));
}

void NavGrid::AddCostDisc(Vec2 centre, float radius, float peak) {
  if (radius <= 0) return;
  const int x0 = FloorInt(centre.x - radius), x1 = FloorInt(centre.x + radius);
  const int y0 = FloorInt(centre.y - radius), y1 = FloorInt(centre.y + radius);
  // A squared distance over this is surely not under the radius once its root is taken: the
  // corners of the disc's box are passed over without the root.
  const float outside = radius * radius * 1.0001f;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      const int c = CellXY(x, y);
      if (c < 0) continue;
      const Vec2 off = Vec2(float(x) + 0.5f, float(y) + 0.5f) - centre;  // from the cell's centre
      const float squared = off.x * off.x + off.y * off.y;
      if (squared > outside) continue;
      const float d = std::sqrt(squared);
      if (d < radius) cost_[size_t(c)] += peak * (1 - d / radius);
    }
}

void NavGrid::Enclosure(uint8_t* out) const {
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  int step[8];
  for (int k = 0; k < 8; k++) step[k] = kDx[k] + kDy[k] * kStride;
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      const uint8_t* p = &blocked_[size_t(y + kPad) * kStride + size_t(x + kPad)];
      int shut = 0;
      for (int k = 0; k < 8; k++) {
        const int d = step[k];
        static_assert(kEnclosureReach == 4);
        shut += (p[d] | p[2 * d] | p[3 * d] | p[4 * d]) != 0;
      }
      out[y * kSize + x] = uint8_t(shut);
    }
}

uint32_t NavGrid::Layout() {
  if (settledValid_ && blocked_ == settled_) return layout_;
  settled_ = blocked_;
  settledValid_ = true;
  layout_++;
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  for (int cell = 0; cell < kCells; cell++) {
    const uint8_t* here = &blocked_[size_t(Padded(cell))];
    unsigned steps = 0;
    for (int k = 0; k < 8; k++) {
      // Off the board is blocked, so a neighbour that is open lies on the board.
      if (here[kDx[k] + kDy[k] * kStride]) continue;
      // Cutting a corner would scrape whatever blocks the two cells beside the step.
      if (k >= 4 && (here[kDx[k]] || here[kDy[k] * kStride])) continue;
      steps |= 1u << k;
    }
    steps_[size_t(cell)] = uint8_t(steps);
  }
  return layout_;
}

// A binary heap; the moving entry is held aside and written once where it comes to rest
// (the same order of entries as swapping it along the way).
void NavGrid::Push(Entry e) {
  // Indices as size_t throughout: the heap's loops are the search's inner loops.
  size_t i = size_t(heapSize_++);
  Entry* heap = heap_.data();
  while (i > 0) {
    const size_t up = (i - 1) / 2;
    if (!(e.price < heap[up].price)) break;
    heap[i] = heap[up];
    i = up;
  }
  heap[i] = e;
}

// The last entry takes the top's place: the smaller child (the left one of equals) moves up
// while it is below the moving entry. Done bottom up, for one comparison a level rather than
// two: the hole goes down along the smaller children to a leaf, then comes back up past
// every child that is not below the moving entry. Along that path the prices only grow, so
// it stops exactly where the walk from the top would have (equals stay above it).
NavGrid::Entry NavGrid::Pop() {
  const Entry top = heap_[0];
  const size_t size = size_t(--heapSize_);
  Entry* heap = heap_.data();
  const Entry last = heap[size];
  // Above every price, in the slot just left: a left child that is the last entry is picked
  // as the smaller without a test of whether it has a right one.
  heap[size].price = kUnreached * 2;
  size_t i = 0;
  for (size_t l = 1; l < size; l = 2 * i + 1) {
    // Picked by arithmetic rather than a branch: which child is smaller is a coin toss.
    const size_t m = l + size_t(heap[l + 1].price < heap[l].price);
    heap[i] = heap[m];
    i = m;
  }
  while (i > 0) {
    const size_t up = (i - 1) / 2;
    if (heap[up].price < last.price) break;
    heap[i] = heap[up];
    i = up;
  }
  heap[i] = last;
  return top;
}

constexpr float kDiagonal = 1.41421356f;

void NavGrid::Search(int start, const float* deadline, float speed) {
  const uint32_t layout = Layout();
  // The same walls, costs, start and deadlines as the last search give the same routes,
  // which are still here: the vehicle waiting out a quiet moment asks that often.
  const bool same = searched_ && layout == searchedLayout_ && start == searchedStart_ &&
                    (deadline != nullptr) == searchedDeadline_ && cost_ == searchedCost_ &&
                    (!deadline || (BitCast<uint32_t>(speed) == BitCast<uint32_t>(searchedSpeed_) &&
                                   std::equal(deadline, deadline + kCells, searchedDeadlines_.begin())));
  if (same) return;
  searched_ = true;
  searchedLayout_ = layout;
  searchedStart_ = start;
  searchedDeadline_ = deadline != nullptr;
  searchedSpeed_ = speed;
  searchedCost_ = cost_;
  if (deadline) std::copy(deadline, deadline + kCells, searchedDeadlines_.begin());
  price_.fill(kUnreached);
  length_.fill(kUnreached);
  parent_.fill(-1);
  heapSize_ = 0;
  if (start < 0) return;
  // A step's price is its length times (1 + the cost of the cell entered).
  for (int cell = 0; cell < kCells; cell++) {
    const float enter = 1 + cost_[size_t(cell)];
    enterStraight_[size_t(cell)] = 1.0f * enter;
    enterDiagonal_[size_t(cell)] = kDiagonal * enter;
  }
  price_[size_t(start)] = 0;
  length_[size_t(start)] = 0;
  Push({0, int16_t(start)});
  if (deadline) Expand<true>(deadline, speed);
  else Expand<false>(nullptr, speed);
}

template <bool kDeadline>
void NavGrid::Expand(const float* deadline, float speed) {
  // Offsets and cells as ptrdiff_t: indices of the machine's width, with no widening per use.
  static constexpr ptrdiff_t kOffset[8] = {1, -1, kSize, -kSize, 1 + kSize, 1 - kSize, -1 + kSize, -1 - kSize};
  float* price = price_.data();
  float* length = length_.data();
  int16_t* parent = parent_.data();
  const float* enterStraight = enterStraight_.data();
  const float* enterDiagonal = enterDiagonal_.data();
  const int capacity = int(heap_.size());
  while (heapSize_ > 0) {
    const Entry e = Pop();
    const ptrdiff_t c = e.cell;
    if (e.price > price[c]) continue;  // a stale entry: the cell was improved since
    const float straight = length[c] + 1.0f, diagonalLength = length[c] + kDiagonal;
    // Whether the chasers let each kind of step through, by the same division as per cell.
    const float straightTime = kDeadline ? straight / speed : 0, diagonalTime = kDeadline ? diagonalLength / speed : 0;
    // The steps in the order of their directions, the straight ones first: the queue's
    // order among equal prices depends on the order of the pushes.
    const unsigned steps = steps_[size_t(c)];
    for (unsigned k4 = steps & 15u; k4 != 0; k4 &= k4 - 1) {
      const ptrdiff_t n = c + kOffset[std::countr_zero(k4)];
      if (kDeadline && !(straightTime < deadline[n])) continue;
      const float p = e.price + enterStraight[n];
      if (!(p < price[n])) continue;
      price[n] = p;
      length[n] = straight;
      parent[n] = int16_t(c);
      if (heapSize_ < capacity) Push({p, int16_t(n)});
    }
    for (unsigned k4 = steps >> 4; k4 != 0; k4 &= k4 - 1) {
      const ptrdiff_t n = c + kOffset[4 + std::countr_zero(k4)];
      if (kDeadline && !(diagonalTime < deadline[n])) continue;
      const float p = e.price + enterDiagonal[n];
      if (!(p < price[n])) continue;
      price[n] = p;
      length[n] = diagonalLength;
      parent[n] = int16_t(c);
      if (heapSize_ < capacity) Push({p, int16_t(n)});
    }
  }
}

int NavGrid::Route(int goal, int16_t* out, int max) const {
  if (goal < 0 || price_[size_t(goal)] >= kUnreached || max <= 0) return 0;
  int count = 0;
  for (int c = goal; c >= 0; c = parent_[size_t(c)]) count++;
  // Walk back from the goal, keeping only the cells that fit from the start onwards.
  int index = count - 1;
  for (int c = goal; c >= 0; c = parent_[size_t(c)], index--)
    if (index < max) out[index] = int16_t(c);
  return count < max ? count : max;
}

bool NavGrid::ClearDiscWithin(Vec2 p, float radius, int x0, int x1, int y0, int y1) const {
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      if (!BlockedXY(x, y)) continue;
      // The nearest point of the cell's square to the disc's centre.
      const float nx = std::fmax(float(x), std::fmin(p.x, float(x + 1)));
      const float ny = std::fmax(float(y), std::fmin(p.y, float(y + 1)));
      const float dx = p.x - nx, dy = p.y - ny;
      if (dx * dx + dy * dy < radius * radius) return false;
    }
  return true;
}

bool NavGrid::ClearLine(Vec2 a, Vec2 b, float radius) const {
  const float length = (b - a).Length();
  const int steps = int(length / 0.25f) + 1;
  for (int i = 0; i <= steps; i++)
    if (!ClearDisc(a + (b - a) * (float(i) / float(steps)), radius)) return false;
  return true;
}

}  // namespace lf
