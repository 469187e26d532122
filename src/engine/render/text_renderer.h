#pragma once
// Text in the world (score pops, floating labels), in the game's pixel font, centred on
// its object. Font pixels are snapped to whole screen pixels so the letters stay crisp.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/render/sprite_renderer.h"

namespace lf {

class TextRenderer : public Component, public Drawable {
  LF_COMPONENT(TextRenderer)

 public:
  /// World units of one font pixel at scale 1 (capitals are 7 font pixels tall).
  static constexpr float kUnitsPerFontPixel = 1.0f / 16.0f;

  std::string text;
  float scale = 1.0f;
  Color color = Color::White();
  int sortingLayer = 0;
  int16_t order = 0;
  bool additive = false;

  /// Replaces the text, reusing the string's storage.
  void SetText(std::string_view t) { text.assign(t); }
  void SetSortingLayer(std::string_view name);

  void OnEnable() override;
  void OnDisable() override;
  void Collect(DrawList& out, float alpha) override;
  void AfterLogicFrame(const SnapshotClock& clock) override;

 private:
  PlacementHistory placement_;
  DrawableRegistration registration_;
};

}  // namespace lf
