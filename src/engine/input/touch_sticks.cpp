// The touch sticks: a finger down on either half of the screen (away from the UI) places
// a floating stick there; the drag from that point is the stick's value. Drawn over
// everything while a finger holds it.
#include <cmath>

#include "engine/input/input_internal.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace lf {

std::string Input::touchBaseSprite_;
std::string Input::touchKnobSprite_;

void Input::SetTouchStickSprites(std::string base, std::string knob) {
  touchBaseSprite_ = std::move(base);
  touchKnobSprite_ = std::move(knob);
}

namespace {

void Disc(DrawList& out, const Sprite* sprite, Vec2 centre, float radius, Color color) {
  constexpr int16_t kOrder = 30000;  // above every menu
  if (sprite && !sprite->frames.empty()) {
    const SpriteFrame& f = sprite->frames[0];
    DrawCommand& c = out.Add();
    c.kind = DrawCommand::Kind::Sprite;
    c.screenSpace = true;
    c.order = kOrder;
    c.sprite = sprite;
    c.scale = Vec2(2 * radius / float(std::max(1, f.w)), 2 * radius / float(std::max(1, f.h)));
    // The pivot lands on `position`: move it so the picture is centred.
    c.position = centre + Vec2((f.pivotX - 0.5f) * 2 * radius, (f.pivotY - 0.5f) * 2 * radius);
    c.color = Color(1, 1, 1, color.a * 2 > 1 ? 1 : color.a * 2);
    return;
  }
  // No art: a disc of horizontal slices.
  constexpr int kSlices = 9;
  float h = 2 * radius / kSlices;
  for (int i = 0; i < kSlices; i++) {
    float y = -radius + (float(i) + 0.5f) * h;
    float half = std::sqrt(std::max(0.0f, radius * radius - y * y));
    DrawCommand& c = out.Add();
    c.kind = DrawCommand::Kind::Rect;
    c.screenSpace = true;
    c.order = kOrder;
    c.position = Vec2(centre.x - half, centre.y - radius + float(i) * h);
    c.position2 = Vec2(2 * half, h);
    c.color = color;
  }
}

}  // namespace

void Input::TouchDrawable::Collect(DrawList& out, float) {
  for (const TouchStick& t : input_.touch_) {
    if (t.finger < 0) continue;
    Vec2 offset = t.now - t.origin;
    float len = offset.Length();
    constexpr float r = Input::kTouchStickRadius;
    if (len > r) offset = offset * (r / len);
    Disc(out, SpriteLibrary::Find(touchBaseSprite_), t.origin, r, Color(1, 1, 1, 0.25f));
    Disc(out, SpriteLibrary::Find(touchKnobSprite_), t.origin + offset, r * 0.45f, Color(1, 1, 1, 0.6f));
  }
}

void Input::FingerDown(int64_t finger, Vec2 canvas) {
  Vec2 size = renderer_ ? renderer_->canvasSize() : Vec2(1280, 720);
  TouchStick& t = touch_[canvas.x < size.x * 0.5f ? 0 : 1];
  if (t.finger >= 0) {  // that side already has its stick: the finger waits its turn
    if (t.waiting < 0) {
      t.waiting = finger;
      t.waitingAt = canvas;
    }
    return;
  }
  t.finger = finger;
  t.origin = t.now = canvas;
  t.value = {};
}

void Input::FingerMove(int64_t finger, Vec2 canvas) {
  for (TouchStick& t : touch_) {
    if (t.waiting == finger) t.waitingAt = canvas;
    if (t.finger != finger) continue;
    t.now = canvas;
    Vec2 d = (canvas - t.origin) / kTouchStickRadius;
    d.y = -d.y;  // screen y runs down, stick y up
    float len = d.Length();
    t.value = len > 1 ? d / len : d;
  }
}

void Input::FingerUp(int64_t finger) {
  for (TouchStick& t : touch_) {
    if (t.waiting == finger) t.waiting = -1;
    if (t.finger != finger) continue;
    const int64_t next = t.waiting;
    const Vec2 at = t.waitingAt;
    t = TouchStick{};
    if (next >= 0) {  // the waiting finger holds the stick now, centred where it rests
      t.finger = next;
      t.origin = t.now = at;
    }
  }
}

}  // namespace lf
