#pragma once
// A straight line between two world points (beams, lasers, tethers), drawn as a quad of
// the given width, plain or with a sprite stretched along it.
#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/render/sprite_renderer.h"

namespace lf {

class LineRenderer : public Component, public Drawable {
  LF_COMPONENT(LineRenderer)

 public:
  float width = 0.1f;  ///< world units
  Color color = Color::White();
  const Sprite* sprite = nullptr;  ///< optional: stretched from point 0 to point 1
  int frame = 0;
  bool additive = false;
  int sortingLayer = 0;
  int16_t order = 0;

  /// Sets point 0 (start) or 1 (end), in world units; other indices are ignored.
  void SetPosition(int index, Vec2 world);
  Vec2 GetPosition(int index) const { return points_[index == 0 ? 0 : 1]; }
  void SetSortingLayer(std::string_view name);

  void OnEnable() override;
  void OnDisable() override;
  void Collect(DrawList& out, float alpha) override;
  void AfterLogicFrame(const SnapshotClock& clock) override;

 private:
  Vec2 points_[2];
  PlacementHistory history_[2];
  DrawableRegistration registration_;
};

}  // namespace lf
