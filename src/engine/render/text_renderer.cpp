/*
 * Draws world text as one command per component, using the same placement history and registration
 * as sprites; empty text adds none.
 */
#include "engine/render/text_renderer.h"

#include "engine/game_object.h"

namespace lf {

void TextRenderer::SetSortingLayer(std::string_view name) { sortingLayer = SortingLayers::IndexOf(name); }

void TextRenderer::OnEnable() {
  placement_.valid = false;
  registration_.Register(this);
}

void TextRenderer::OnDisable() { registration_.Unregister(this); }

// Records even when nothing moved, with rotation 0 because Collect sets none.
void TextRenderer::AfterLogicFrame(const SnapshotClock& clock) { placement_.Push(gameObject().position2(), 0, clock); }

void TextRenderer::Collect(DrawList& out, float alpha) {
  if (text.empty()) return;
  DrawCommand& c = out.Add();
  c.kind = DrawCommand::Kind::Text;
  c.blend = additive ? Blend::Additive : Blend::Alpha;
  c.layer = int16_t(sortingLayer);
  c.order = order;
  c.position = placement_.Fresh(out.clock) ? placement_.Position(alpha) : gameObject().position2();
  // The object's y scale drives both axes, so letters keep their proportions: scale 2 at y scale 1
  // gives 0.125.
  float s = scale * kUnitsPerFontPixel * gameObject().lossyScale().y;
  c.scale = Vec2(s, s);
  c.color = color;
  c.text = text.c_str();
}

}  // namespace lf
