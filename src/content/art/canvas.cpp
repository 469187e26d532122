/*
 * Pixel-level drawing for the generated art: colour arithmetic, repeatable noise, shapes given as
 * signed distances, and the operations that write them into an image. Lines and stamped images
 * reach the pixels through Blend, glows through Add; both clip to the image and keep colour
 * unmultiplied by alpha. Order matters to callers: Outline works from the alpha present when it
 * runs, and ShadowUnder fills just the pixels still empty.
 */
#include "content/art/canvas.h"

namespace lf::art {
namespace {
// Adding a half and cutting off is the rounding the art was drawn with (the art's golden
// hash pins it); the value is never negative here.
uint8_t Clamp8(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }  // NOLINT(bugprone-incorrect-roundings)
}  // namespace

Rgba8 Mix(Rgba8 a, Rgba8 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto m = [t](uint8_t p, uint8_t q) { return Clamp8(p + (float(q) - float(p)) * t); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba8 Scale(Rgba8 c, float k) { return {Clamp8(c.r * k), Clamp8(c.g * k), Clamp8(c.b * k), c.a}; }

Rgba8 WithAlpha(Rgba8 c, float alpha01) {
  c.a = Clamp8(alpha01 * 255.0f);
  return c;
}

// Traced for a red of 0x5b (91): dark 47, light 143, shine 209.
Ramp RampOf(uint32_t base) {
  const Rgba8 b = Hex(base);
  // Shadows lean towards a deep blue-violet, lights towards warm white: the
  // same hue shift on every ramp keeps the whole set in one light.
  const Rgba8 dark = Mix(Scale(b, 0.58f), Hex(0x1a1440), 0.22f);
  const Rgba8 light = Mix(b, Hex(0xfff6e0), 0.32f);
  const Rgba8 shine = Mix(b, Hex(0xffffff), 0.72f);
  return {dark, b, light, shine};
}

// Unsigned arithmetic wraps, so negative coordinates are fine too; changing a constant or shift
// changes all art using this noise.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// A float holds 24 bits exactly, so the largest result stays below 1; converting all 32 bits could
// round up to 1.
float Rand01(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

float ValueNoise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float tx = x - fx, ty = y - fy;
  // The weights flatten out at the lattice points (0.25 becomes 0.156), which hides creases
  // between cells.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Rand01(ix, iy, seed), b = Rand01(ix + 1, iy, seed);
  const float c = Rand01(ix, iy + 1, seed), d = Rand01(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Polygon::operator()(float x, float y) const {
  const size_t n = pts.size() / 2;
  float best = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
    const float len2 = ex * ex + ey * ey;
    // Nearest point on the edge as a fraction of its length; a repeated point has length zero and
    // counts as a single point.
    const float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, std::hypot(wx - ex * h, wy - ey * h));
    // Each crossing to the right flips the parity. The one-sided comparison counts a shared corner
    // once and skips level edges, so the division is never by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside ? -best : best;
}

Polygon Star(float cx, float cy, int n, float r0, float r1, float a) {
  std::vector<float> p;
  // Equal radii need just n corners; otherwise outer and inner ones alternate, so n = 4 gives 8
  // points, 45 degrees apart.
  const int count = r0 == r1 ? n : 2 * n;
  for (int i = 0; i < count; ++i) {
    const float ang = a + float(i) * 6.28318531f / float(count);
    const float r = (i % 2 == 0 || r0 == r1) ? r0 : r1;
    p.push_back(cx + std::sin(ang) * r);
    p.push_back(cy - std::cos(ang) * r);
  }
  return Polygon(std::move(p));
}

void Canvas::Blend(int x, int y, Rgba8 c) {
  if (!img.Contains(x, y) || c.a == 0) return;
  Rgba8& d = img.At(x, y);
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  // Source-over: 200 at alpha 128 over an opaque 100 gives 150.
  const float a = c.a / 255.0f, da = d.a / 255.0f;
  const float oa = a + da * (1 - a);
  auto ch = [&](uint8_t s, uint8_t t) { return Clamp8((s * a + t * da * (1 - a)) / oa); };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), Clamp8(oa * 255.0f)};
}

void Canvas::Add(int x, int y, Rgba8 c, float k) {
  if (!img.Contains(x, y) || k <= 0.0f) return;
  Rgba8& d = img.At(x, y);
  const float da = d.a / 255.0f;
  const float ka = k * c.a / 255.0f;
  // Premultiplied sum, then back to straight alpha.
  const float r = d.r * da + c.r * ka, g = d.g * da + c.g * ka, b = d.b * da + c.b * ka;
  // Coverage stops at 1 while the colour sum keeps growing, so light brightens opaque pixels until
  // the channels saturate.
  const float oa = std::min(1.0f, da + ka);
  if (oa <= 0.0f) return;
  d = {Clamp8(r / oa), Clamp8(g / oa), Clamp8(b / oa), Clamp8(oa * 255.0f)};
}

void Canvas::Glow(float cx, float cy, float r, Rgba8 c, float k, float falloff) {
  const int x0 = std::max(0, int(cx - r) - 1), x1 = std::min(W() - 1, int(cx + r) + 1);
  const int y0 = std::max(0, int(cy - r) - 1), y1 = std::min(H() - 1, int(cy + r) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1.0f) continue;
      // Halfway out, k = 0.5 with falloff 2 adds 0.125.
      Add(x, y, c, k * std::pow(1.0f - d, falloff));
    }
}

void Canvas::Line(int x0, int y0, int x1, int y1, Rgba8 c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Integer error stepping for any direction, both ends included: (0,0) to (3,1) visits (0,0),
  // (1,0), (2,1), (3,1).
  int err = dx + dy;
  for (;;) {
    Blend(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Outline(Rgba8 c) {
  // Testing a copy keeps fresh outline pixels from counting as solid and spreading the line
  // further.
  const Image before = img;
  auto solid = [&](int x, int y) { return before.Contains(x, y) && before.At(x, y).a >= 128; };
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x) {
      if (solid(x, y)) {
        // At the image border there is no room outside, so the figure's own edge pixel becomes
        // outline.
        if (x == 0 || y == 0 || x == W() - 1 || y == H() - 1) img.At(x, y) = c;
        continue;
      }
      if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) img.At(x, y) = c;
    }
}

void Canvas::ShadowUnder(float cx, float cy, float rx, float ry, float alpha) {
  const Ellipse e{cx, cy, rx, ry};
  ForInside(e, [&](int x, int y, float) {
    if (img.At(x, y).a == 0) img.At(x, y) = WithAlpha(Hex(0x05060a), alpha);
  });
}

void Canvas::Stamp(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) Blend(x + sx, y + sy, src.At(sx, sy));
}

}  // namespace lf::art
