/*
 * Keeps lists of the enabled canvases and selectables, works out where UI objects lie, turns them
 * into draw commands and routes player input to them. One recursive walk serves two passes. The
 * event system's pass, at the start of each update, stamps every selectable it reaches with its
 * rect, order and group state; the drawing's pass computes all rects again and emits the graphics.
 * Hit tests, focus moves and presses all rely on the newest stamp, so a selectable the last event
 * pass did not reach takes no input. Callbacks may change the scene, so focus, hover and press are
 * kept as handles and resolved again at each use.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "engine/font/pixel_font.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"

namespace lf {

namespace {

std::vector<UICanvas*>& Canvases() {
  static std::vector<UICanvas*> list;
  return list;
}
// Holds raw pointers in the order the selectables were enabled; OnDisable takes them out. The
// loops over this list in the file run no callbacks, and must not: a callback that enables or
// disables a selectable would change the vector under the loop.
std::vector<UISelectable*>& Selectables() {
  static std::vector<UISelectable*> list;
  return list;
}
// The last layout pass of the event system; selectables laid out in it are under a canvas.
uint64_t g_stamp = 0;

// What a component is to the layout walk, by its class: worked out with dynamic_cast the
// first time a class is met, then looked up by the class's type in a small hash table (the
// walk runs over every UI object each frame, and a failed dynamic_cast compares type names).
enum UIRole : uint8_t { kRectRole = 1, kGroupRole = 2, kSelectableRole = 4, kGraphicRole = 8 };

// The bits can combine. A UIButton is both a selectable and a graphic, so it gets 4 | 8 = 12, and
// the walk meets it once as the state holder and once as something to draw.
uint8_t WorkOutRole(Component& c) {
  uint8_t role = 0;
  if (dynamic_cast<UIRect*>(&c)) role |= kRectRole;
  if (dynamic_cast<UICanvasGroup*>(&c)) role |= kGroupRole;
  if (dynamic_cast<UISelectable*>(&c)) role |= kSelectableRole;
  if (dynamic_cast<UIGraphic*>(&c)) role |= kGraphicRole;
  return role;
}

uint8_t RoleOf(Component& c) {
  struct Known {
    const ComponentType* type;
    uint8_t role;
  };
  constexpr size_t kSlots = 256;  // far more than the classes a UI holds: probes stay short
  static std::array<Known, kSlots> known{};
  const ComponentType* type = &c.Type();
  // The multiply spreads the pointer's bits and the shift keeps the top 8, giving 0 to 255. The
  // shift is tied to kSlots = 256: another table size needs another shift.
  size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >> 56);
  for (size_t probes = 0; probes < kSlots; probes++, slot = (slot + 1) % kSlots) {
    if (known[slot].type == type) return known[slot].role;
    // Entries are never removed, so the first empty slot on the probe path proves that the class
    // has not been met yet.
    if (!known[slot].type) {
      known[slot] = {type, WorkOutRole(c)};
      return known[slot].role;
    }
  }
  return WorkOutRole(c);  // a full table still answers, only slower
}

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Without an engine the layout still works, on a 1280 by 720 canvas.
Vec2 CanvasSize() {
  Engine* e = Engine::current();
  return e ? e->renderer().canvasSize() : Vec2(1280, 720);
}

// For a Rect command position2 carries the size, not the opposite corner. Empty or fully
// transparent rects are dropped here, so callers may pass a zero-sized strip or fill.
void AddRect(DrawList& out, const UIBox& r, Color c, int16_t order) {
  if (c.a <= 0 || r.size.x <= 0 || r.size.y <= 0) return;
  DrawCommand& d = out.Add();
  d.kind = DrawCommand::Kind::Rect;
  d.screenSpace = true;
  d.order = order;
  d.position = r.min;
  d.position2 = r.size;
  d.color = c;
}

}  // namespace

// ---- Layout --------------------------------------------------------------------------

UIBox UIRect::Compute(const UIBox& parent) const {
  Vec2 lo(parent.min.x + parent.size.x * anchorMin.x, parent.min.y + parent.size.y * anchorMin.y);
  Vec2 hi(parent.min.x + parent.size.x * anchorMax.x, parent.min.y + parent.size.y * anchorMax.y);
  Vec2 span = hi - lo;
  Vec2 sz = span + size;
  Vec2 pivotPoint = lo + Vec2(span.x * pivot.x, span.y * pivot.y) + position;
  return UIBox{pivotPoint - Vec2(sz.x * pivot.x, sz.y * pivot.y), sz};
}

// ---- Graphics ------------------------------------------------------------------------

void UIImage::Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) {
  Color c = Times(color, tint);
  c.a *= alpha;
  if (c.a <= 0) return;
  if (sprite && !sprite->frames.empty()) {
    const SpriteFrame& f = sprite->frames[0];
    DrawCommand& d = out.Add();
    d.kind = DrawCommand::Kind::Sprite;
    d.screenSpace = true;
    d.order = order;
    d.sprite = sprite;
    d.scale = Vec2(rect.size.x / float(std::max(1, f.w)), rect.size.y / float(std::max(1, f.h)));
    d.position = rect.min + Vec2(rect.size.x * f.pivotX, rect.size.y * f.pivotY);
    d.color = c;
    return;
  }
  AddRect(out, rect, c, order);
}

int UIText::DrawnScale(int uiScale) const {
  const int perFontPixel = std::max(1, uiScale) * PixelFont::kAscent;
  // Division rounded up: the smallest whole scale whose capitals reach minimumLetterPx. Were
  // perFontPixel 7, a minimum of 9 would give (9 + 6) / 7 = 2. The label's own scale still wins
  // when it is larger.
  const int least = (std::max(1, minimumLetterPx) + perFontPixel - 1) / perFontPixel;
  return std::max({1, scale, least});
}

// The state tint is ignored, so a label on a selectable's own object keeps its colour in every
// state. Text wider than its rect is not clipped here: centred text runs over both edges equally.
void UIText::Emit(DrawList& out, const UIBox& rect, float alpha, Color, int16_t order) {
  if (text_.empty()) return;
  Color c = color;
  c.a *= alpha;
  if (c.a <= 0) return;
  Engine* e = Engine::current();
  int s = DrawnScale(e ? e->renderer().uiScale() : 1);
  float w = float(PixelFont::MeasureWidth(text_, s));
  float h = float(PixelFont::MeasureHeight(text_, s));
  float x = rect.min.x;
  if (align == TextAlign::Center) x = rect.min.x + (rect.size.x - w) * 0.5f;
  else if (align == TextAlign::Right) x = rect.max().x - w;
  float y = rect.min.y + (rect.size.y - h) * 0.5f;
  DrawCommand& d = out.Add();
  d.kind = DrawCommand::Kind::Text;
  d.screenSpace = true;
  d.order = order;
  d.position = Vec2(std::round(x), std::round(y));  // whole pixels keep the font crisp
  d.color = c;
  d.text = text_.c_str();
  d.textScale = s;
}

// ---- Style ---------------------------------------------------------------------------

namespace {
// Built at first use, so the style can be read or set at any point of the start-up.
UIStyle& StyleStorage() {
  static UIStyle style;
  return style;
}
}  // namespace

const UIStyle& UIStyle::current() { return StyleStorage(); }
void UIStyle::Set(const UIStyle& style) { StyleStorage() = style; }

// Copies the values, so a later UIStyle::Set does not reach selectables styled before it; they
// need Apply again.
void UIStyle::Apply(UISelectable& s) const {
  s.normalColor = buttonNormal;
  s.highlightedColor = buttonHighlighted;
  s.pressedColor = buttonPressed;
  s.disabledColor = buttonDisabled;
  s.focusFrameColor = focusFrame;
  s.focusFrameWidth = focusFrameWidth;
}

// ---- Selectables ---------------------------------------------------------------------

Color UISelectable::StateColor() const {
  switch (state_) {
    case State::Highlighted: return highlightedColor;
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
    case State::Normal: break;
  }
  return normalColor;
}

void UISelectable::Emit(DrawList& out, const UIBox& rect, float alpha, Color, int16_t order) {
  if (state_ != State::Highlighted && state_ != State::Pressed) return;
  Color c = focusFrameColor;
  c.a *= alpha;
  // Half the shorter side is the limit, so opposite strips meet at most in the middle and never
  // overlap.
  float w = std::min(focusFrameWidth, std::min(rect.size.x, rect.size.y) * 0.5f);
  if (c.a <= 0 || w <= 0) return;
  // The top and bottom strips take the full width and the side strips only the height between
  // them, so a translucent frame has no darker corners. For a 100x30 rect and width 2 that is two
  // strips of 100x2 and two of 2x26.
  AddRect(out, UIBox{rect.min, Vec2(rect.size.x, w)}, c, order);
  AddRect(out, UIBox{Vec2(rect.min.x, rect.max().y - w), Vec2(rect.size.x, w)}, c, order);
  AddRect(out, UIBox{Vec2(rect.min.x, rect.min.y + w), Vec2(w, rect.size.y - 2 * w)}, c, order);
  AddRect(out, UIBox{Vec2(rect.max().x - w, rect.min.y + w), Vec2(w, rect.size.y - 2 * w)}, c, order);
}

bool UISelectable::Usable() const {
  // A stamp equal to g_stamp means the newest event pass reached this one. The test for 0 covers
  // the time before the first pass, when both stamps are still 0 and would match.
  return layoutStamp_ == g_stamp && g_stamp != 0 && isActiveAndEnabled() && interactable && groupInteractable_ &&
         groupAlpha_ > 0;
}

void UISelectable::OnEnable() { Selectables().push_back(this); }

void UISelectable::OnDisable() {
  auto& list = Selectables();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // With the stamp cleared, a selectable enabled again stays unusable until the next event pass
  // has given it a fresh rect and group state.
  layoutStamp_ = 0;
  state_ = State::Normal;
}

float UISlider::Snap(float v) const {
  v = Clamp01(v);
  // Rounding can leave the range, hence the second clamp: with step 0.4, v = 1 gives round(2.5) =
  // 3 steps, which is 1.2, and is brought back to 1.
  if (step > 0) v = Clamp01(std::round(v / step) * step);
  return v;
}

void UISlider::SetValue(float v) {
  v = Snap(v);
  // Compared after snapping, so a drag that stays within one step notifies nobody. The value is
  // stored before the callback, which can therefore read it through value().
  if (v == value_) return;
  value_ = v;
  if (onValueChanged) onValueChanged(v);
}

// Up and down return false and let the focus move on. Left and right are used up even at the ends
// of the range, so the focus never leaves a slider sideways. Without a step the keys move it by
// 0.1.
bool UISlider::Move(Vec2 dir) {
  if (dir.x == 0) return false;
  SetValue(value_ + (dir.x > 0 ? 1.0f : -1.0f) * (step > 0 ? step : 0.1f));
  return true;
}

// Uses the rect of the last layout. Points beyond either end give values outside 0 to 1, which
// Snap clamps, so a drag may go on past the slider; a zero width is turned away before the
// division.
void UISlider::Drag(Vec2 p) {
  const UIBox& r = rect();
  if (r.size.x <= 0) return;
  SetValue((p.x - r.min.x) / r.size.x);
}

void UISlider::Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) {
  auto faded = [&](Color c) {
    c.a *= alpha;
    return c;
  };
  float trackH = std::max(2.0f, std::round(rect.size.y / 3));
  UIBox track{Vec2(rect.min.x, rect.min.y + (rect.size.y - trackH) * 0.5f), Vec2(rect.size.x, trackH)};
  AddRect(out, track, faded(trackColor), order);
  UIBox fill{track.min, Vec2(std::round(track.size.x * value_), trackH)};
  AddRect(out, fill, faded(fillColor), order);
  float hw = std::max(4.0f, std::round(rect.size.y * 0.5f));
  // The handle is centred on the value, so at 0 and 1 half of it sticks out of the rect. For a
  // 100x30 rect at value 0.4 the track is 10 high, the fill 40 wide and the handle 15 wide. Only
  // the handle takes the state tint.
  UIBox handle{Vec2(std::round(rect.min.x + rect.size.x * value_ - hw * 0.5f), rect.min.y), Vec2(hw, rect.size.y)};
  AddRect(out, handle, faded(Times(handleColor, tint)), order);
  UISelectable::Emit(out, rect, alpha, tint, order);
}

// ---- Canvas --------------------------------------------------------------------------

const std::vector<UICanvas*>& UICanvas::All() { return Canvases(); }

// Two registrations: the list feeds the event system's layout and Cancel, the other one the
// drawing. OnDisable has to undo both.
void UICanvas::OnEnable() {
  Canvases().push_back(this);
  registration_.Register(this);
}

void UICanvas::OnDisable() {
  registration_.Unregister(this);
  auto& list = Canvases();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Needs the keys sorted. Has() asks the bit mask first, which can let a stranger through (indices
// 3 and 67 share bit 3), so this search gives the final answer.
bool UIObjectSet::Search(ObjectHandle h) const { return std::binary_search(first, last, Key(h)); }

void UICanvas::Layout(uint64_t stamp, int& order, const UIObjectSet* reach) {
  // A root missing from the set has no enabled selectable below it, so the whole canvas is
  // skipped.
  if (reach && !reach->Has(gameObject().handle())) return;
  Vec2 size = CanvasSize();
  Walk(gameObject(), UIBox{{0, 0}, size}, 1, true, nullptr, stamp, order, reach);
}

void UICanvas::Collect(DrawList& out, float) {
  Vec2 size = CanvasSize();
  int order = 0;
  // Stamp 0 marks a drawing pass: Walk refreshes the rects but leaves the stamps, order and group
  // state from the event pass alone. No reach is given, because everything has to be drawn.
  Walk(gameObject(), UIBox{{0, 0}, size}, 1, true, &out, 0, order, nullptr);
}

// Alpha and interactable are passed by value, so a group affects its own object and its subtree
// but not its siblings. Both are settled in a first loop over the components and the graphics are
// emitted in a second, so a group or rect listed after an image still applies to it.
void UICanvas::Walk(GameObject& o, const UIBox& parent, float alpha, bool interactable, DrawList* out, uint64_t stamp,
                    int& order, const UIObjectSet* reach) {
  if (!o.activeInHierarchy()) return;
  UIBox rect = parent;
  UISelectable* selectable = nullptr;
  for (Component* c : o.components()) {
    if (!c->enabled()) continue;
    const uint8_t role = RoleOf(*c);
    if (role & kRectRole) {
      auto* r = static_cast<UIRect*>(c);
      // Always computed from the parent's rect, not from the running one; with no UIRect the
      // object keeps its parent's rect.
      rect = r->Compute(parent);
      r->screen_ = rect;
    } else if (role & kGroupRole) {
      auto* g = static_cast<UICanvasGroup*>(c);
      alpha *= g->alpha;
      interactable = interactable && g->interactable && g->blocksRaycasts;
    } else if (role & kSelectableRole) {
      if (!selectable) selectable = static_cast<UISelectable*>(c);
    }
  }
  if (selectable) {
    selectable->rect_ = rect;
    if (stamp) {
      selectable->layoutStamp_ = stamp;
      // Numbered on the way down, so a child gets a higher number than its parent and later
      // siblings higher ones still. This matches the drawing order, and TopmostAt relies on it.
      selectable->order_ = order++;
      selectable->groupAlpha_ = alpha;
      selectable->groupInteractable_ = interactable;
    }
  }
  if (out && alpha > 0) {
    Color tint = selectable ? selectable->StateColor() : Color::White();
    for (Component* c : o.components())
      if (c->enabled() && (RoleOf(*c) & kGraphicRole))
        static_cast<UIGraphic*>(c)->Emit(*out, rect, alpha, tint, sortOrder);
  }
  for (ObjectHandle h : o.children())
    if (!reach || reach->Has(h))
      if (GameObject* child = h.Get()) Walk(*child, rect, alpha, interactable, out, stamp, order, reach);
}

// ---- Event system --------------------------------------------------------------------

EventSystem* EventSystem::current_ = nullptr;

// The system enabled last becomes the current one. OnDisable clears the pointer and the hit test
// only if it is still the current one, so an old system going away does not cut off its successor.
void EventSystem::OnEnable() {
  current_ = this;
  Input::SetUIHitTest(&EventSystem::HitTest);
}

void EventSystem::OnDisable() {
  if (current_ == this) {
    current_ = nullptr;
    Input::SetUIHitTest(nullptr);
  }
}

UISelectable* EventSystem::selected() const { return dynamic_cast<UISelectable*>(selected_.Get()); }
UISelectable* EventSystem::hovered() const { return dynamic_cast<UISelectable*>(hovered_.Get()); }

void EventSystem::SetSelected(UISelectable* s) {
  UISelectable* old = selected();
  if (old == s) return;
  // Changed before the callbacks run, so both onDeselect and onSelect already see the new focus
  // through selected(). Selecting what is selected already does nothing.
  selected_ = s ? s->handle() : ComponentHandle{};
  if (old) {
    if (old->onDeselect) old->onDeselect();
    Send(&old->gameObject(), "OnDeselect");
  }
  if (s) {
    if (s->onSelect) s->onSelect();
    Send(&s->gameObject(), "OnSelect");
  }
}

void EventSystem::LayoutAll() {
  // Raising the global stamp makes every selectable unusable at once; those the walks below reach
  // become usable again.
  stamp_ = ++g_stamp;
  // Canvases with a higher sort order come later, so they win the "topmost" tests.
  sorted_.assign(Canvases().begin(), Canvases().end());  // storage reused frame to frame
  // Insertion sort: stable, and it needs no buffer (std::stable_sort may allocate one).
  for (size_t i = 1; i < sorted_.size(); i++)
    for (size_t j = i; j > 0 && sorted_[j - 1]->sortOrder > sorted_[j]->sortOrder; j--)
      std::swap(sorted_[j - 1], sorted_[j]);
  // What the pass is for: the selectables' rects, order and groups. Everything else it would
  // reach (labels, plates, bars: most of a HUD) matters only to the drawing, which lays
  // those out itself, so the pass goes only down the ways to a selectable.
  size_t count = 0;
  // The limit counts repeats, since shared parents are added once per selectable: 100 selectables
  // on chains of 6 objects make 600 entries, more than the 512 that fit. A partial set would lose
  // selectables, so on overflow the walk goes everywhere instead.
  bool overflow = false;
  for (UISelectable* s : Selectables())
    for (const GameObject* o = &s->gameObject(); o && !overflow; o = o->parent()) {
      if (count == reach_.size()) overflow = true;
      else reach_[count++] = UIObjectSet::Key(o->handle());
    }
  // Sorting serves both std::unique, which only drops neighbouring repeats, and the binary search
  // in UIObjectSet.
  std::sort(reach_.begin(), reach_.begin() + std::ptrdiff_t(count));
  count = size_t(std::unique(reach_.begin(), reach_.begin() + std::ptrdiff_t(count)) - reach_.begin());
  UIObjectSet reach;
  reach.first = reach_.data();
  reach.last = reach_.data() + count;
  // The shift comes before the mask, so this takes the low 6 bits of the handle's index out of the
  // key. It must set the same bit as UIObjectSet::Bit, or Has() would turn members away.
  for (size_t i = 0; i < count; i++) reach.bits |= uint64_t(1) << (reach_[i] >> 32 & 63);
  // One counter runs through all canvases in sorted order, so any selectable on a later canvas
  // outranks every one on an earlier canvas.
  int order = 0;
  for (UICanvas* c : sorted_)
    if (c->isActiveAndEnabled()) c->Layout(stamp_, order, overflow ? nullptr : &reach);
}

UISelectable* EventSystem::TopmostAt(Vec2 p) const {
  UISelectable* best = nullptr;
  for (UISelectable* s : Selectables())
    if (s->Usable() && s->rect_.Contains(p) && (!best || s->order_ > best->order_)) best = s;
  return best;
}

UISelectable* EventSystem::FirstUsable() const {
  UISelectable* best = nullptr;
  for (UISelectable* s : Selectables())
    if (s->Usable() && s->navigable && (!best || s->order_ < best->order_)) best = s;
  return best;
}

UISelectable* EventSystem::Neighbour(const UISelectable& from, Vec2 dir) const {
  // Reading order on a grid. Up and down go to the nearest row that way (a row is what
  // overlaps vertically), to the element in it that lies over or under this one, the
  // leftmost of those, so a wide control above two columns leads to the left column and
  // the same keys press the same buttons at every window size; with none over or under,
  // the nearest across. Left and right stay in the row.
  const UIBox& a = from.rect_;
  // Positive only for a real overlap. Rows at 0..30 and 30..60 give 30 - 30 = 0 and so count as
  // separate rows.
  auto overlap = [](float lo1, float hi1, float lo2, float hi2) { return std::min(hi1, hi2) - std::max(lo1, lo2); };
  auto sameRow = [&](const UIBox& b) { return overlap(a.min.y, a.max().y, b.min.y, b.max().y) > 0; };
  UISelectable* best = nullptr;
  if (dir.y == 0) {
    float bestGap = 0;
    for (UISelectable* s : Selectables()) {
      if (s == &from || !s->Usable() || !s->navigable || !sameRow(s->rect_)) continue;
      float gap = (s->rect_.Center().x - a.Center().x) * (dir.x > 0 ? 1.0f : -1.0f);
      if (gap > 0 && (!best || gap < bestGap)) {
        best = s;
        bestGap = gap;
      }
    }
    return best;
  }
  auto gapOf = [&](const UIBox& b) { return (b.Center().y - a.Center().y) * (dir.y > 0 ? 1.0f : -1.0f); };
  const UISelectable* nearest = nullptr;
  float nearestGap = 0;
  for (UISelectable* s : Selectables()) {
    if (s == &from || !s->Usable() || !s->navigable || sameRow(s->rect_)) continue;
    float gap = gapOf(s->rect_);
    if (gap > 0 && (!nearest || gap < nearestGap)) {
      nearest = s;
      nearestGap = gap;
    }
  }
  if (!nearest) return nullptr;
  // Everything within half a control's height of the nearest counts as its row.
  const float rowSlack = nearest->rect_.size.y * 0.5f;
  bool bestOver = false;
  float bestKey = 0;
  for (UISelectable* s : Selectables()) {
    if (s == &from || !s->Usable() || !s->navigable || sameRow(s->rect_)) continue;
    const UIBox& b = s->rect_;
    float gap = gapOf(b);
    if (gap <= 0 || gap > nearestGap + rowSlack) continue;
    bool over = overlap(a.min.x, a.max().x, b.min.x, b.max().x) > 0;
    // The key is a left edge for elements over or under this one and a sideways distance for the
    // others. The two don't compare, so the test below looks at keys only between elements of the
    // same kind, and an overlapping one beats any other.
    float key = over ? b.min.x : std::fabs(b.Center().x - a.Center().x);
    if (!best || (over && !bestOver) || (over == bestOver && key < bestKey)) {
      best = s;
      bestOver = over;
      bestKey = key;
    }
  }
  return best;
}

// Works from the last layout and needs no instance, which is why a plain function pointer to it
// can be handed to Input.
bool EventSystem::HitTest(Vec2 p) {
  for (UISelectable* s : Selectables())
    if (s->Usable() && s->rect_.Contains(p)) return true;
  return false;
}

float EventSystem::SmallestTargetSide() {
  float smallest = 0;
  for (const UISelectable* s : Selectables()) {
    if (!s->Usable() || s->groupAlpha_ <= 0.5f) continue;
    float side = std::min(s->rect_.size.x, s->rect_.size.y);
    // 0 stands for "none found yet", so targets with a zero side are left out instead of ending
    // the search at 0.
    if (side > 0 && (smallest == 0 || side < smallest)) smallest = side;
  }
  return smallest;
}

// Leaves `out` untouched when it returns false. If several shown selectables share the name, the
// one enabled first is taken.
bool EventSystem::TargetRect(std::string_view objectName, UIBox& out) {
  for (const UISelectable* s : Selectables())
    if (s->Usable() && s->groupAlpha_ > 0.5f && s->gameObject().name() == objectName) {
      out = s->rect_;
      return true;
    }
  return false;
}

void EventSystem::Cancel() {
  // The nearest group above the focus that has a hook wins, and only that one is called, so one
  // press backs out of one screen.
  for (GameObject* o = selected() ? &selected()->gameObject() : nullptr; o; o = o->parent())
    if (auto* g = o->Get<UICanvasGroup>())
      if (g->onCancel && g->isActiveAndEnabled()) {
        g->onCancel();
        return;
      }
  // Nothing focused (or no hook above it): the topmost shown screen with a hook.
  auto canvases = Canvases();
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const UICanvas* a, const UICanvas* b) { return a->sortOrder > b->sortOrder; });
  for (UICanvas* c : canvases) {
    if (!c->isActiveAndEnabled()) continue;
    UICanvasGroup* last = nullptr;
    std::vector<GameObject*> stack{&c->gameObject()};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      if (auto* g = o->Get<UICanvasGroup>())
        if (g->onCancel && g->isActiveAndEnabled() && g->interactable && g->alpha > 0) last = g;
      // Children are pushed last to first, so they come off the stack in hierarchy order, each
      // with its whole subtree before the next sibling. `last` therefore ends up as the matching
      // group furthest down the hierarchy.
      for (size_t i = o->childCount(); i-- > 0;)
        if (GameObject* ch = o->child(i)) stack.push_back(ch);
    }
    if (last) {
      last->onCancel();
      return;
    }
  }
}

void EventSystem::OnUpdate() {
  Input* in = Input::current();
  // Has to come first: everything below asks Usable() and reads rects, and both must match the
  // scene as it is this frame.
  LayoutAll();
  // Losing the focus this way still runs onDeselect, while hover and press are dropped silently. A
  // press dropped here cannot become a click if its button comes back before the release.
  if (UISelectable* s = selected(); s && !s->Usable()) SetSelected(nullptr);
  if (UISelectable* h = hovered(); h && !h->Usable()) hovered_ = {};
  if (UISelectable* p = dynamic_cast<UISelectable*>(pressed_.Get()); p && !p->Usable()) pressed_ = {};

  // While a capture is busy the UI takes no pointer, direction, submit or cancel input, but the
  // visual states below are still updated.
  if (in && !in->captureBusy()) {
    Vec2 p = in->pointerCanvasPosition();
    // A pointer at rest is not looked at, so it does not pull the focus back from the keyboard or
    // controller. Moving onto empty space clears the hover but leaves the focus where it was.
    if (in->pointerMoved() || in->pointerPressed()) {
      UISelectable* over = TopmostAt(p);
      if (over != hovered()) {
        hovered_ = over ? over->handle() : ComponentHandle{};
        if (over) {
          if (over->onPointerEnter) over->onPointerEnter();
          Send(&over->gameObject(), "OnPointerEnter");
          // Hover and focus are one highlight: what the pointer moves onto takes the focus.
          SetSelected(over);
        }
      }
    }
    if (in->pointerPressed()) {
      UISelectable* down = TopmostAt(p);
      pressed_ = down ? down->handle() : ComponentHandle{};
      if (down) {
        SetSelected(down);
        down->PointerDown(p);
      }
    } else if (in->pointerHeld()) {
      if (auto* down = dynamic_cast<UISelectable*>(pressed_.Get())) down->Drag(p);
    }
    if (in->pointerReleased()) {
      auto* down = dynamic_cast<UISelectable*>(pressed_.Get());
      // Cleared before Click, whose callbacks may rebuild the UI. The click counts only if the
      // release is over the element that took the press, so sliding off it cancels.
      pressed_ = {};
      if (down && TopmostAt(p) == down) down->Click();
    }

    // At most one direction a frame, with up and down ahead of left and right. y grows downwards,
    // so up is -1.
    Vec2 dir;
    if (in->GetButtonDown(Input::UI(UIAction::Up))) dir = Vec2(0, -1);
    else if (in->GetButtonDown(Input::UI(UIAction::Down))) dir = Vec2(0, 1);
    else if (in->GetButtonDown(Input::UI(UIAction::Left))) dir = Vec2(-1, 0);
    else if (in->GetButtonDown(Input::UI(UIAction::Right))) dir = Vec2(1, 0);
    if (dir.x != 0 || dir.y != 0) {
      // The focused element may use the direction itself; only if it does not does the focus move,
      // and it stays put when there is no neighbour. With nothing focused, the first direction
      // just focuses the first usable element.
      if (UISelectable* s = selected()) {
        if (!s->Move(dir))
          if (UISelectable* next = Neighbour(*s, dir)) SetSelected(next);
      } else {
        SetSelected(FirstUsable());
      }
    }
    if (in->GetButtonDown(Input::UI(UIAction::Submit)))
      if (UISelectable* s = selected()) s->Submit();
    if (in->GetButtonDown(Input::UI(UIAction::Cancel))) Cancel();
  }

  // Visual states for this frame.
  UISelectable* sel = selected();
  auto* down = dynamic_cast<UISelectable*>(pressed_.Get());
  for (UISelectable* s : Selectables()) {
    // The order sets the priority: disabled beats pressed, and pressed beats focused. A held
    // element stays Pressed even when the pointer has slid off it.
    if (!s->interactable || !s->groupInteractable_) s->state_ = UISelectable::State::Disabled;
    else if (s == down && in && in->pointerHeld()) s->state_ = UISelectable::State::Pressed;
    else if (s == sel) s->state_ = UISelectable::State::Highlighted;
    else s->state_ = UISelectable::State::Normal;
  }
}

// Checks the object and its parents directly instead of asking Usable(), so it needs no layout
// pass and no event system. A button with neither onClick nor onPress returns false, so true means
// that something was run.
bool EventSystem::PressButtonByName(std::string_view objectName) {
  Engine* e = Engine::current();
  if (!e) return false;
  GameObject* o = e->scene().Find(objectName);
  if (!o) return false;
  UIButton* b = o->Get<UIButton>();
  if (!b || !b->isActiveAndEnabled() || !b->interactable || (!b->onClick && !b->onPress)) return false;
  float alpha = 1;
  for (GameObject* p = o; p; p = p->parent())
    if (auto* g = p->Get<UICanvasGroup>(); g && g->enabled()) {
      // Opacities multiply up the tree: groups at 0.8 and 0.6 give 0.48, which counts as hidden.
      // Disabled groups are ignored, as in the layout walk.
      alpha *= g->alpha;
      if (!g->interactable || !g->blocksRaycasts) return false;
    }
  if (alpha <= 0.5f) return false;
  b->Press();
  return true;
}

}  // namespace lf
