#pragma once
// Sprites: named images (or frames of an animation sheet) that the renderer can draw.
// The library is filled from the game's generated art at start-up (or from PNG files),
// and looked up by name once, when a template is built; components keep the pointer.
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace lf {

struct Sprite {
  std::string name;
  int texture = -1;                 // renderer's texture slot for the sheet image
  const Image* image = nullptr;     // the sheet's pixels (kept for headless drawing and tests)
  std::vector<SpriteFrame> frames;  // at least one
  float fps = 0;                    // for animated sheets
  float WidthUnits(int frame = 0) const { return frames[size_t(frame)].w / frames[size_t(frame)].pixelsPerUnit; }
  float HeightUnits(int frame = 0) const { return frames[size_t(frame)].h / frames[size_t(frame)].pixelsPerUnit; }
};

class SpriteLibrary {
 public:
  /// Adds (or replaces) a sprite made of frames of `image` (the library keeps the image).
  static const Sprite& Add(std::string name, Image image, std::vector<SpriteFrame> frames, float fps = 0);
  /// The sprite of that name, or null.
  static const Sprite* Find(std::string_view name);
  /// Same, but logs an error once per missing name and returns a visible placeholder.
  static const Sprite* Get(std::string_view name);
  static const std::vector<const Sprite*>& All();
  static void Clear();
};

}  // namespace lf
