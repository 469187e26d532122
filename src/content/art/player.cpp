// The player's vehicle: hull, the turret for each weapon (single and tri-shot),
// the wreck, the shield bubble and the grinder. The front is the bottom of the image.
#include "content/art/sheet_maker.h"
#include "core/types.h"

namespace lf::art {
namespace {

const Ramp kTeal = RampOf(0x23a394);
const Ramp kSteel = RampOf(0x8593a6);
const Ramp kGunmetal = RampOf(0x505a6b);
const Ramp kTrack = RampOf(0x383e4c);

void DrawBody(Canvas& c, int frame) {
  // Tracks left and right, tread bars scrolling with the frame.
  for (float tx : {5.0f, 19.0f}) {
    c.Bevel(RoundRect{tx, 12, 3, 9.5f, 1.5f}, kTrack, 1.2f);
    for (int y = 3 + frame % 3; y < 21; y += 3)
      for (int x = int(tx) - 2; x <= int(tx) + 1; ++x) c.Put(x, y, kTrack.dark);
  }
  // Hull, with a raised deck and the front wedge at the bottom.
  c.Bevel(RoundRect{12, 11.5f, 6.5f, 8.5f, 2.5f}, kTeal, 1.8f);
  c.Bevel(Polygon{8, 16, 16, 16, 14, 20.5f, 10, 20.5f}, RampOf(0x1c8678), 1.2f);
  c.Bevel(RoundRect{12, 10, 3.5f, 4.5f, 1.5f}, kSteel, 1.2f);
  // Headlights and vents.
  c.Put(9, 19, Hex(0xd8fffa));
  c.Put(14, 19, Hex(0xd8fffa));
  for (int x = 10; x <= 13; ++x) c.Put(x, 4, kTeal.dark);
}

// One barrel of a weapon, drawn pointing down from (ox, oy), turned by `a`. A weapon
// without a look of its own here has the basic gun's barrel.
void DrawBarrel(Canvas& c, Guns weapon, float ox, float oy, float a, float len) {
  auto turn = [&](auto s) { return Turned{s, ox, oy, a}; };
  switch (weapon) {
    case Guns::Penetrator:  // penetrator: long needle barrel with coils
      c.Bevel(turn(RoundRect{ox, oy + len * 0.55f, 1.2f, len * 0.55f, 0.5f}), kSteel, 1.0f);
      for (int i = 0; i < 3; ++i)
        c.Bevel(turn(RoundRect{ox, oy + 3 + i * 3.0f, 2.4f, 0.8f, 0.3f}), RampOf(0x3fd0e0), 0.8f);
      break;
    case Guns::RocketLauncher:  // rocket launcher: a square pod with two tube mouths
      c.Bevel(turn(RoundRect{ox, oy + len * 0.5f, 3.8f, len * 0.5f, 1.0f}), kGunmetal, 1.2f);
      c.Fill(turn(Circle{ox - 1.8f, oy + len - 1.8f, 1.2f}), Hex(0x10141c));
      c.Fill(turn(Circle{ox + 1.8f, oy + len - 1.8f, 1.2f}), Hex(0x10141c));
      c.Fill(turn(RoundRect{ox, oy + 2.5f, 3.0f, 0.6f, 0}), Hex(0xe0a030));
      break;
    case Guns::Laser:  // laser: finned emitter with a glowing lens
      c.Bevel(turn(RoundRect{ox, oy + len * 0.45f, 2.2f, len * 0.45f, 1.0f}), kSteel, 1.0f);
      c.Bevel(turn(Polygon{ox - 3.5f, oy + 2, ox + 3.5f, oy + 2, ox + 2, oy + 5, ox - 2, oy + 5}), kGunmetal, 1.0f);
      c.Fill(turn(Circle{ox, oy + len - 1.5f, 1.6f}), Hex(0x9ffcff));
      c.Put(int(ox), int(oy + len - 2), Hex(0xffffff));
      break;
    case Guns::MachineGun:  // machine gun: twin thin barrels over a drum
      c.Bevel(turn(RoundRect{ox - 1.3f, oy + len * 0.5f, 0.9f, len * 0.5f, 0.3f}), kSteel, 0.8f);
      c.Bevel(turn(RoundRect{ox + 1.3f, oy + len * 0.5f, 0.9f, len * 0.5f, 0.3f}), kSteel, 0.8f);
      c.Bevel(turn(RoundRect{ox, oy + 3, 3.0f, 1.6f, 0.8f}), kGunmetal, 1.0f);
      break;
    case Guns::Flamer:  // flamer: a flared nozzle over a fuel canister, pilot light lit
      c.Bevel(turn(Polygon{ox - 1.8f, oy, ox + 1.8f, oy, ox + 3.2f, oy + len, ox - 3.2f, oy + len}), kGunmetal, 1.1f);
      c.Bevel(turn(RoundRect{ox, oy + 3, 2.4f, 2.2f, 1.0f}), RampOf(0xb0423a), 1.0f);
      c.Fill(turn(Circle{ox, oy + len - 0.5f, 1.0f}), Hex(0x8ff0ff));
      break;
    default:  // basic gun: a plain barrel with a muzzle ring
      c.Bevel(turn(RoundRect{ox, oy + len * 0.5f, 1.5f, len * 0.5f, 0.5f}), kSteel, 1.0f);
      c.Bevel(turn(RoundRect{ox, oy + len - 1, 2.2f, 1.5f, 0.5f}), kGunmetal, 1.0f);
      break;
  }
}

void DrawTurret(Canvas& c, Guns weapon, bool tri) {
  constexpr float cx = 12, cy = 10;
  const float len = weapon == Guns::Penetrator ? 13.0f : (weapon == Guns::RocketLauncher ? 10.0f : 11.0f);
  if (tri) {
    DrawBarrel(c, weapon, cx - 3.5f, cy + 1, 0.42f, len - 2);
    DrawBarrel(c, weapon, cx + 3.5f, cy + 1, -0.42f, len - 2);
  }
  DrawBarrel(c, weapon, cx, cy + 2, 0.0f, len);
  c.Dome(Circle{cx, cy, 5.5f}, cx, cy, 5.5f, kTeal);
  c.Dome(Circle{cx, cy - 0.5f, 2.5f}, cx, cy - 0.5f, 2.5f, kSteel);
  if (tri) {  // the tri-shot collar
    c.Put(int(cx) - 5, int(cy), Hex(0xffd35a));
    c.Put(int(cx) + 5, int(cy), Hex(0xffd35a));
  }
}

void DrawWreck(Canvas& c) {
  const Ramp burnt = RampOf(0x3a3a40);
  for (float tx : {5.0f, 19.0f})
    c.Bevel(Turned{RoundRect{tx, 12, 3, 9, 1.5f}, tx, 12, tx < 12 ? 0.2f : -0.15f}, RampOf(0x2a2c33), 1.0f);
  c.Bevel(Cut{RoundRect{12, 12, 7, 8.5f, 2.5f}, Circle{19, 5, 3.5f}}, burnt, 1.6f);
  c.Bevel(RoundRect{12, 10, 3.5f, 4.5f, 1.5f}, RampOf(0x4a4644), 1.2f);
  for (int i = 0; i < 14; ++i) {
    const int x = 6 + int(Rand01(i, 0, 71) * 12), y = 4 + int(Rand01(i, 1, 71) * 16);
    if (c.Get(x, y).a > 0) c.Put(x, y, i % 3 ? Hex(0x1b1b1f) : Hex(0xff8a2a));
  }
  c.Put(11, 11, Hex(0xffd060));
}

void DrawShield(Canvas& c, int frame) {
  constexpr float cx = 20, cy = 20, r = 17.5f;
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d > r) continue;
      const float edge = d / r;
      // Fresnel-like: clear in the middle, bright at the rim, a band sweeping round.
      const float ang = std::atan2(y + 0.5f - cy, x + 0.5f - cx);
      const float band = 0.5f + 0.5f * std::sin(ang * 3 + frame * 2 * kPi / 6);
      float a = 0.08f + 0.5f * std::pow(edge, 6.0f) + 0.08f * band * edge;
      Rgba8 col = Mix(Hex(0x3fd8ff), Hex(0xe0ffff), std::pow(edge, 8.0f));
      if (d > r - 1.2f) {
        a = 0.85f;
        col = Hex(0xbaf6ff);
      }
      c.Blend(x, y, WithAlpha(col, a));
    }
  // Highlight arc on the lit side.
  for (int i = 0; i < 9; ++i) {
    const float ang = -2.6f + i * 0.12f;
    c.Put(int(cx + std::cos(ang) * (r - 3.5f)), int(cy + std::sin(ang) * (r - 3.5f)), WithAlpha(Hex(0xffffff), 0.8f));
  }
}

void DrawGrinder(Canvas& c, int frame, int frames) {
  constexpr float cx = 20, cy = 20;
  const float a = frame * (2 * kPi / 12) / frames;  // one tooth per cycle: loops seamlessly
  const Polygon teeth = [&] {
    std::vector<float> p;
    for (int i = 0; i < 24; ++i) {
      const float t = a + i * (2 * kPi / 24);
      const float r = (i % 2 == 0) ? 19.0f : 15.5f;
      const float skew = (i % 2 == 0) ? 0.12f : 0.0f;  // raked teeth read as spinning
      p.push_back(cx + std::sin(t + skew) * r);
      p.push_back(cy - std::cos(t + skew) * r);
    }
    return Polygon(std::move(p));
  }();
  c.Bevel(Cut{teeth, Circle{cx, cy, 12.0f}}, kSteel, 1.5f);
  // Motion streaks inside the ring.
  for (int i = 0; i < 3; ++i) {
    const float t = a * 3 + i * 2.094f;
    for (int k = 0; k < 4; ++k) {
      const float tt = t + k * 0.08f;
      c.Put(int(cx + std::sin(tt) * 14.0f), int(cy - std::cos(tt) * 14.0f), kSteel.shine);
    }
  }
}

}  // namespace

void AddPlayerSheets(std::vector<Sheet>& out) {
  out.push_back(MakeSheet({"PlayerBody", 24, 24, 3, 12, Finish::kOutline}, [](Canvas& c, int f) { DrawBody(c, f); }));
  // A turret for every weapon, in the records' order.
  for (const WeaponRecord& w : kWeapons) {
    const Guns g = w.gun;
    const std::string base = "PlayerTurret_" + std::string(w.name);
    out.push_back(MakeSheet({base, 24, 24, 1, 0, Finish::kOutline}, [g](Canvas& c, int) { DrawTurret(c, g, false); }));
    out.push_back(
        MakeSheet({base + "_Tri", 24, 24, 1, 0, Finish::kOutline}, [g](Canvas& c, int) { DrawTurret(c, g, true); }));
  }
  out.push_back(MakeSheet({"PlayerDeath", 24, 24, 1, 0, Finish::kOutline}, [](Canvas& c, int) { DrawWreck(c); }));
  out.push_back(MakeSheet({"Shield", 40, 40, 6, 10}, [](Canvas& c, int f) { DrawShield(c, f); }));
  out.push_back(
      MakeSheet({"Grinder", 40, 40, 4, 24, Finish::kOutline}, [](Canvas& c, int f) { DrawGrinder(c, f, 4); }));
}

}  // namespace lf::art
