// Player shots (cyan and white light, flying down the image), hits, explosions,
// flashes and particles.
#include "content/art/sheet_maker.h"

namespace lf::art {
namespace {

// Paints the player-side effects pixel by pixel: additive halos go down with Add and Glow, and
// hard shapes are filled over or under them. AddEffectSheets is the way in; it pairs a sheet
// description with a painter that receives a canvas and a frame index and turns that index into
// radii, colours and strengths. Painters share no state between frames, and their scatter comes
// from Rand01 with fixed seeds, so the same frame comes out the same on each run.
constexpr Rgba8 kCyan = Hex(0x36e6ff), kWhite = Hex(0xffffff), kIce = Hex(0xbff8ff);
constexpr Rgba8 kFire = Hex(0xff8a1e), kYellow = Hex(0xffd84a), kSmoke = Hex(0x5a5e68);

// A glowing bolt: a soft halo and a hard white core, long along y.
void Bolt(Canvas& c, float halfLen, float core, float haloK) {
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f;
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      // Offsets are divided by half the canvas, so d reaches 1 on the ellipse that touches the
      // canvas sides. The squared falloff is zero there, which keeps the halo from being cut off
      // at the border.
      const float dx = (x + 0.5f - cx) / (c.W() * 0.5f), dy = (y + 0.5f - cy) / (c.H() * 0.5f);
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 1) c.Add(x, y, kCyan, haloK * (1 - d) * (1 - d));
    }
  c.Fill(Capsule{cx, cy - halfLen, cx, cy + halfLen, core + 0.6f}, kIce);
  // The white core starts one pixel lower than the pale rim but ends at the same y, so the
  // trailing top end stays tinted. On the 8 x 12 bullet the rim axis runs from 3.5 to 8.5 and the
  // core axis from 4.5 to 8.5.
  c.Fill(Capsule{cx, cy - halfLen + 1, cx, cy + halfLen, core}, kWhite);
}

void DrawRocket(Canvas& c) {
  const float cx = 4;
  // Coordinates from here on are fixed for an 8 x 16 canvas. Paint order runs from back to front:
  // the fins, body and warhead cover what they overlap, and the outline comes last to follow the
  // finished silhouette.
  c.Glow(cx, 3, 3.5f, kCyan, 1.0f);  // exhaust behind (up)
  c.Fill(Circle{cx, 2.5f, 1.2f}, kWhite);
  c.Bevel(Polygon{cx - 3, 4, cx + 3, 4, cx + 1.5f, 7, cx - 1.5f, 7}, RampOf(0x2bb4c8), 1.0f);  // fins
  c.Bevel(RoundRect{cx, 8.5f, 1.6f, 4.5f, 1.4f}, RampOf(0xdfe6ee), 1.0f);
  c.Fill(Polygon{cx - 1.6f, 11, cx + 1.6f, 11, cx, 13.8f}, Hex(0xf04848));  // warhead
  c.Outline();
}

void DrawPlasmaFlame(Canvas& c, int frame) {
  const float cx = 6, cy = 6;
  c.Glow(cx, cy, 6, Hex(0x2a7dff), 0.9f, 1.4f);
  c.Glow(cx, cy + 0.5f, 4, kCyan, 1.0f, 1.5f);
  for (int i = 0; i < 5; ++i) {
    // The frame goes into the hash, so the sparks jump from frame to frame; seeds 81 and 82 keep
    // angle and distance independent. The radius stays between 1.5 and 4, which holds the sparks
    // within the 12 px canvas.
    const float a = Rand01(i, frame, 81) * 2 * kPi, r = 1.5f + Rand01(i, frame, 82) * 2.5f;
    c.Add(int(cx + std::cos(a) * r), int(cy + std::sin(a) * r), kIce, 0.8f);
  }
  c.Fill(Circle{cx, cy + 0.5f, 1.6f}, kWhite);
}

void DrawLaserBeam(Canvas& c) {
  // Uniform along x so it stretches cleanly; bright core, cyan halo.
  const float cy = c.H() * 0.5f;
  for (int y = 0; y < c.H(); ++y) {
    // d is 0 on the axis and 1 at the top and bottom edges. With a height of 8 the rows from the
    // edge inwards have d = 0.875, 0.625, 0.375 and 0.125: two cyan rows at alpha 0.06 and 0.32,
    // then solid ice, then solid white.
    const float d = std::abs(y + 0.5f - cy) / cy;
    Rgba8 col = d < 0.2f ? kWhite : (d < 0.45f ? kIce : kCyan);
    const float a = d < 0.45f ? 1.0f : std::pow(1 - d, 1.5f) * 1.4f;
    for (int x = 0; x < c.W(); ++x) c.Blend(x, y, WithAlpha(col, std::min(a, 1.0f)));
  }
}

void DrawBurst(Canvas& c, int frame, int frames, Rgba8 inner, Rgba8 outer, uint32_t seed) {
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f, R = c.W() * 0.5f;
  // Half a frame is added so t stays strictly between 0 and 1. Five frames give 0.1, 0.3, 0.5, 0.7
  // and 0.9, so neither the first nor the last frame is empty.
  const float t = (frame + 0.5f) / frames;  // 0..1 over the burst
  c.Glow(cx, cy, R * (0.4f + 0.6f * t), outer, 1.1f * (1 - t), 1.5f);
  if (t < 0.5f) c.Fill(Circle{cx, cy, R * 0.35f * (1 - 2 * t) + 0.5f}, inner);
  // A thin ring and flying sparks.
  const float ring = R * (0.3f + 0.65f * t);
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Keeps pixels within 0.7 px of the ring radius, a band about 1.4 px wide that dims as it
      // spreads.
      if (std::abs(d - ring) < 0.7f) c.Add(x, y, inner, 0.9f * (1 - t));
    }
  for (int i = 0; i < 6; ++i) {
    // 1.047 is about a sixth of a turn, and the jitter of up to 0.6 is smaller than that spacing.
    // The frame is left out of the hash, so a spark holds its heading and moves outwards with the
    // ring.
    const float a = i * 1.047f + Rand01(i, 0, seed) * 0.6f, r = ring * (0.9f + 0.3f * Rand01(i, 1, seed));
    c.Add(int(cx + std::cos(a) * r), int(cy + std::sin(a) * r), kWhite, 1.0f - t * 0.6f);
  }
}

void DrawExplosion(Canvas& c, int frame, int frames, float scale) {
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f, R = c.W() * 0.5f - 1;
  // Runs from exactly 0 to exactly 1, so frames must be at least 2 to avoid dividing by zero.
  const float t = frame / float(frames - 1);
  // Smoke puffs grow and darken, fire shrinks inside them, a flash at the start.
  for (int i = 0; i < 7; ++i) {
    // 0.897 is about a seventh of a turn. Without the frame in the hash, a puff keeps its
    // direction and drifts outwards as t grows.
    const float a = i * 0.897f + Rand01(i, 5, 91), d = R * (0.15f + 0.45f * t) * (0.6f + 0.4f * Rand01(i, 6, 91));
    const float px = cx + std::cos(a) * d, py = cy + std::sin(a) * d;
    const float pr = R * (0.3f + 0.25f * t) * (0.7f + 0.3f * Rand01(i, 7, 91));
    // Yellow has become fire by t = 0.4; smoke starts to mix in at t = 0.25 and has taken over by
    // t = 0.875.
    const Rgba8 col = Mix(Mix(kYellow, kFire, std::min(1.0f, t * 2.5f)), kSmoke, std::max(0.0f, t * 1.6f - 0.4f));
    const float alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f * 0.9f;
    c.Dome(Circle{px, py, pr}, px, py, pr,
           {Scale(col, 0.7f), WithAlpha(col, 1), Mix(col, kWhite, 0.35f), Mix(col, kWhite, 0.35f)}, false);
    // The fade scales the stored alpha after the opaque puff is painted. A later puff covers an
    // overlap at full alpha before its own fade, so overlaps do not get thinner twice. ForInside
    // stays within the canvas, which lets At be used directly.
    if (alpha < 1.0f)
      c.ForInside(Circle{px, py, pr},
                  [&](int x, int y, float) { c.img.At(x, y).a = uint8_t(c.img.At(x, y).a * alpha); });
  }
  if (t < 0.45f) c.Fill(Circle{cx, cy, R * 0.5f * (1 - t * 2)}, Mix(kWhite, kYellow, t * 2));
  // The light reaches zero on the last frame, leaving the faded smoke. scale changes the glow
  // strength, not the size, which follows the canvas.
  c.Glow(cx, cy, R, kFire, (1 - t) * 0.7f * scale, 1.2f);
}

void DrawSplatter(Canvas& c, int variant) {
  const Rgba8 dark = Hex(0x6a0f2a), mid = Hex(0xa0153c), wet = Hex(0xd0406a);
  const float cx = 12, cy = 12;
  // The variant picks the seed, so each frame of the sheet is a separate stain and not a step of
  // an animation.
  const uint32_t seed = 100 + variant;
  c.Fill(Circle{cx, cy, 5.0f + Rand01(0, 0, seed) * 1.5f}, WithAlpha(mid, 0.9f));
  for (int i = 0; i < 7; ++i) {
    // The distance starts at 5, about the rim of the central blob, so the drops lie at or beyond
    // it and the capsules tie them to the centre.
    const float a = Rand01(i, 1, seed) * 2 * kPi, d = 5 + Rand01(i, 2, seed) * 5.5f;
    const float r = 1.0f + Rand01(i, 3, seed) * 1.8f;
    c.Fill(Capsule{cx, cy, cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.6f}, WithAlpha(mid, 0.9f));
    c.Fill(Circle{cx + std::cos(a) * d, cy + std::sin(a) * d, r}, WithAlpha(dark, 0.9f));
  }
  c.Fill(Circle{cx - 1.5f, cy - 1.5f, 1.4f}, WithAlpha(wet, 0.9f));
}

void Puff(Canvas& c, Rgba8 col, float alpha) {
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f, r = c.W() * 0.5f - 0.5f;
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1) continue;
      const float n = ValueNoise(x * 0.6f, y * 0.6f, 7) * 0.4f + 0.6f;
      // Pixels above the falling-left diagonal are lit. Comparing x + y with the width alone suits
      // a square canvas, as both callers have.
      const float lit = (x + y < c.W()) ? 1.12f : 0.9f;
      c.Blend(x, y, WithAlpha(Scale(col, lit), alpha * n * (1 - d * d)));
    }
}

}  // namespace

void AddEffectSheets(std::vector<Sheet>& out) {
  out.push_back(MakeSheet({"Bullet", 8, 12}, [](Canvas& c, int) { Bolt(c, 2.5f, 1.0f, 1.0f); }));
  out.push_back(MakeSheet({"PenetratorBullet", 8, 18}, [](Canvas& c, int) { Bolt(c, 6.0f, 0.7f, 1.2f); }));
  out.push_back(MakeSheet({"MachineGunBullet", 6, 10}, [](Canvas& c, int) { Bolt(c, 2.0f, 0.5f, 0.9f); }));
  out.push_back(MakeSheet({"Rocket", 8, 16}, [](Canvas& c, int) { DrawRocket(c); }));
  out.push_back(MakeSheet({"FlameBullet", 12, 12, 4, 20}, [](Canvas& c, int f) { DrawPlasmaFlame(c, f); }));
  out.push_back(
      MakeSheet({"LaserBeam", 16, 8, 1, 0, Finish::kPlain, 0.0f, 0.5f}, [](Canvas& c, int) { DrawLaserBeam(c); }));
  // The 5 in the description and the 5 given to DrawBurst are the same frame count and must change
  // together; the explosion sheets repeat theirs too.
  out.push_back(MakeSheet({"ShotHit", 16, 16, 5, 30}, [](Canvas& c, int f) { DrawBurst(c, f, 5, kWhite, kCyan, 1); }));
  out.push_back(MakeSheet({"RocketBoom", 48, 48, 8, 20}, [](Canvas& c, int f) { DrawExplosion(c, f, 8, 1.0f); }));
  out.push_back(MakeSheet({"LaserHit", 16, 16, 3, 20}, [](Canvas& c, int f) {
    c.Glow(8, 8, 7.5f - f, kCyan, 1.0f, 1.3f);
    c.Glow(8, 8, 3.5f, kWhite, 1.0f, 1.0f);
  }));
  out.push_back(MakeSheet({"Biforcation", 16, 16, 4, 24}, [](Canvas& c, int f) {
    // Dividing by 3 takes t from 0 to 1 over four frames, while the star's long radius shrinks
    // from 7 to 4.
    const float t = f / 3.0f;
    c.Glow(8, 8, 7.5f, kCyan, 1.0f - t * 0.7f, 1.6f);
    c.Fill(Star(8, 8, 4, 7.0f - t * 3, 1.2f, f * 0.2f), WithAlpha(kWhite, 1.0f - t * 0.6f));
  }));
  out.push_back(MakeSheet({"MuzzleFlash", 10, 12, 2, 30, Finish::kPlain, 0.5f, 0.0f}, [](Canvas& c, int f) {
    c.Glow(5, 3, 5, kCyan, 1.0f, 1.2f);
    c.Fill(Polygon{2, 1, 8, 1, 5, f == 0 ? 11.5f : 8.5f}, kIce);
    c.Fill(Polygon{3.5f, 1, 6.5f, 1, 5, f == 0 ? 8.0f : 6.0f}, kWhite);
  }));
  out.push_back(MakeSheet({"Dust", 8, 8}, [](Canvas& c, int) { Puff(c, Hex(0x8a90a0), 0.7f); }));
  out.push_back(MakeSheet({"Smoke", 14, 14}, [](Canvas& c, int) { Puff(c, Hex(0x585c66), 0.85f); }));
  out.push_back(MakeSheet({"Splatter", 24, 24, 4, 0}, [](Canvas& c, int f) { DrawSplatter(c, f); }));
  out.push_back(MakeSheet({"BloodParticle", 4, 4}, [](Canvas& c, int) {
    c.Fill(Circle{2, 2, 1.6f}, Hex(0xb0183e));
    // Put replaces the pixel instead of blending, giving a crisp highlight towards the top-left
    // light.
    c.Put(1, 1, Hex(0xe05078));
  }));
  // The point count grows with the frame, so the three frames are lumps with 3, 4 and 5 points.
  out.push_back(MakeSheet({"Gore", 8, 8, 3, 0, Finish::kOutline}, [](Canvas& c, int f) {
    c.Dome(Star(4, 4, 3 + f, 3.0f, 2.0f, f * 0.9f), 4, 4, 3, RampOf(0xa8203f));
  }));
  out.push_back(MakeSheet({"SmallExplosion", 24, 24, 6, 20}, [](Canvas& c, int f) { DrawExplosion(c, f, 6, 0.8f); }));
}

}  // namespace lf::art
