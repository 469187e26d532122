/*
 * Hands out reusable copies of templates by name, keeping one list of handles per template. Take
 * finds the template, tries the oldest inactive copy, and makes a new one only when none is free
 * and the limit allows. Index i must mean the same template in objectPrefabs, pooledObjects,
 * prefill and maxCopies.
 */
#include "core/object_pool.h"

#include <algorithm>

namespace lf {

namespace pool_detail {

int FindTemplate(std::span<const Template* const> templates, std::string_view name) {
  for (size_t i = 0; i < templates.size(); i++)
    if (templates[i] && templates[i]->name == name) return int(i);
  return -1;
}

GameObject* FirstFree(PoolList& list) {
  size_t i = 0;
  while (i < list.size()) {
    GameObject* o = list[i].Get();
    if (!o || o->markedForRemoval()) {
      // Someone removed this copy for good (a spawner's turret, a layer item): forget it,
      // keeping the order of the others.
      list.erase(list.begin() + std::ptrdiff_t(i));
      // `i` stays put, since the erase has moved the next entry into its place.
      continue;
    }
    if (!o->activeInHierarchy()) return o;
    i++;
  }
  return nullptr;
}

GameObject* MakeCopy(const Template& t, PoolList& list, size_t maxCopies) {
  // When Take gets here, FirstFree has just dropped the removed copies, so they do not count
  // towards the limit.
  if (list.size() >= maxCopies) return nullptr;
  Scene* scene = Scene::current();
  if (!scene) return nullptr;
  GameObject* copy = scene->Instantiate(t);
  if (!copy) return nullptr;
  copy->SetName(t.name);  // a pooled object's name is its pool key
  list.push_back(copy->handle());
  return copy;
}

size_t MaxCopies(std::span<const size_t> limits, size_t i, size_t fallback) {
  // With limits {0, 8} and a fallback of 4096, i = 0 gives 4096, i = 1 gives 8 and i = 2 gives
  // 4096.
  return i < limits.size() && limits[i] > 0 ? limits[i] : fallback;
}

}  // namespace pool_detail

ObjectPool* ObjectPool::current = nullptr;

void ObjectPool::OnCreate() {
  current = this;
  pooledObjects.clear();
  pooledObjects.resize(objectPrefabs.size());
  for (size_t i = 0; i < objectPrefabs.size(); i++) {
    const int copies = i < prefill.size() ? prefill[i] : 0;
    // A prefill of 40 reserves 40 handles; a zero, negative or missing one reserves kListRoom.
    pooledObjects[i].reserve(std::max(size_t(std::max(copies, 0)), kListRoom));
    gameObject().scene().WarmUp(objectPrefabs[i], copies);
  }
}

void ObjectPool::OnDestroy() {
  // A newer pool may already have taken `current`, and must keep it.
  if (current == this) current = nullptr;
}

GameObject* ObjectPool::Take(std::string_view objectType, bool activate) {
  int i = pool_detail::FindTemplate(objectPrefabs, objectType);
  if (i < 0) return nullptr;
  // Templates added after OnCreate get their lists here.
  if (pooledObjects.size() < objectPrefabs.size()) pooledObjects.resize(objectPrefabs.size());
  auto& list = pooledObjects[size_t(i)];
  if (GameObject* free = pool_detail::FirstFree(list)) {
    // `activate` concerns a reused copy alone; a new one is returned as MakeCopy left it.
    if (activate) free->SetActive(true);
    return free;
  }
  return pool_detail::MakeCopy(*objectPrefabs[size_t(i)], list,
                               pool_detail::MaxCopies(maxCopies, size_t(i), defaultMaxCopies));
}

GameObject* ObjectPool::Instantiate(std::string_view objectType) { return Take(objectType, true); }

GameObject* ObjectPool::InstantiateWithoutActivating(std::string_view objectType) { return Take(objectType, false); }

size_t ObjectPool::CopyCount(std::string_view objectType) const {
  int i = pool_detail::FindTemplate(objectPrefabs, objectType);
  if (i < 0 || size_t(i) >= pooledObjects.size()) return 0;
  size_t n = 0;
  for (ObjectHandle h : pooledObjects[size_t(i)])
    if (h.Valid()) n++;
  return n;
}

size_t ObjectPool::CopyLimit(std::string_view objectType) const {
  int i = pool_detail::FindTemplate(objectPrefabs, objectType);
  return i < 0 ? 0 : pool_detail::MaxCopies(maxCopies, size_t(i), defaultMaxCopies);
}

}  // namespace lf
