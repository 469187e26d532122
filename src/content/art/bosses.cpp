// The bosses' own pieces beside the enemy set: the tank's undercarriage under its hull
// and the snake's tail as its chain wears it, the point trailing behind (the tail turns
// its local -x towards the segment ahead).
#include "content/art/sheet_maker.h"

namespace lf::art {
namespace {

const Ramp kPurple = RampOf(0x7a2ec0), kMagenta = RampOf(0xd02a9a), kIron = RampOf(0x34303c);
constexpr Rgba8 kHazard = Hex(0xffb020), kSoot = Hex(0x181418), kEmber = Hex(0xff7a20);

void DrawTankHull(Canvas& c) {
  // A wide, low slab that shows round the hull: the tank reads as big and heavy.
  c.Bevel(RoundRect{52, 52, 48, 50, 10}, kIron, 3.0f);
  c.Bevel(RoundRect{52, 52, 40, 44, 8}, RampOf(0x26222c), 2.0f);
  // Warning chevrons along the front edge (the bottom of the picture).
  for (int i = 0; i < 7; i++) {
    const float x = 16 + i * 12.0f;
    c.Fill(Polygon{x - 4, 94, x, 98, x + 4, 94, x, 90}, i % 2 ? kSoot : kHazard);
  }
  // Exhausts at the back glow faintly.
  for (float x : {30.0f, 74.0f}) {
    c.Fill(RoundRect{x, 7, 5, 3, 1.5f}, kSoot);
    c.Glow(x, 7, 6, kEmber, 0.5f, 2.0f);
  }
}

void DrawSnakeTail(Canvas& c, bool wreck) {
  const Ramp body = wreck ? RampOf(0x3a3038) : kPurple, plate = wreck ? RampOf(0x4a4046) : kMagenta;
  c.Bevel(Polygon{2, 4, 2, 20, 14, 16, 22.5f, 12, 14, 8}, body, 1.6f);
  c.Bevel(Polygon{4, 7, 4, 17, 13, 13.5f, 13, 10.5f}, plate, 1.2f);
  c.Fill(Circle{21, 12, 1.2f}, wreck ? kSoot : kHazard);  // the sting
  if (wreck)
    for (int i = 0; i < 10; ++i) {
      const int x = 3 + int(Rand01(i, 7, 61) * 16), y = 4 + int(Rand01(i, 7, 62) * 16);
      if (c.Get(x, y).a) c.Put(x, y, i % 3 ? kSoot : kEmber);
    }
}

}  // namespace

void AddBossSheets(std::vector<Sheet>& out) {
  const Finish O = Finish::kOutline;
  out.push_back(MakeSheet({"TankHull", 104, 104, 1, 0, O}, [](Canvas& c, int) { DrawTankHull(c); }));
  out.push_back(MakeSheet({"SnakeBossTail", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakeTail(c, false); }));
  out.push_back(MakeSheet({"SnakeBossTailWreck", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakeTail(c, true); }));
}

}  // namespace lf::art
