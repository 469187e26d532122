/*
 * Feeds sprites to the renderer's draw list and smooths their motion between logic frames.
 * Enabling a component voids its placement history and registers it as a drawable; AfterLogicFrame
 * then records the object's placement when it changed, and Collect turns the component into one
 * draw command. Interpolation applies only if the history was written in the clock's current logic
 * frame; otherwise the live placement is used. Registration needs a running engine and ends in
 * OnDisable, with the destructor as fallback.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/time.h"

namespace lf {

void PlacementHistory::Snap(Vec2 p, float rotation) {
  previous = current = p;
  previousRotation = currentRotation = rotation;
  valid = true;
}

void PlacementHistory::Push(Vec2 p, float rotation, const SnapshotClock& clock) {
  // Squared to compare with SqrLength: 2 units become 4, so a move of exactly 2 still
  // interpolates.
  float jump = kTeleportDistance * kTeleportDistance;
  // `current` is the placement of the previous frame when it was recorded then, or when
  // recording ran then and found nothing changed; otherwise that placement is unknown.
  bool knownBefore = valid && (frame + 1 == clock.frame || clock.frame > clock.recordingSince);
  if (!knownBefore || (p - current).SqrLength() > jump) {
    Snap(p, rotation);
  } else {
    previous = current;
    previousRotation = currentRotation;
    current = p;
    currentRotation = rotation;
  }
  frame = clock.frame;
}

// An unchanged version returns before Push and leaves `frame` behind the clock, so Fresh fails and
// Collect uses the live placement.
void PlacementHistory::PushIfMoved(const GameObject& o, const SnapshotClock& clock) {
  uint32_t v = o.placementVersion();
  if (valid && v == version && frame >= clock.recordingSince) return;  // still where it was recorded
  Push(o.position2(), o.rotation(), clock);
  version = v;
}

Vec2 PlacementHistory::Position(float alpha) const {
  if (alpha >= 1) return current;
  if (alpha <= 0) return previous;
  return previous + (current - previous) * alpha;
}

float PlacementHistory::Rotation(float alpha) const {
  if (alpha >= 1) return currentRotation;
  // Turning from 350 to 10 degrees gives -340, which becomes +20 below; half way is then 360, not
  // 180.
  float d = std::fmod(currentRotation - previousRotation, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return previousRotation + d * std::max(0.0f, alpha);
}

DrawableRegistration::~DrawableRegistration() {
  // Normally OnDisable has unregistered already; this covers a component dropped
  // without one while the engine still runs.
  if (renderer_ && Engine::current() && &Engine::current()->renderer() == renderer_)
    renderer_->RemoveDrawable(drawable_);
}

void DrawableRegistration::Register(Drawable* d) {
  // A set `renderer_` marks the registration as taken, so a second call is ignored; without an
  // engine nothing is stored.
  if (renderer_ || !Engine::current()) return;
  renderer_ = &Engine::current()->renderer();
  drawable_ = d;
  renderer_->AddDrawable(d);
}

void DrawableRegistration::Unregister(Drawable* d) {
  if (!renderer_) return;
  renderer_->RemoveDrawable(d);
  renderer_ = nullptr;
  drawable_ = nullptr;
}

void SpriteRenderer::SetSortingLayer(std::string_view name) { sortingLayer = SortingLayers::IndexOf(name); }

Vec2 SpriteRenderer::DrawScale() const {
  Vec2 s = gameObject().lossyScale();
  if (sprite && !sprite->frames.empty()) {
    int f = std::clamp(frame, 0, int(sprite->frames.size()) - 1);
    // A size of 3 on a sprite 2 units wide multiplies the object's scale by 1.5.
    if (size.x != 0) s.x *= size.x / sprite->WidthUnits(f);
    if (size.y != 0) s.y *= size.y / sprite->HeightUnits(f);
  }
  return s;
}

bool SpriteRenderer::isVisible() const {
  if (!isActiveAndEnabled() || !sprite || sprite->frames.empty() || !Engine::current()) return false;
  int f = std::clamp(frame, 0, int(sprite->frames.size()) - 1);
  Vec2 s = DrawScale();
  // Width plus height is never less than the diagonal, so rotation needs no separate handling: 1
  // by 1 reaches 2, its diagonal 1.41.
  float reach = (sprite->WidthUnits(f) + sprite->HeightUnits(f)) * std::max(std::fabs(s.x), std::fabs(s.y));
  return Engine::current()->camera().viewRect().Overlaps(gameObject().position2(), reach);
}

void SpriteRenderer::OnEnable() {
  // Makes the next Push snap, so a re-enabled object does not slide in from its old place.
  placement_.valid = false;
  registration_.Register(this);
}

void SpriteRenderer::OnDisable() { registration_.Unregister(this); }

void SpriteRenderer::AfterLogicFrame(const SnapshotClock& clock) { placement_.PushIfMoved(gameObject(), clock); }

int SpriteRenderer::FrameAt(float time, float framesPerSecond, int frameCount) {
  if (frameCount <= 0) return 0;
  float f = std::nearbyint(time * framesPerSecond);  // exact halves go to the even neighbour
  // The remainder keeps its sign: with 4 frames, 6 gives 2, while -1 stays -1 and wraps to 3
  // below.
  long long i = (long long)f % frameCount;
  return int(i < 0 ? i + frameCount : i);
}

int SpriteRenderer::shownFrame() const {
  if (framesPerSecond > 0 && sprite) return FrameAt(Time::time(), framesPerSecond, int(sprite->frames.size()));
  return frame;
}

void SpriteRenderer::Collect(DrawList& out, float alpha) {
  if (!sprite) return;
  const GameObject& o = gameObject();
  DrawCommand& c = out.Add();
  c.kind = DrawCommand::Kind::Sprite;
  c.blend = additive ? Blend::Additive : Blend::Alpha;
  c.flipX = flipX;
  c.flipY = flipY;
  c.layer = int16_t(sortingLayer);
  c.order = order;
  c.sprite = sprite;
  c.frame = shownFrame();
  bool fresh = placement_.Fresh(out.clock);
  c.position = fresh ? placement_.Position(alpha) : o.position2();
  c.rotation = fresh ? placement_.Rotation(alpha) : o.rotation();
  c.scale = DrawScale();
  c.color = color;
}

}  // namespace lf
