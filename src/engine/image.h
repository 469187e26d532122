#pragma once
// A plain RGBA8 picture in memory: what the art generators draw into and what
// the renderer turns into textures. Pixels are row-major, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace lf {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;  // width * height

  Image() = default;
  Image(int w, int h, Rgba8 fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  Rgba8& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgba8& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

/// A named region of an image: one sprite (or one frame of an animation) in a sheet.
/// `pixelsPerUnit` says how many pixels make one world unit (the art is drawn at 24).
struct SpriteFrame {
  int x = 0, y = 0, w = 0, h = 0;
  float pivotX = 0.5f, pivotY = 0.5f;  // 0..1 from the left and from the top
  float pixelsPerUnit = 24.0f;
};

}  // namespace lf
