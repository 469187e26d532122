#pragma once
// What one drawn frame shows, as plain commands. Drawing components (sprites, lines,
// particles, text, UI) add commands in their Collect(); the renderer sorts them once
// per frame and draws them in a batch. World commands are in world units; UI commands
// in canvas pixels (see ui/).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace lf {

struct Sprite;

/// Sorting layers, an ordered list of names (scene data): later layers draw on top.
class SortingLayers {
 public:
  /// The layers from the bottom up; none gives the one layer "Default". The names are
  /// copied into the list's own strings, so setting them again allocates nothing.
  static void Set(std::initializer_list<std::string_view> names);
  /// Index of the layer of that name; unknown names draw in layer 0.
  static int IndexOf(std::string_view name);
  static const std::vector<std::string>& names();
};

enum class Blend : uint8_t { Alpha, Additive };

struct DrawCommand {
  enum class Kind : uint8_t { Sprite, Line, Rect, Text };
  Kind kind = Kind::Sprite;
  Blend blend = Blend::Alpha;
  bool screenSpace = false;  // UI: canvas pixels instead of world units
  bool flipX = false, flipY = false;
  int16_t layer = 0;      // sorting layer index
  int16_t order = 0;      // order within the layer
  uint32_t sequence = 0;  // submission order, keeps sorting stable
  const Sprite* sprite = nullptr;
  int frame = 0;
  Vec2 position;       // sprite centre (pivot), line start, rect/text top-left (screen space)
  Vec2 position2;      // line end; rect size
  float rotation = 0;  // degrees counter-clockwise
  Vec2 scale{1, 1};
  float width = 0.1f;  // line width in world units (or pixels in screen space)
  Color color;
  const char* text = nullptr;  // Text: points into the owner's string, valid until drawn
  int textScale = 1;
};

/// Which logic frames the placement histories have seen: `frame` counts logic frames; the
/// renderer records placements in every frame from `recordingSince` on (none while no frame
/// is drawn, as in a headless run between screenshots).
struct SnapshotClock {
  uint64_t frame = 0;
  uint64_t recordingSince = 0;
};

/// Collected once per drawn frame; storage is reused, so a steady frame allocates nothing.
class DrawList {
 public:
  SnapshotClock clock;  ///< as of the frame being drawn

  void Clear() { commands_.clear(); }
  DrawCommand& Add() {
    commands_.emplace_back();
    commands_.back().sequence = uint32_t(commands_.size());
    return commands_.back();
  }
  std::vector<DrawCommand>& commands() { return commands_; }

 private:
  std::vector<DrawCommand> commands_;
};

/// Implemented by components that draw. They add themselves to the renderer's list
/// while enabled (Renderer::AddDrawable / RemoveDrawable).
class Drawable {
 public:
  virtual ~Drawable() = default;
  /// Adds this frame's commands. `alpha` interpolates between the last two logic frames.
  virtual void Collect(DrawList& out, float alpha) = 0;
  /// Called after each logic frame while frames are drawn: remember this frame's placement
  /// for interpolation (only what moved needs to).
  virtual void AfterLogicFrame(const SnapshotClock&) {}

 private:
  friend class Renderer;
  int32_t drawIndex_ = -1;  // place in the renderer's list, -1 when not registered
};

}  // namespace lf
