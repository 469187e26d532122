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

}  // namespace lf
