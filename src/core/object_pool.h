#pragma once
// The game scene's stores of reusable objects. Everything short-lived (projectiles, hit
// effects, splats, spawned enemies, warning tiles, sounds) is asked for by template name
// and given back by disabling it. Copies are made lazily, the first time no free copy is
// left, and never destroyed by the pool; a copy keeps whatever state its last user left.
// Each template has a most copies it may ever have: when all of them are busy the pool
// hands out nothing (as for a name it does not hold), so no layer file or runaway spawner
// can grow the scene without bound.
#include <span>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"
#include "engine/scene.h"

namespace lf {

/// The copies of one template, oldest first; from the recycling, so that a pool made
/// again at a restart takes the lists of the last one.
using PoolList = RecycledVector<ObjectHandle>;

namespace pool_detail {
/// Index of the first template named `name` (whole, case-sensitive), or -1.
int FindTemplate(std::span<const Template* const> templates, std::string_view name);
/// The oldest free copy of `list` (not active in the scene), or null. Entries whose
/// object has left the scene, or is marked for removal, are dropped on the way: a pool
/// never hands out an object that someone else removed.
GameObject* FirstFree(PoolList& list);
/// A new copy of `t` at the top level of the scene, bearing exactly the template's name,
/// appended to `list`; null when `list` already holds `maxCopies` copies.
GameObject* MakeCopy(const Template& t, PoolList& list, size_t maxCopies);
/// Entry i of `limits`, or `fallback` where the list is shorter or the entry is 0.
size_t MaxCopies(std::span<const size_t> limits, size_t i, size_t fallback);
}  // namespace pool_detail

/// Copies a pool makes of one template at most, unless its scene data says otherwise.
inline constexpr size_t kDefaultMaxCopies = 4096;
/// Room every list of copies has from the start.
inline constexpr size_t kListRoom = 16;

class ObjectPool : public Component {
  LF_COMPONENT(ObjectPool)

 public:
  /// The pool of the running scene (set when the pool object is created).
  static ObjectPool* current;

  RecycledVector<const Template*> objectPrefabs;  ///< the name of template i is the key of list i
  RecycledVector<PoolList> pooledObjects;         ///< every copy made of template i, oldest first
  /// Copies of template i whose memory is made ready when the pool is created (a long
  /// run's high-water mark), so that play never has to allocate for a new copy.
  RecycledVector<int> prefill;
  RecycledVector<size_t> maxCopies;  ///< the most copies of template i (0 or missing: defaultMaxCopies)
  size_t defaultMaxCopies = kDefaultMaxCopies;

  /// An enabled copy of the template `objectType`: the oldest free copy, switched on, or
  /// a new one. Null when no template bears that name or every allowed copy is busy.
  /// Nothing is reset: the caller
  /// places the object and sets what it needs.
  GameObject* Instantiate(std::string_view objectType);
  /// As Instantiate, but a reused copy is returned still disabled.
  GameObject* InstantiateWithoutActivating(std::string_view objectType);

  /// Copies made so far of the first template of that name (the report's "pools").
  size_t CopyCount(std::string_view objectType) const;
  /// The most copies the pool makes of that template (0 for a name it does not hold).
  size_t CopyLimit(std::string_view objectType) const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  GameObject* Take(std::string_view objectType, bool activate);
};

}  // namespace lf
