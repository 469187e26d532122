#pragma once
// The drawing vocabulary of the generated art: colours and ramps, a seeded hash
// and value noise, shapes given as signed distances (negative inside, in pixels),
// fills with two-tone shading from the top-left light, glows, outlines.
// Pixel centres sit at (x + 0.5, y + 0.5); y grows downwards, as in the image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/image.h"

namespace lf::art {

// ---- colour ---------------------------------------------------------------

constexpr Rgba8 Hex(uint32_t rgb, uint8_t a = 255) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a}; }
Rgba8 Mix(Rgba8 a, Rgba8 b, float t);
/// Multiplies the colour channels by k (clamped), keeping alpha.
Rgba8 Scale(Rgba8 c, float k);
Rgba8 WithAlpha(Rgba8 c, float alpha01);

/// A palette ramp from shadow to highlight; shaded fills pick from it.
struct Ramp {
  Rgba8 dark, base, light, shine;
};
/// Ramp made from one base colour: darker and cooler below, lighter above.
Ramp RampOf(uint32_t base);

inline constexpr Rgba8 kOutline = Hex(0x0b0d14);
inline constexpr Rgba8 kClear = {0, 0, 0, 0};

// ---- deterministic randomness --------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed);
/// Uniform in [0, 1) from a lattice point and a seed.
float Rand01(int x, int y, uint32_t seed);
/// Smooth value noise in [0, 1), one lattice cell per unit of (x, y).
float ValueNoise(float x, float y, uint32_t seed);

// ---- shapes: signed distance in pixels, negative inside --------------------

struct Circle {
  float cx, cy, r;
  float operator()(float x, float y) const { return std::hypot(x - cx, y - cy) - r; }
};
struct Ellipse {
  float cx, cy, rx, ry;
  float operator()(float x, float y) const {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
  }
};
/// Axis-aligned box with rounded corners; hw, hh are half sizes.
struct RoundRect {
  float cx, cy, hw, hh, radius;
  float operator()(float x, float y) const {
    const float qx = std::abs(x - cx) - hw + radius, qy = std::abs(y - cy) - hh + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  }
};
/// A thick line with round ends.
struct Capsule {
  float ax, ay, bx, by, r;
  float operator()(float x, float y) const {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float h = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * h, py - dy * h) - r;
  }
};
struct Polygon {
  std::vector<float> pts;  // x0, y0, x1, y1, ...
  Polygon(std::initializer_list<float> p) : pts(p) {}
  explicit Polygon(std::vector<float> p) : pts(std::move(p)) {}
  float operator()(float x, float y) const;
};
/// A regular polygon or star: n points, alternating radii r0 and r1, turned by a radians.
Polygon Star(float cx, float cy, int n, float r0, float r1, float a);

template <class A, class B>
struct Union {
  A a;
  B b;
  float operator()(float x, float y) const { return std::min(a(x, y), b(x, y)); }
};
template <class A, class B>
struct Cut {  // a without b
  A a;
  B b;
  float operator()(float x, float y) const { return std::max(a(x, y), -b(x, y)); }
};
/// A shape turned by `angle` radians (clockwise on screen) about (px, py).
template <class S>
struct Turned {
  S s;
  float px, py, angle;
  float operator()(float x, float y) const {
    const float c = std::cos(angle), sn = std::sin(angle);
    const float dx = x - px, dy = y - py;
    return s(px + dx * c + dy * sn, py - dx * sn + dy * c);
  }
};
template <class S>
Turned(S, float, float, float) -> Turned<S>;

template <class A, class B>
Union(A, B) -> Union<A, B>;
template <class A, class B>
Cut(A, B) -> Cut<A, B>;

// ---- the canvas -------------------------------------------------------------

class Canvas {
 public:
  Image img;

  Canvas(int w, int h) : img(w, h) {}
  int W() const { return img.width; }
  int H() const { return img.height; }

  void Put(int x, int y, Rgba8 c) {
    if (img.Contains(x, y)) img.At(x, y) = c;
  }
  Rgba8 Get(int x, int y) const { return img.Contains(x, y) ? img.At(x, y) : kClear; }
  /// Source-over blend of c onto the pixel.
  void Blend(int x, int y, Rgba8 c);
  /// Additive light: adds c × k (premultiplied), so overlapping glows brighten.
  void Add(int x, int y, Rgba8 c, float k);

  /// Calls f(x, y, d) for every pixel whose centre lies inside the shape (d <= 0).
  template <class Sdf, class F>
  void ForInside(const Sdf& sdf, F&& f) {
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) {
        const float d = sdf(x + 0.5f, y + 0.5f);
        if (d <= 0.0f) f(x, y, d);
      }
  }

  template <class Sdf>
  void Fill(const Sdf& sdf, Rgba8 c) {
    ForInside(sdf, [&](int x, int y, float) { Blend(x, y, c); });
  }

  /// Two-tone bevel: pixels within `bevel` of the edge take the light tone where
  /// the edge faces the top-left light and the dark tone where it faces away.
  template <class Sdf>
  void Bevel(const Sdf& sdf, const Ramp& ramp, float bevel = 1.6f) {
    ForInside(sdf, [&](int x, int y, float d) {
      Rgba8 c = ramp.base;
      if (d > -bevel) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float gx = sdf(px + 0.5f, py) - sdf(px - 0.5f, py);
        const float gy = sdf(px, py + 0.5f) - sdf(px, py - 0.5f);
        const float len = std::hypot(gx, gy);
        const float facing = len > 1e-4f ? -(gx + gy) * 0.70710678f / len : 0.0f;
        if (facing > 0.3f) c = ramp.light;
        else if (facing < -0.3f) c = ramp.dark;
      }
      Blend(x, y, c);
    });
  }

  /// Round-body shading: dark on the side away from the light, light towards it,
  /// and a small shine spot, judged from the centre (cx, cy) and radius r.
  template <class Sdf>
  void Dome(const Sdf& sdf, float cx, float cy, float r, const Ramp& ramp, bool shine = true) {
    ForInside(sdf, [&](int x, int y, float) {
      const float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
      const float t = -(dx + dy) * 0.70710678f;
      Rgba8 c = t > 0.38f ? ramp.light : (t < -0.22f ? ramp.dark : ramp.base);
      if (shine && std::hypot(dx + 0.42f, dy + 0.42f) < 0.2f) c = ramp.shine;
      Blend(x, y, c);
    });
  }

  /// A radial glow: strength k × (1 - d/r)^falloff, added as light.
  void Glow(float cx, float cy, float r, Rgba8 c, float k = 1.0f, float falloff = 2.0f);
  /// A 1 px line (Bresenham), blended.
  void Line(int x0, int y0, int x1, int y1, Rgba8 c);
  /// Dark 1 px outline around everything with alpha >= 128: transparent pixels
  /// that touch it on a side become `c`; opaque pixels on the image border turn dark too.
  void Outline(Rgba8 c = kOutline);
  /// A soft shadow ellipse under everything (only on fully transparent pixels).
  void ShadowUnder(float cx, float cy, float rx, float ry, float alpha = 0.35f);
  /// Copies `src` onto the canvas with its top-left at (x, y), blended.
  void Stamp(const Image& src, int x, int y);
};

}  // namespace lf::art
