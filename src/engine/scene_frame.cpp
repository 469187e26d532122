// The scene's frame: messages, the start, update and routine phases, scheduled calls, the
// end of a frame and the loading of scenes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {

// ---- Message names (for error messages about scheduled calls) ------------------------

namespace {
std::unordered_map<uint64_t, std::string>& MessageNames() {
  static std::unordered_map<uint64_t, std::string> names;
  return names;
}
std::string_view NameOf(uint64_t hash) {
  auto it = MessageNames().find(hash);
  return it == MessageNames().end() ? std::string_view("?") : std::string_view(it->second);
}
// Whether a fault of this kind (`key`) is seen for the first time: a fault in a message's
// use is said once, not at every send. Fixed room, so a fault in play allocates nothing;
// past it, faults are said again.
bool FirstTime(uint64_t key) {
  static std::array<uint64_t, 128> seen{};
  static size_t count = 0;
  for (size_t i = 0; i < count; i++)
    if (seen[i] == key) return false;
  if (count < seen.size()) seen[count++] = key;
  return true;
}

}  // namespace

void detail::RememberMessageName(uint64_t hash, std::string_view name) {
  auto [it, inserted] = MessageNames().emplace(hash, std::string(name));
  if (!inserted && it->second != name)
    LF_ERROR("message names \"%s\" and \"%.*s\" share a hash", it->second.c_str(), int(name.size()), name.data());
}

// ---- Messages -------------------------------------------------------------------------

bool Scene::Send(GameObject* target, MessageId message, MessageArg arg, Receiver receiver) {
  bool reached = false;
  // An integer may go where a float is carried: it reaches a float handler as that value.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse): a small index of the argument kinds, -1 for any kind
  const int given = int(arg.index()), carried = message.arg;
  if (carried >= 0 && given != carried && !(given == 1 && carried == 2) && FirstTime(message.hash ^ 1))
    LF_ERROR("message \"%.*s\" sent with an argument of another kind than it carries (alternative %d, not %d)",
             int(message.name.size()), message.name.data(), given, carried);
  if (message.receiver == Receiver::Required) receiver = Receiver::Required;
  if (target && target->activeInHierarchy_ && !target->removing_) {
    size_t n = target->components_.size();
    for (size_t i = 0; i < n && i < target->components_.size(); i++) {
      if (!target->activeInHierarchy_ || target->removing_) break;
      Component* c = target->components_[i];
      if (c->removing_) continue;
      const MessageThunk* thunk = c->Type().Find(message.hash);
      if (!thunk) continue;
      if ((*thunk)(c, arg)) reached = true;
      else
        LF_ERROR("message \"%.*s\" to \"%s\": %s cannot take that argument", int(message.name.size()),
                 message.name.data(), target->name_.c_str(), c->Type().name);
    }
  }
  if (!reached && receiver == Receiver::Required) {
    std::string_view objectName = target ? std::string_view(target->name_) : std::string_view("(none)");
    if (FirstTime(message.hash))
      LF_ERROR("message \"%.*s\" sent to \"%.*s\" has no receiver (said once for this message)",
               int(message.name.size()), message.name.data(), int(objectName.size()), objectName.data());
    Trace::Event("missing_receiver", {{"object", objectName}, {"message", message.name}});
  }
  return reached;
}

void Component::Invoke(MessageId method, float delay) {
  object_->scene_->scheduled_.push_back({handle_, method.hash, Time::time() + delay});
}

void Component::CancelInvoke(MessageId method) {
  for (auto& s : object_->scene_->scheduled_)
    if (s.target == handle_ && s.method == method.hash) s.target = {};
}

// ---- Frame phases -----------------------------------------------------------------------

void Scene::RunStartPhase() {
  size_t n = pendingStart_.size();
  // Components that waited at the last phase and were not made live since wait on: only
  // what came after them can start, so the list keeps its order without a look at them.
  const size_t first = waitingWoke_ ? 0 : std::min(waitingToStart_, n);
  waitingWoke_ = false;
  size_t kept = first;
  for (size_t i = first; i < n; i++) {
    ComponentHandle h = pendingStart_[i];
    Component* c = Get(h);
    if (!c || c->started_) continue;
    if (c->live_ && !c->removing_) {
      c->started_ = true;
      c->waitsToStart_ = false;
      NoteUpdateState(*c);
      c->OnStart();
    } else {
      c->waitsToStart_ = true;
      pendingStart_[kept++] = h;  // waits until it is enabled and active
    }
  }
  waitingToStart_ = kept;
  // Components created during this phase start next frame.
  size_t total = pendingStart_.size();
  for (size_t i = n; i < total; i++) pendingStart_[kept++] = pendingStart_[i];
  pendingStart_.resize(kept);
}

// The components of a scene that went, which waited to start (disabled, or inactive),
// leave the start list with it, so the list of the scene built next is no longer than that
// scene's own; the start phase would only have passed over them.
void Scene::DropGoneFromStartList() {
  size_t kept = 0, waiting = 0;
  for (size_t i = 0; i < pendingStart_.size(); i++) {
    if (!Get(pendingStart_[i])) continue;
    if (i < waitingToStart_) waiting++;
    pendingStart_[kept++] = pendingStart_[i];
  }
  pendingStart_.resize(kept);
  waitingToStart_ = waiting;
  // A scene built in one frame puts all its components on the list: room for as many as
  // the scene has had slots for, so a bigger layer than the last games' does not grow it.
  if (pendingStart_.capacity() < componentSlots_.capacity()) pendingStart_.reserve(componentSlots_.capacity());
}

void Scene::RunUpdatePhase() {
  // The bits say which are started and live now (a handler may switch others on or off):
  // the walk goes from one set bit to the next, past the many that wait (pooled, parked)
  // without touching them, and reads the bits afresh after every update.
  const size_t n = updateOrder_.size();
  for (size_t i = 0; i < n;) {
    const uint64_t ahead = updateRuns_[i / 64] >> (i % 64);
    if (ahead == 0) {
      i = (i / 64 + 1) * 64;
      continue;
    }
    i += size_t(std::countr_zero(ahead));
    if (i >= n) break;  // places past the phase's start are newer: not started
    updateOrder_[i]->OnUpdate();
    i++;
  }
}

void Scene::RunScheduledCalls() {
  size_t n = scheduled_.size();
  float now = Time::time();
  for (size_t i = 0; i < n; i++) {
    ScheduledCall call = scheduled_[i];
    if (call.target.Empty() || now < call.dueTime) continue;
    scheduled_[i].target = {};
    Component* c = Get(call.target);
    if (!c || c->removing_) continue;
    if (const MessageThunk* thunk = c->Type().Find(call.method)) (*thunk)(c, MessageArg{});
    else
      LF_ERROR("scheduled call \"%.*s\" on %s has no handler", int(NameOf(call.method).size()),
               NameOf(call.method).data(), c->Type().name);
  }
  std::erase_if(scheduled_, [](const ScheduledCall& s) { return s.target.Empty(); });
}

// ---- Routines --------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() { std::terminate(); }

uint64_t RoutineFrameNumber() { return Time::frameCount(); }
float RoutineGameTime() { return Time::time(); }

bool Scene::StartRoutine(Component& c, uint64_t name, Routine r) {
  GameObject& o = *c.object_;
  if (!o.activeInHierarchy_ || o.removing_ || o.constructing_) {
    LF_WARN("routine on \"%s\" not started: the object is not active", o.name_.c_str());
    return false;
  }
  Routine::Handle h = r.Release();
  if (!h) return false;
  c.hadRoutine_ = true;
  const auto index = int32_t(routines_.size());
  routines_.push_back({c.handle_, name, h});
  // Each component's records are chained in list order, so that a component's own
  // routines are found without a walk through everyone's.
  if (c.firstRoutine_ < 0) {
    c.firstRoutine_ = index;
  } else {
    int32_t last = c.firstRoutine_;
    while (routines_[size_t(last)].nextOfOwner >= 0) last = routines_[size_t(last)].nextOfOwner;
    routines_[size_t(last)].nextOfOwner = index;
  }
  Resume(routines_.back());
  return true;
}

void Scene::Resume(RoutineRecord& record) {
  size_t index = size_t(&record - routines_.data());
  Routine::Handle h = record.handle;
  record.running = true;
  h.promise().wait = WaitKind::None;
  h.resume();
  RoutineRecord& r = routines_[index];  // the list may have grown during the step
  r.running = false;
  if (h.done() || r.dead) {
    h.destroy();
    r.handle = {};
    r.dead = true;
    routinesDirty_ = true;
  }
}

void Scene::KillRoutinesOf(const Component& c) {
  if (!c.hadRoutine_) return;  // most components never run one
  for (int32_t i = c.firstRoutine_; i >= 0; i = routines_[size_t(i)].nextOfOwner) {
    RoutineRecord& r = routines_[size_t(i)];
    if (r.dead) continue;
    r.dead = true;
    routinesDirty_ = true;
    if (!r.running) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Scene::StopRoutine(const Component& c, uint64_t name) {
  for (int32_t i = c.firstRoutine_; i >= 0; i = routines_[size_t(i)].nextOfOwner) {
    RoutineRecord& r = routines_[size_t(i)];
    if (r.dead || r.name != name) continue;
    r.dead = true;
    routinesDirty_ = true;
    if (!r.running) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

bool Scene::IsRoutineRunning(const Component& c, uint64_t name) const {
  for (int32_t i = c.firstRoutine_; i >= 0; i = routines_[size_t(i)].nextOfOwner) {
    const RoutineRecord& r = routines_[size_t(i)];
    if (!r.dead && r.name == name) return true;
  }
  return false;
}

void Scene::RunRoutinePhase() {
  size_t n = routines_.size();
  uint64_t frame = Time::frameCount();
  float now = Time::time();
  for (size_t i = 0; i < n; i++) {
    if (routines_[i].dead) continue;
    auto& p = routines_[i].handle.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None: ready = true; break;
      case WaitKind::Frame: ready = frame > p.waitFrame; break;
      case WaitKind::Seconds: ready = now >= p.wakeTime; break;
      case WaitKind::Until: ready = p.until(p.untilContext); break;
    }
    if (ready) Resume(routines_[i]);
  }
  CompactRoutines();
}

void Scene::CompactRoutines() {
  if (!routinesDirty_) return;
  // Only between steps: a running routine is never moved.
  for (const auto& r : routines_)
    if (r.running) return;
  for (const auto& r : routines_)
    if (Component* c = Get(r.owner)) c->firstRoutine_ = -1;
  std::erase_if(routines_, [](const RoutineRecord& r) { return r.dead; });
  // The owners' chains again, from the back so that each comes out in list order.
  for (size_t i = routines_.size(); i-- > 0;) {
    RoutineRecord& r = routines_[i];
    Component* c = Get(r.owner);
    r.nextOfOwner = c ? c->firstRoutine_ : -1;
    if (c) c->firstRoutine_ = int32_t(i);
  }
  routinesDirty_ = false;
}

// ---- End of frame and scene loads -------------------------------------------------------

void Scene::EndOfFrame() {
  for (size_t i = 0; i < pendingComponentRemoval_.size(); i++) {
    Component* c = Get(pendingComponentRemoval_[i]);
    if (!c) continue;  // it left already with its object
    GameObject& o = *c->object_;
    DeactivateComponent(*c);
    std::erase(o.components_, c);
    DestroyComponentNow(*c);
  }
  pendingComponentRemoval_.clear();
  bool removed = false;
  removalBatch_ = true;
  for (size_t i = 0; i < pendingRemoval_.size(); i++)
    if (GameObject* o = Get(pendingRemoval_[i])) {
      RemoveNow(*o);
      removed = true;
    }
  removalBatch_ = false;
  for (ObjectHandle h : staleParents_)
    if (GameObject* p = Get(h)) {
      std::erase_if(p->children_, [this](ObjectHandle c) { return Get(c) == nullptr; });
      p->childrenStale_ = false;
    }
  staleParents_.clear();
  pendingRemoval_.clear();
  if (removed) std::erase_if(order_, [this](ObjectHandle h) { return Get(h) == nullptr; });
  if (updateOrderDirty_) CompactUpdateOrder();
  CompactRoutines();
  if (pendingLoad_ >= 0) {
    int index = pendingLoad_;
    pendingLoad_ = -1;
    DoLoad(sceneList()[size_t(index)]);
  }
}

bool Scene::LoadScene(std::string_view name) {
  const auto& list = sceneList();
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].name == name) {
      pendingLoad_ = int(i);
      return true;
    }
  LF_ERROR("no scene named \"%.*s\"", int(name.size()), name.data());
  return false;
}

bool Scene::LoadScene(int index) {
  if (index < 0 || size_t(index) >= sceneList().size()) {
    LF_ERROR("no scene at index %d", index);
    return false;
  }
  pendingLoad_ = index;
  return true;
}

bool Scene::LoadSceneNow(std::string_view name) {
  for (const SceneDef& def : sceneList())
    if (def.name == name) {
      DoLoad(def);
      return true;
    }
  LF_ERROR("no scene named \"%.*s\"", int(name.size()), name.data());
  return false;
}

int Scene::activeSceneIndex() const {
  const auto& list = sceneList();
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].name == activeScene_) return int(i);
  return -1;
}

void Scene::DoLoad(const SceneDef& def) {
  // The tops that leave, by handle: removing one may take others with it.
  // The storage is the scene's (taken, so a load started from a handler has its own).
  std::vector<ObjectHandle> leaving;
  leaving.swap(leaving_);
  leaving.clear();
  for (ObjectHandle h : order_)
    if (GameObject* o = Get(h); o && o->parent_.Empty() && !o->survivesLoad_) leaving.push_back(h);
  for (ObjectHandle h : leaving)
    if (GameObject* o = Get(h)) RemoveNow(*o);
  leaving.clear();
  leaving_.swap(leaving);
  std::erase_if(order_, [this](ObjectHandle h) { return Get(h) == nullptr; });
  CompactUpdateOrder();
  CompactRoutines();
  DropGoneFromStartList();
  activeScene_ = def.name;
  loads_++;
  Trace::Event("scene", {{"name", std::string_view(activeScene_)}});
  if (def.build) {
    const SceneDef copy = def;  // the builder may replace the scene list
    loading_ = true;
    Build([&] { copy.build(*this); });
    loading_ = false;
  }
  RunWarmUp();
}

}  // namespace lf