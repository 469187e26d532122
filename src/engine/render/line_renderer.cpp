/*
 * Adds one Line command per collected frame, taking each end from its own placement history, or
 * straight from the set point when that history is not fresh.
 */
#include "engine/render/line_renderer.h"

namespace lf {

void LineRenderer::SetPosition(int index, Vec2 world) {
  if (index == 0 || index == 1) points_[index] = world;
}

void LineRenderer::SetSortingLayer(std::string_view name) { sortingLayer = SortingLayers::IndexOf(name); }

void LineRenderer::OnEnable() {
  // Invalidated before drawing resumes; otherwise a line switched on again could sweep in from
  // where it last stood.
  history_[0].valid = history_[1].valid = false;
  registration_.Register(this);
}

void LineRenderer::OnDisable() { registration_.Unregister(this); }

void LineRenderer::AfterLogicFrame(const SnapshotClock& clock) {
  history_[0].Push(points_[0], 0, clock);
  history_[1].Push(points_[1], 0, clock);
}

void LineRenderer::Collect(DrawList& out, float alpha) {
  DrawCommand& c = out.Add();
  c.kind = DrawCommand::Kind::Line;
  c.blend = additive ? Blend::Additive : Blend::Alpha;
  c.layer = int16_t(sortingLayer);
  c.order = order;
  c.sprite = sprite;
  c.frame = frame;
  c.position = history_[0].Fresh(out.clock) ? history_[0].Position(alpha) : points_[0];
  c.position2 = history_[1].Fresh(out.clock) ? history_[1].Position(alpha) : points_[1];
  c.width = width;
  c.color = color;
}

}  // namespace lf
