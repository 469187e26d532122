#include "engine/scene.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "engine/log.h"
#include "engine/recycling_allocator.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {

Scene* Scene::current_ = nullptr;

GameObject* ObjectHandle::Get() const {
  Scene* s = Scene::current();
  return s && !Empty() ? s->Get(*this) : nullptr;
}

Component* ComponentHandle::Get() const {
  Scene* s = Scene::current();
  return s && !Empty() ? s->Get(*this) : nullptr;
}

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
}  // namespace

void detail::RememberMessageName(uint64_t hash, std::string_view name) {
  auto [it, inserted] = MessageNames().emplace(hash, std::string(name));
  if (!inserted && it->second != name)
    LF_ERROR("message names \"%s\" and \"%.*s\" share a hash", it->second.c_str(), int(name.size()), name.data());
}

// ---- Templates and the scene list -------------------------------------------------

namespace {
std::map<std::string, Template, std::less<>>& TemplateMap() {
  static std::map<std::string, Template, std::less<>> map;
  return map;
}
std::vector<SceneDef>& SceneListStore() {
  static std::vector<SceneDef> list;
  return list;
}
}  // namespace

const Template& Templates::Register(std::string name, std::function<void(GameObject&)> build) {
  Template& t = TemplateMap()[name];
  t.name = std::move(name);
  t.build = std::move(build);
  return t;
}

const Template* Templates::Find(std::string_view name) {
  auto it = TemplateMap().find(name);
  return it == TemplateMap().end() ? nullptr : &it->second;
}

void Templates::Clear() { TemplateMap().clear(); }

void Scene::SetSceneList(std::vector<SceneDef> list) { SceneListStore() = std::move(list); }
const std::vector<SceneDef>& Scene::sceneList() { return SceneListStore(); }

// ---- Construction -----------------------------------------------------------------

Scene::Scene() {
  current_ = this;
  objects_.reserve(1024);
  objectGen_.reserve(1024);
  order_.reserve(1024);
  componentSlots_.reserve(4096);
  componentGen_.reserve(4096);
  updateOrder_.reserve(4096);
  updateRuns_.reserve(4096 / 64);
  routines_.reserve(256);
  scheduled_.reserve(256);
  pendingStart_.reserve(256);
  pendingRemoval_.reserve(256);
  pendingComponentRemoval_.reserve(256);
  leaving_.reserve(1024);
  staleParents_.reserve(256);
  spareObjects_.reserve(4096);
  spareChildLists_.reserve(4096);
  scratchTree_.reserve(256);
  scratchStack_.reserve(256);
  built_.reserve(256);
  for (auto& b : wakeBatches_) b.reserve(256);
  warmedUp_.reserve(1024);
  pendingWarmUp_.reserve(1024);
}

Scene::~Scene() {
  Clear();
  if (current_ == this) current_ = nullptr;
}

void Scene::RemoveObserver(Observer* o) { std::erase(observers_, o); }

GameObject& Scene::NewObject(std::string_view name, GameObject* parent) {
  uint32_t index;
  if (!freeObjects_.empty()) {
    index = freeObjects_.back();
    freeObjects_.pop_back();
  } else {
    index = uint32_t(objects_.size());
    objects_.emplace_back();
    objectGen_.push_back(1);
  }
  if (!spareObjects_.empty()) {
    objects_[index] = std::move(spareObjects_.back());
    spareObjects_.pop_back();
  } else {
    objects_[index].reset(new GameObject(*this));
  }
  GameObject& o = *objects_[index];
  o.handle_ = ObjectHandle{index, objectGen_[index]};
  o.name_.assign(name);
  if (parent) {
    o.parent_ = parent->handle_;
    AddChild(*parent, o.handle_);
  }
  order_.push_back(o.handle_);
  liveObjects_++;
  if (buildDepth_ > 0) {
    o.constructing_ = true;
    built_.push_back(o.handle_);
  }
  return o;
}

void Scene::AddChild(GameObject& parent, ObjectHandle child) {
  std::vector<ObjectHandle>& list = parent.children_;
  if (list.size() == list.capacity()) {
    // A full list grows into the smallest roomier one set aside by an object that left,
    // and leaves its own for the next: otherwise every restart would grow a new one under
    // whichever reused object now holds the arena's cells or a layer's items.
    // A short list takes only a short spare: a small parent must not take the long list
    // that the next layer will need.
    const size_t most = list.capacity() < kShortChildList ? kShortChildList * 4 : SIZE_MAX;
    size_t best = spareChildLists_.size();
    for (size_t i = 0; i < spareChildLists_.size(); i++)
      if (spareChildLists_[i].capacity() > list.capacity() && spareChildLists_[i].capacity() <= most &&
          (best == spareChildLists_.size() || spareChildLists_[i].capacity() < spareChildLists_[best].capacity()))
        best = i;
    if (best < spareChildLists_.size()) {
      TakeSpareChildList(list, best);
    } else if (list.capacity() > 0 && spareChildLists_.size() < spareChildLists_.capacity()) {
      // None roomier: grow here, and keep the outgrown list for the next small parent.
      std::vector<ObjectHandle>& grown = spareChildLists_.emplace_back();
      grown.reserve(list.capacity() * 2);
      grown.assign(list.begin(), list.end());
      list.swap(grown);
      grown.clear();
    }
  }
  list.push_back(child);
}

void Scene::TakeSpareChildList(std::vector<ObjectHandle>& list, size_t spare) {
  // The children move into the spare's room; the list's own room becomes the spare.
  std::vector<ObjectHandle>& roomy = spareChildLists_[spare];
  roomy.assign(list.begin(), list.end());
  list.swap(roomy);
  roomy.clear();
  if (roomy.capacity() == 0) {
    roomy.swap(spareChildLists_.back());
    spareChildLists_.pop_back();
  }
}

void Scene::SetAsideChildList(GameObject& o) {
  if (o.children_.capacity() <= GameObject::kChildRoom) return;
  o.children_.clear();
  // The list waits for the next parent that outgrows its own; the object takes a small
  // spare instead, so that it can be a small parent again without growing a list afresh.
  size_t best = spareChildLists_.size();
  for (size_t i = 0; i < spareChildLists_.size(); i++)
    if (spareChildLists_[i].capacity() <= GameObject::kChildRoom &&
        (best == spareChildLists_.size() || spareChildLists_[i].capacity() > spareChildLists_[best].capacity()))
      best = i;
  if (best < spareChildLists_.size()) {
    o.children_.swap(spareChildLists_[best]);
  } else {
    spareChildLists_.emplace_back();
    best = spareChildLists_.size() - 1;
    o.children_.swap(spareChildLists_[best]);
  }
}

void Scene::ReserveChildren(GameObject& parent, size_t n) {
  std::vector<ObjectHandle>& list = parent.children_;
  if (list.capacity() >= n) return;
  size_t best = spareChildLists_.size();
  for (size_t i = 0; i < spareChildLists_.size(); i++)
    if (spareChildLists_[i].capacity() >= n &&
        (best == spareChildLists_.size() || spareChildLists_[i].capacity() < spareChildLists_[best].capacity()))
      best = i;
  if (best == spareChildLists_.size()) {
    list.reserve(n);
    return;
  }
  TakeSpareChildList(list, best);
}

GameObject& Scene::CreateObject(std::string_view name, GameObject* parent) {
  BeginBuild();
  GameObject& o = NewObject(name, parent);
  EndBuild();
  return o;
}

GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
  BeginBuild();
  GameObject& root = NewObject(t.name, parent);
  ObjectHandle h = root.handle_;
  if (t.build) t.build(root);
  EndBuild();
  return Get(h);
}

GameObject* Scene::Instantiate(std::string_view templateName, GameObject* parent) {
  const Template* t = Templates::Find(templateName);
  if (!t) {
    LF_ERROR("no template named \"%.*s\"", int(templateName.size()), templateName.data());
    return nullptr;
  }
  return Instantiate(*t, parent);
}

void Scene::WarmUp(const std::vector<std::pair<const Template*, int>>& copies) {
  for (const auto& [t, count] : copies) QueueWarmUp(t, count);
  if (!loading_ && !warming_) RunWarmUp();
}

void Scene::WarmUp(const Template* t, int copies) {
  QueueWarmUp(t, copies);
  if (!loading_ && !warming_) RunWarmUp();
}

void Scene::QueueWarmUp(const Template* t, int copies) {
  if (!t || copies <= 0) return;
  for (const auto& w : warmedUp_)
    if (w.first == t && w.second >= copies) return;  // warm already: a restart asks again
  for (auto& p : pendingWarmUp_)
    if (p.first == t) {
      p.second = std::max(p.second, copies);
      return;
    }
  pendingWarmUp_.emplace_back(t, copies);
}

namespace {
void WarmUpTree(GameObject& o) {
  for (Component* c : o.components()) c->OnWarmUp();
  for (ObjectHandle h : o.children())
    if (GameObject* child = h.Get()) WarmUpTree(*child);
}
}  // namespace

void Scene::RunWarmUp() {
  if (pendingWarmUp_.empty() || warming_) return;
  warming_ = true;
  // Short-lived blocks of every small size (routine frames, small buffers) have a stock
  // to start from, so the first time a few of one kind meet in play nothing is allocated.
  static bool reserved = false;
  if (!reserved) {
    detail::ReserveRecycled(1024, 64);
    reserved = true;
  }
  BeginBuild();
  GameObject& holder = NewObject("warm-up", nullptr);
  holder.activeSelf_ = false;
  const ObjectHandle holderHandle = holder.handle_;
  // By index: a copy being warmed up may ask for more (a boss's chain), which joins in.
  for (size_t i = 0; i < pendingWarmUp_.size(); i++) {
    const auto [t, count] = pendingWarmUp_[i];
    auto it = std::find_if(warmedUp_.begin(), warmedUp_.end(), [t = t](const auto& w) { return w.first == t; });
    if (it == warmedUp_.end()) it = warmedUp_.insert(warmedUp_.end(), {t, 0});
    for (; it->second < count; it->second++)
      if (GameObject* copy = Instantiate(*t, Get(holderHandle))) WarmUpTree(*copy);
  }
  pendingWarmUp_.clear();
  warming_ = false;
  EndBuild();
  if (GameObject* h = Get(holderHandle)) {
    RemoveNow(*h);
    std::erase_if(order_, [this](ObjectHandle o) { return Get(o) == nullptr; });
  }
}

void Scene::Build(const std::function<void()>& fill) {
  BeginBuild();
  fill();
  EndBuild();
}

void Scene::EndBuild() {
  if (--buildDepth_ > 0) return;
  // The batch storage is kept per depth (a build may start while another wakes up), so
  // building allocates nothing once warm.
  std::vector<ObjectHandle> local;
  std::vector<ObjectHandle>& batch = wakeDepth_ < kWakeDepths ? wakeBatches_[wakeDepth_] : local;
  wakeDepth_++;
  batch.clear();
  batch.swap(built_);
  // Everything made in this build is awake from here on; then the tops of the new
  // trees are woken in order of creation, parents before their children.
  for (ObjectHandle h : batch)
    if (GameObject* o = Get(h)) {
      o->constructing_ = false;
      o->batchMark_ = true;
    }
  std::vector<GameObject*>& tops = scratchStack_;
  size_t firstTop = tops.size();
  for (ObjectHandle h : batch) {
    GameObject* o = Get(h);
    if (!o) continue;
    GameObject* p = o->parent();
    if (!(p && p->batchMark_)) tops.push_back(o);
  }
  size_t lastTop = tops.size();
  for (ObjectHandle h : batch)
    if (GameObject* o = Get(h)) o->batchMark_ = false;
  for (size_t i = firstTop; i < lastTop; i++) {
    ObjectHandle h = tops[i]->handle_;
    if (GameObject* o = Get(h)) RefreshActive(*o);
  }
  tops.resize(firstTop);
  batch.clear();
  wakeDepth_--;
}

GameObject* Scene::Get(ObjectHandle h) const {
  if (h.index >= objects_.size() || objectGen_[h.index] != h.generation) return nullptr;
  return objects_[h.index].get();
}

Component* Scene::Get(ComponentHandle h) const {
  if (h.index >= componentSlots_.size() || componentGen_[h.index] != h.generation) return nullptr;
  return componentSlots_[h.index];
}

GameObject* Scene::Find(std::string_view name) const {
  for (ObjectHandle h : order_)
    if (GameObject* o = Get(h); o && o->activeInHierarchy_ && !o->removing_ && o->name_ == name) return o;
  return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view name) const {
  for (ObjectHandle h : order_)
    if (GameObject* o = Get(h); o && !o->removing_ && o->name_ == name) return o;
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> roots;
  for (ObjectHandle h : order_)
    if (GameObject* o = Get(h); o && o->parent_.Empty()) roots.push_back(o);
  return roots;
}

void Scene::RegisterComponent(GameObject&, Component& c) {
  uint32_t index;
  if (!freeComponents_.empty()) {
    index = freeComponents_.back();
    freeComponents_.pop_back();
    componentSlots_[index] = &c;
  } else {
    index = uint32_t(componentSlots_.size());
    componentSlots_.push_back(&c);
    componentGen_.push_back(1);
  }
  c.handle_ = ComponentHandle{index, componentGen_[index]};
  // Only components with an OnUpdate of their own take a place in the update list.
  if (c.Type().updates) {
    c.updateIndex_ = int32_t(updateOrder_.size());
    updateOrder_.push_back(&c);
    if (updateOrder_.size() > updateRuns_.size() * 64)
      updateRuns_.push_back(0);  // its bit: neither started nor live yet
  }
}

void Scene::SetUpdateBit(size_t place, bool on) {
  const uint64_t bit = uint64_t(1) << (place % 64);
  if (on) updateRuns_[place / 64] |= bit;
  else updateRuns_[place / 64] &= ~bit;
}

void Scene::CompactUpdateOrder() {
  // Each kept place's bit moves down to its new place, which was read already.
  size_t kept = 0;
  for (size_t i = 0; i < updateOrder_.size(); i++)
    if (Component* c = updateOrder_[i]) {
      c->updateIndex_ = int32_t(kept);
      SetUpdateBit(kept, (updateRuns_[i / 64] >> (i % 64)) & 1);
      updateOrder_[kept++] = c;
    }
  updateOrder_.resize(kept);
  updateRuns_.resize((kept + 63) / 64);
  if (kept % 64 != 0) updateRuns_.back() &= (uint64_t(1) << (kept % 64)) - 1;  // no bits past the end
  updateOrderDirty_ = false;
}

void Scene::NoteUpdateState(const Component& c) {
  if (c.updateIndex_ >= 0) SetUpdateBit(size_t(c.updateIndex_), c.started_ && c.live_);
}

// ---- Activation ---------------------------------------------------------------------

void Scene::RefreshActive(GameObject& o) {
  if (o.constructing_) return;  // woken when its build ends
  GameObject* p = o.parent();
  bool now = o.activeSelf_ && (p ? p->activeInHierarchy_ : true);
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  for (Observer* ob : observers_) ob->ObjectActiveChanged(o, now);
  if (now) {
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; i++)
      if (!o.components_[i]->removing_) ActivateComponent(*o.components_[i]);
  } else {
    for (Component* c : o.components_) KillRoutinesOf(*c);
    for (size_t i = 0; i < o.components_.size() && !o.activeInHierarchy_; i++) DeactivateComponent(*o.components_[i]);
  }
  for (size_t i = 0; i < o.children_.size(); i++)
    if (GameObject* c = Get(o.children_[i])) RefreshActive(*c);
}

void Scene::ActivateComponent(Component& c) {
  GameObject& o = *c.object_;
  if (!c.created_) {
    c.created_ = true;
    pendingStart_.push_back(c.handle_);
    for (Observer* ob : observers_) ob->ComponentAdded(c);
    c.OnCreate();
    if (!o.activeInHierarchy_ || c.removing_) return;
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    NoteUpdateState(c);
    if (c.waitsToStart_) waitingWoke_ = true;
    c.OnEnable();
  }
}

void Scene::DeactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  NoteUpdateState(c);
  c.OnDisable();
}

// ---- Removal --------------------------------------------------------------------------

void Scene::MarkForRemoval(GameObject& o) {
  if (o.removing_) return;
  o.removing_ = true;
  pendingRemoval_.push_back(o.handle_);
  // Mark the whole subtree so messages and reports skip it at once.
  std::vector<GameObject*> stack;
  stack.swap(scratchTree_);
  stack.clear();
  for (ObjectHandle h : o.children_)
    if (GameObject* c = Get(h)) stack.push_back(c);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->removing_ = true;
    for (ObjectHandle h : g->children_)
      if (GameObject* c = Get(h)) stack.push_back(c);
  }
  stack.swap(scratchTree_);
}

void Scene::DestroyComponentNow(Component& c) {
  KillRoutinesOf(c);
  if (c.created_) {
    c.OnDestroy();
    for (Observer* ob : observers_) ob->ComponentRemoved(c);
  }
  uint32_t index = c.handle_.index;
  componentSlots_[index] = nullptr;
  if (++componentGen_[index] == 0) componentGen_[index] = 1;
  freeComponents_.push_back(index);
  if (c.updateIndex_ >= 0) {
    updateOrder_[size_t(c.updateIndex_)] = nullptr;  // the list closes up once, at the end of the frame
    SetUpdateBit(size_t(c.updateIndex_), false);
    c.updateIndex_ = -1;
    updateOrderDirty_ = true;
  }
  delete &c;
}

void Scene::RemoveNow(GameObject& root) {
  // OnDisable through the whole subtree first, then OnDestroy, then the slots go.
  std::vector<GameObject*> tree;
  if (removeDepth_++ == 0) tree.swap(scratchTree_);
  tree.clear();
  tree.push_back(&root);
  for (size_t i = 0; i < tree.size(); i++)
    for (ObjectHandle h : tree[i]->children_)
      if (GameObject* c = Get(h)) tree.push_back(c);
  for (GameObject* o : tree) {
    o->removing_ = true;
    if (!o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = false;
    for (Observer* ob : observers_) ob->ObjectActiveChanged(*o, false);
    for (Component* c : o->components_) KillRoutinesOf(*c);
    for (Component* c : o->components_) DeactivateComponent(*c);
  }
  for (GameObject* o : tree) {
    while (!o->components_.empty()) {
      Component* c = o->components_.front();
      o->components_.erase(o->components_.begin());
      DestroyComponentNow(*c);
    }
  }
  if (GameObject* p = root.parent()) {
    if (removalBatch_) {
      // Many children of one parent leaving in one frame: its list closes up once, after.
      if (!p->childrenStale_) {
        p->childrenStale_ = true;
        staleParents_.push_back(p->handle_);
      }
    } else {
      std::erase(p->children_, root.handle_);
    }
  }
  for (GameObject* o : tree) {
    uint32_t index = o->handle_.index;
    if (++objectGen_[index] == 0) objectGen_[index] = 1;
    freeObjects_.push_back(index);
    liveObjects_--;
    SetAsideChildList(*o);
    o->Recycle();
    spareObjects_.push_back(std::move(objects_[index]));
  }
  tree.clear();
  if (--removeDepth_ == 0) tree.swap(scratchTree_);
}

void Scene::Clear() {
  for (ObjectHandle h : order_)
    if (GameObject* o = Get(h); o && o->parent_.Empty()) RemoveNow(*o);
  order_.clear();
  pendingRemoval_.clear();
  pendingComponentRemoval_.clear();
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  scheduled_.clear();
  pendingStart_.clear();
  waitingToStart_ = 0;
  waitingWoke_ = false;
  CompactUpdateOrder();
}

// ---- Messages -------------------------------------------------------------------------

bool Scene::Send(GameObject* target, MessageId message, MessageArg arg, Receiver receiver) {
  bool reached = false;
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
    LF_ERROR("message \"%.*s\" sent to \"%.*s\" has no receiver", int(message.name.size()), message.name.data(),
             int(objectName.size()), objectName.data());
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
