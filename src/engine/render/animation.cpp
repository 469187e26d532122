/*
 * Plays keyframed clips through a state machine. A controller holds the states, transitions and
 * parameter defaults and is only read during play; each Animator copies the parameters and keeps
 * its own state, time and loop count. Once a frame AnimationSystem::Advance steps the registered
 * animators: a transition may be taken first, then the events the step passes are sent as
 * messages, and last the pose is written to the target object. Event handlers can re-enter this
 * code, so the entry counter and the system's list are guarded against changes made in the middle
 * of a step.
 */
#include "engine/render/animation.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

namespace {

Vec2 LerpVec2(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
const Vec2& ValueOf(const Vec2Key& k) { return k.value; }
const Color& ValueOf(const ColorKey& k) { return k.color; }

/// The keys' value at `t`: held before the first and after the last, blended between.
template <class Key, class V>
V Sample(const std::vector<Key>& keys, float t, V (*lerp)(V, V, float)) {
  // Needs at least one key, which ApplyPose checks before calling, and keys in time order. With
  // keys at 0 and 2, t = 0.5 blends with weight 0.25.
  if (t <= keys.front().time) return ValueOf(keys.front());
  for (size_t i = 1; i < keys.size(); i++)
    if (t < keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      const float span = b.time - a.time;
      return lerp(ValueOf(a), ValueOf(b), span > 0 ? (t - a.time) / span : 1.0f);
    }
  return ValueOf(keys.back());
}

}  // namespace

// ---- Clips ------------------------------------------------------------------------------

AnimationClip AnimationClip::FromFrames(std::string name, const Sprite* sheet, const std::vector<int>& frames,
                                        float fps, bool loop) {
  AnimationClip c;
  c.name = std::move(name);
  c.loop = loop;
  // A rate of zero or less falls back to the sheet's own rate, then to 12.
  if (fps <= 0) fps = sheet && sheet->fps > 0 ? sheet->fps : 12.0f;
  for (size_t i = 0; i < frames.size(); i++) c.spriteKeys.push_back({float(i) / fps, sheet, frames[i]});
  // Set explicitly because the last key only marks where the last frame starts: 4 frames at 8 fps
  // have keys up to 0.375, but the clip lasts 0.5, so the last frame gets its full share before a
  // loop.
  c.length = float(frames.size()) / fps;
  return c;
}

AnimationClip AnimationClip::FromSheet(std::string name, const Sprite* sheet, float fps, bool loop) {
  std::vector<int> frames;
  // A null sheet or one without frames still gives a single key for frame 0.
  const int n = sheet ? std::max<int>(int(sheet->frames.size()), 1) : 1;
  for (int i = 0; i < n; i++) frames.push_back(i);
  return FromFrames(std::move(name), sheet, frames, fps, loop);
}

AnimationClip& AnimationClip::AddEvent(float time, std::string method) {
  // Inserting after events of equal time keeps the list sorted, which FireEvents relies on to stop
  // early, and keeps events of the same time in the order they were added.
  auto at =
      std::upper_bound(events.begin(), events.end(), time, [](float t, const AnimationEvent& e) { return t < e.time; });
  events.insert(at, AnimationEvent{time, std::move(method)});
  return *this;
}

float AnimationClip::Length() const {
  // An explicit length wins. Otherwise the clip ends at its latest key or event, read from the
  // back of each list, so the lists must be in time order.
  if (length > 0) return length;
  float l = 0;
  if (!spriteKeys.empty()) l = std::max(l, spriteKeys.back().time);
  if (!colorKeys.empty()) l = std::max(l, colorKeys.back().time);
  if (!scaleKeys.empty()) l = std::max(l, scaleKeys.back().time);
  if (!positionKeys.empty()) l = std::max(l, positionKeys.back().time);
  if (!events.empty()) l = std::max(l, events.back().time);
  return l;
}

// ---- Transitions and the controller -------------------------------------------------

namespace {
AnimatorCondition MakeCondition(std::string_view p, AnimatorCondition::Kind kind, float threshold) {
  AnimatorCondition c;
  c.parameter.assign(p);
  // Hashed once here, so testing a condition each frame compares numbers and not strings.
  c.hash = MessageId::Hash(p);
  c.kind = kind;
  c.threshold = threshold;
  return c;
}
}  // namespace

// Conditions add up: every one on a transition must hold before it is taken.
AnimatorTransition& AnimatorTransition::WhenBool(std::string_view p, bool value) {
  conditions.push_back(MakeCondition(p, value ? AnimatorCondition::Kind::IsTrue : AnimatorCondition::Kind::IsFalse, 0));
  return *this;
}
AnimatorTransition& AnimatorTransition::WhenGreater(std::string_view p, float value) {
  conditions.push_back(MakeCondition(p, AnimatorCondition::Kind::Greater, value));
  return *this;
}
AnimatorTransition& AnimatorTransition::WhenLess(std::string_view p, float value) {
  conditions.push_back(MakeCondition(p, AnimatorCondition::Kind::Less, value));
  return *this;
}
AnimatorTransition& AnimatorTransition::WhenTrigger(std::string_view p) {
  conditions.push_back(MakeCondition(p, AnimatorCondition::Kind::Trigger, 0));
  return *this;
}
AnimatorTransition& AnimatorTransition::AfterExitTime(float normalized) {
  hasExitTime = true;
  exitTime = normalized;
  return *this;
}

int AnimatorController::AddState(std::string name, AnimationClip clip, float speed) {
  states_.push_back(AnimatorState{std::move(name), std::move(clip), speed});
  return int(states_.size()) - 1;
}

void AnimatorController::SetDefaultState(std::string_view name) {
  const int i = FindState(name);
  // On an unknown name the earlier default stays in place.
  if (i < 0) LF_ERROR("animator: no state named %.*s to start in", int(name.size()), name.data());
  else default_ = i;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); i++)
    if (states_[i].name == name) return int(i);
  return -1;
}

AnimatorTransition& AnimatorController::AddTransition(int from, int to) {
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  transitions_.push_back(std::move(t));
  // Returns the stored element, so chained conditions land on it and not on the local copy.
  return transitions_.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string_view to) {
  const int f = from.empty() ? AnimatorTransition::kAnyState : FindState(from);
  const int t = FindState(to);
  // A missing target stays -1 and fails the range check in EvaluateTransitions. The transition is
  // added even then, so the caller's chained calls have something to act on.
  if ((f < 0 && !from.empty()) || t < 0)
    LF_ERROR("animator: transition %.*s -> %.*s names a missing state", int(from.size()), from.data(), int(to.size()),
             to.data());
  return AddTransition(f < 0 && !from.empty() ? -2 : f, t);  // -2: never taken
}

void AnimatorController::AddParameter(std::string_view name, AnimatorParameterType type, float number, bool flag) {
  const uint64_t h = MessageId::Hash(name);
  for (Parameter& p : parameters_)
    if (p.hash == h) {
      // Declaring a name again replaces its type and default; a second entry would never be found,
      // as lookups stop at the first match.
      p.type = type;
      p.number = number;
      p.flag = flag;
      return;
    }
  parameters_.push_back(Parameter{std::string(name), h, type, number, flag});
}
void AnimatorController::AddBool(std::string_view name, bool value) {
  AddParameter(name, AnimatorParameterType::Bool, 0, value);
}
void AnimatorController::AddFloat(std::string_view name, float value) {
  AddParameter(name, AnimatorParameterType::Float, value, false);
}
void AnimatorController::AddTrigger(std::string_view name) {
  AddParameter(name, AnimatorParameterType::Trigger, 0, false);
}

// ---- Animator ---------------------------------------------------------------------------

void Animator::OnCreate() {
  if (Engine* e = Engine::current()) e->animation().Register(this);
  ResetParameters();
}

void Animator::OnEnable() {
  // Switched on again (a pooled actor taken out): back to the start of the default state.
  // Parameters keep their values: whoever enables the object sets them as it needs.
  state_ = -1;
  if (controller && !controller->states().empty()) Enter(controller->defaultState());
}

void Animator::OnDestroy() {
  if (Engine* e = Engine::current()) e->animation().Unregister(this);
}

void Animator::SetController(const AnimatorController* c) {
  controller = c;
  // Values set under the previous controller are dropped before the default state is entered. A
  // disabled animator stays at state -1 until OnEnable enters it.
  ResetParameters();
  state_ = -1;
  if (controller && !controller->states().empty() && isActiveAndEnabled()) Enter(controller->defaultState());
}

void Animator::ResetParameters() {
  params_.clear();
  if (!controller) return;
  for (const auto& p : controller->parameters()) params_.push_back(Param{p.hash, p.type, p.number, p.flag});
}

Animator::Param* Animator::FindParam(uint64_t hash) {
  for (Param& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}
const Animator::Param* Animator::FindParam(uint64_t hash) const {
  for (const Param& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

// Finds the parameter or creates it, so setters work on names no controller declares. The type
// given matters only for a wholly new entry; one that exists or is declared keeps its own.
Animator::Param& Animator::Touch(std::string_view name, AnimatorParameterType type) {
  const uint64_t h = MessageId::Hash(name);
  if (Param* p = FindParam(h)) return *p;
  // Declared by a controller set after the animator woke up: start from its default.
  if (controller)
    for (const auto& d : controller->parameters())
      if (d.hash == h) {
        params_.push_back(Param{h, d.type, d.number, d.flag});
        return params_.back();
      }
  params_.push_back(Param{h, type, 0, false});
  return params_.back();
}

void Animator::SetBool(std::string_view name, bool value) { Touch(name, AnimatorParameterType::Bool).flag = value; }
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(MessageId::Hash(name));
  return p && p->flag;
}
void Animator::SetFloat(std::string_view name, float value) {
  Touch(name, AnimatorParameterType::Float).number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(MessageId::Hash(name));
  return p ? p->number : 0.0f;
}
// The flag stays up across frames until a transition that tests it is taken or ResetTrigger lowers
// it.
void Animator::SetTrigger(std::string_view name) { Touch(name, AnimatorParameterType::Trigger).flag = true; }
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(MessageId::Hash(name))) p->flag = false;
}

// Jumps without testing transitions and restarts the state even if it is already current. On false
// nothing has changed.
bool Animator::Play(std::string_view state) {
  if (!controller) return false;
  const int i = controller->FindState(state);
  if (i < 0) return false;
  Enter(i);
  return true;
}

float Animator::normalizedTime() const {
  if (!controller || state_ < 0) return 0;
  const float len = controller->states()[size_t(state_)].clip.Length();
  // Whole passes plus the fraction of the current one: 2 loops and 0.25 s into a 0.5 s clip give
  // 2.5. A clip that does not loop keeps counting past 1, so exit times beyond its end can be
  // reached.
  return len > 0 ? float(loops_) + time_ / len : float(loops_);
}

const char* Animator::currentStateName() const {
  if (!controller || state_ < 0) return "";
  return controller->states()[size_t(state_)].name.c_str();
}

// Needs a controller and a valid state index. The pose is applied at once, so the target does not
// wait for the next step to show the new state.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  loops_ = 0;
  fresh_ = true;
  // Counts every entry, even into the same state, so a running step can tell that a handler
  // restarted it when the state index alone looks unchanged.
  entries_++;
  const std::string& target = controller->states()[size_t(state)].clip.target;
  // An empty target means the animator's own object. The child is looked up only on entry, so one
  // added later is found the next time a state is entered.
  GameObject* t = target.empty() ? &gameObject() : gameObject().FindInChildren(target);
  target_ = t ? t->handle() : ObjectHandle{};
  ApplyPose();
}

GameObject* Animator::Target() { return gameObject().scene().Get(target_); }

// True when the exit time, if set, is reached and every condition holds; with neither, it is true
// at once. A parameter that was never set counts as false or 0.
bool Animator::Holds(const AnimatorTransition& t) const {
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    const Param* p = FindParam(c.hash);
    switch (c.kind) {
      case AnimatorCondition::Kind::IsTrue:
      case AnimatorCondition::Kind::Trigger:
        if (!p || !p->flag) return false;
        break;
      case AnimatorCondition::Kind::IsFalse:
        if (p && p->flag) return false;
        break;
      case AnimatorCondition::Kind::Greater:
        // Written as a negated comparison so that a NaN parameter fails the condition.
        if (!((p ? p->number : 0.0f) > c.threshold)) return false;
        break;
      case AnimatorCondition::Kind::Less:
        if (!((p ? p->number : 0.0f) < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void Animator::Take(const AnimatorTransition& t) {
  // Only the triggers this transition tests are used up; others stay raised for later transitions.
  // They are lowered before Enter, so one trigger cannot drive two transitions.
  for (const AnimatorCondition& c : t.conditions)
    if (c.kind == AnimatorCondition::Kind::Trigger)
      if (Param* p = FindParam(c.hash)) p->flag = false;
  Enter(t.to);
}

// Takes at most one transition per call. Without canTransitionToSelf, an any-state transition is
// skipped while its target is current; otherwise a bool left true would restart that state every
// frame.
void Animator::EvaluateTransitions() {
  const int states = int(controller->states().size());
  // Any-state transitions first, then the current state's own, each in the order added.
  for (const AnimatorTransition& t : controller->transitions())
    if (t.from == AnimatorTransition::kAnyState && t.to >= 0 && t.to < states &&
        (t.to != state_ || t.canTransitionToSelf) && Holds(t)) {
      Take(t);
      return;
    }
  for (const AnimatorTransition& t : controller->transitions())
    if (t.from == state_ && t.to >= 0 && t.to < states && Holds(t)) {
      Take(t);
      return;
    }
}

// Sends the events in (lo, hi], or [lo, hi] when inclusiveLo is set. The open lower end keeps an
// event at 0.5 from firing twice when one step ends at 0.5 and the next starts there. False tells
// the caller to drop the rest of its step.
bool Animator::FireEvents(const AnimationClip& clip, float lo, float hi, bool inclusiveLo) {
  const uint32_t entry = entries_;
  for (const AnimationEvent& e : clip.events) {
    if (e.time > hi) break;  // in time order
    if (!(e.time > lo || (inclusiveLo && e.time >= lo))) continue;
    GameObject& o = gameObject();
    o.scene().Send(&o, MessageId(e.method), {}, Receiver::Required);
    // The handler may have switched us off, removed us or changed the state.
    if (!isActiveAndEnabled() || o.markedForRemoval() || entries_ != entry) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  if (!controller || controller->states().empty()) return;
  // Covers an animator that has no state yet or whose index no longer fits the controller.
  if (state_ < 0 || state_ >= int(controller->states().size())) Enter(controller->defaultState());
  // Runs before time moves, so a newly entered state plays this frame's step. The state must be
  // read after this call, since it may change.
  EvaluateTransitions();

  const AnimatorState& st = controller->states()[size_t(state_)];
  const AnimationClip& clip = st.clip;
  const float len = clip.Length();
  const float step = dt * speed * st.speed;
  if (step < 0) return;  // clips do not play backwards
  const uint32_t entry = entries_;

  // time_ is stored only after a segment's events have fired, so when a handler enters another
  // state, the time reset by Enter is not overwritten.
  float from = time_, end = time_ + step;
  // Pass by pass: a long step over a short looping clip plays every pass it covers.
  for (int guard = 0; guard < 1000; guard++) {
    // With length 0.5, time 0.4 and a step of 0.7, end is 1.1: the passes cover 0.4 to 0.5, 0 to
    // 0.5 and 0 to 0.1, leaving time_ at 0.1 and two more loops. A clip of zero length never
    // wraps.
    const bool wraps = clip.loop && len > 0 && end >= len;
    const float segEnd = wraps ? len : end;
    const bool inclusive = fresh_;
    fresh_ = false;
    if (!FireEvents(clip, from, segEnd, inclusive)) return;
    if (!wraps) {
      time_ = end;
      break;
    }
    end -= len;
    from = 0;
    loops_++;
    // Each new pass includes its start, so an event at time 0 fires on every loop.
    fresh_ = true;
    time_ = end;
  }
  if (entries_ == entry) ApplyPose();
}

void Animator::ApplyPose() {
  const AnimationClip& clip = controller->states()[size_t(state_)].clip;
  GameObject* t = Target();
  if (!t) return;
  const float len = clip.Length();
  // Time runs on past the end of a clip that does not loop, so it is capped here to hold the last
  // pose.
  const float at = clip.loop ? time_ : std::min(time_, len);

  if (!clip.spriteKeys.empty() || !clip.colorKeys.empty()) {
    if (auto* sr = t->Get<SpriteRenderer>()) {
      if (!clip.spriteKeys.empty()) {
        // Sprites step rather than blend: the last key at or before the time wins, and the first
        // key also covers any time before it.
        const SpriteKey* k = &clip.spriteKeys.front();
        for (const SpriteKey& key : clip.spriteKeys)
          if (key.time <= at) k = &key;
        // A key without a sprite changes only the frame and keeps the renderer's current sprite.
        if (k->sprite) sr->sprite = k->sprite;
        sr->frame = k->frame;
      }
      if (!clip.colorKeys.empty()) sr->color = Sample<ColorKey, Color>(clip.colorKeys, at, &Color::Lerp);
    }
  }
  // Scale and position are written only when the clip has keys for them, so other code can drive
  // whichever a clip leaves out.
  if (!clip.scaleKeys.empty()) t->SetLocalScale(Sample<Vec2Key, Vec2>(clip.scaleKeys, at, &LerpVec2));
  if (!clip.positionKeys.empty()) t->SetLocalPosition(Sample<Vec2Key, Vec2>(clip.positionKeys, at, &LerpVec2));
}

// ---- AnimationSystem ---------------------------------------------------------------------

void AnimationSystem::Register(Animator* a) {
  // A second entry for the same animator would advance it twice a frame.
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Unregister(Animator* a) {
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it == animators_.end()) return;
  // Erasing during the loop in Advance would shift the later animators under its index and skip
  // one, so the slot is emptied and removed afterwards.
  if (advancing_) {
    *it = nullptr;
    holes_++;
  } else {
    animators_.erase(it);
  }
}

void AnimationSystem::Advance(float dt) {
  advancing_ = true;
  // Animators made by an event handler join from the next frame.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; i++) {
    Animator* a = animators_[i];
    // An object on its way out hears no messages, so its clips would only complain.
    if (!a || !a->isActiveAndEnabled() || a->gameObject().markedForRemoval()) continue;
    // Unscaled animators ignore dt, so they keep playing when scaled time stands still. For the
    // others a step of zero also holds back transitions and events.
    const float step = a->useUnscaledTime ? Time::unscaledDeltaTime() : dt;
    if (step > 0) a->Advance(step);
  }
  advancing_ = false;
  if (holes_ > 0) {
    // Closes all the holes in one pass and keeps the update order of the remaining animators.
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    holes_ = 0;
  }
}

}  // namespace lf
