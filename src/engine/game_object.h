#pragma once
// A scene object: name, tag, own enabled flag, parent and ordered children, a transform
// and its components. Objects are made and removed only through the Scene.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Scene;

/// A tag, compared by hash ("Player", "Enemy", "Wall", ...).
struct Tag {
  uint64_t hash = 0;
  constexpr Tag() = default;
  constexpr Tag(std::string_view s) : hash(s.empty() ? 0 : MessageId::Hash(s)) {}
  constexpr Tag(const char* s) : Tag(std::string_view(s)) {}
  constexpr bool operator==(const Tag&) const = default;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;  // identity type: one object, one place in the scene
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Scene& scene() const { return *scene_; }
  ObjectHandle handle() const { return handle_; }

  const std::string& name() const { return name_; }
  void SetName(std::string_view n) { name_.assign(n); }
  Tag tag() const { return tag_; }
  const std::string& tagName() const { return tagName_; }
  void SetTag(std::string_view t) {
    tag_ = Tag(t);
    tagName_.assign(t);
  }
  bool CompareTag(Tag t) const { return tag_ == t; }
  /// Physics layer index (0..31), see physics/physics_layers.h.
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  /// The object's own enabled flag.
  bool activeSelf() const { return activeSelf_; }
  /// It and every ancestor are enabled.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Sets the own flag; runs OnEnable/OnDisable through the subtree where the state changes.
  void SetActive(bool on);
  /// Marked by Destroy; leaves at the end of the frame.
  bool markedForRemoval() const { return removing_; }
  /// Marks this object (and its subtree) for removal at the end of the frame.
  void Destroy();
  /// Keeps this (root) object when another scene is loaded.
  void DontDestroyOnLoad() { survivesLoad_ = true; }
  bool survivesLoad() const { return survivesLoad_; }

  // Hierarchy.
  GameObject* parent() const;
  /// The parent's handle (empty at the top level), without resolving it.
  ObjectHandle parentHandle() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  /// The i-th child, or null if there is none or it is gone.
  GameObject* child(size_t i) const;
  const std::vector<ObjectHandle>& children() const { return children_; }
  /// The first direct child of that name, or null.
  GameObject* FindChild(std::string_view name) const;
  /// The first object of that name in the subtree below (depth first), or null.
  GameObject* FindInChildren(std::string_view name) const;
  /// Moves under `newParent` (null: the top level). With keepWorld the world placement
  /// stays; otherwise the local placement does.
  void SetParent(GameObject* newParent, bool keepWorld = true);

  // Transform: local placement relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  float localRotation() const { return localRotation_; }  // degrees, counter-clockwise
  Vec2 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Moved();
  }
  void SetLocalPosition(Vec2 p) {
    localPosition_ = Vec3(p, localPosition_.z);
    Moved();
  }
  void SetLocalRotation(float deg) {
    localRotation_ = deg;
    Moved();
  }
  void SetLocalScale(Vec2 s) {
    localScale_ = s;
    Moved();
  }
  // World placement, derived through the hierarchy. Cached: O(1) while nothing above moved.
  Vec3 position() const {
    if (worldDirty_) UpdateWorld();
    return worldPosition_;
  }
  Vec2 position2() const { return position().xy(); }
  float rotation() const {
    if (worldDirty_) UpdateWorld();
    return worldRotation_;
  }
  Vec2 lossyScale() const {
    if (worldDirty_) UpdateWorld();
    return worldScale_;
  }
  /// Counts every change of this object's world placement (its own or an ancestor's):
  /// drawing compares it to skip what has not moved.
  uint32_t placementVersion() const {
    if (worldDirty_) UpdateWorld();
    return placementVersion_;
  }
  void SetPosition(Vec3 p);
  void SetPosition(Vec2 p) { SetPosition(Vec3(p, position().z)); }
  void SetRotation(float deg);
  /// Turns by `deg` about the depth axis.
  void Rotate(float deg) {
    localRotation_ += deg;
    Moved();
  }
  /// Unit axes of the object's world rotation: up is local +y, right local +x.
  Vec2 up() const;
  Vec2 right() const;
  /// Local downward axis: where the player, projectiles and enemies face.
  Vec2 down() const { return -up(); }
  /// Converts a point from this object's local space to world space, and back.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  // Components.
  /// Whether Get<T> may match by type record: T is final and names its own record.
  template <class T>
  static constexpr bool MatchedByType() {
    return std::is_final_v<T> && std::is_same_v<decltype(&T::Type), const ComponentType& (T::*)() const>;
  }
  template <class T, class... Args>
  T& Add(Args&&... args);
  /// The first component of type T (or derived from it), or null.
  template <class T>
  T* Get() const {
    for (Component* c : components_) {
      if (c->removing_) continue;
      if constexpr (MatchedByType<T>()) {
        // Nothing derives from a final type that names its own type record: the record
        // finds the same component as a cast, for much less (the physics looks up bodies
        // and composites this way).
        if (&c->Type() == &T::StaticType()) return static_cast<T*>(c);
      } else if (auto t = dynamic_cast<T*>(c)) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  T* GetInChildren() const;  // this object first, then the subtree, depth first
  template <class T>
  T* GetInParent() const;  // this object first, then its ancestors
  const std::vector<Component*>& components() const { return components_; }
  /// Removes one component at the end of the frame (OnDisable, then OnDestroy).
  void Remove(Component& c);

 private:
  friend class Scene;
  friend class Component;
  /// Room for a name, components and a few children from the start: a reused object then
  /// takes any template's copy without growing its storage.
  explicit GameObject(Scene& s) : scene_(&s) {
    name_.reserve(kNameRoom);
    components_.reserve(kComponentRoom);
    children_.reserve(kChildRoom);
  }
  static constexpr size_t kNameRoom = 47;
  static constexpr size_t kComponentRoom = 8;
  static constexpr size_t kChildRoom = 4;
  /// Back to a blank object, keeping the storage of its strings and lists (reuse).
  void Recycle();
  Component& AddComponent(std::unique_ptr<Component> c);
  // The world cache: a dirty object has only dirty descendants, so a move stops
  // invalidating at the first object that is already dirty.
  void Moved() {
    if (!worldDirty_) InvalidateWorld();
  }
  void InvalidateWorld();
  void UpdateWorld() const;

  Scene* scene_;
  ObjectHandle handle_;
  std::string name_;
  std::string tagName_;
  Tag tag_;
  int layer_ = 0;
  ObjectHandle parent_;
  std::vector<ObjectHandle> children_;
  std::vector<Component*> components_;  // owned
  Vec3 localPosition_;
  float localRotation_ = 0;
  Vec2 localScale_{1, 1};
  mutable Vec3 worldPosition_;
  mutable float worldRotation_ = 0;
  mutable float worldCos_ = 1, worldSin_ = 0;  // of trigRotation_, the world rotation they were made for
  mutable float trigRotation_ = 0;
  mutable Vec2 worldScale_{1, 1};
  mutable uint32_t placementVersion_ = 0;
  mutable bool worldDirty_ = true;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool constructing_ = false;  // built inside a template or scene build, not yet awake
  bool batchMark_ = false;     // in the build batch being woken
  bool removing_ = false;
  bool survivesLoad_ = false;
  bool childrenStale_ = false;  // children_ names objects removed this frame (closed up at its end)
};

// Asked for every collider and body of every physics step: inline where the object is known.
inline bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy_; }

}  // namespace lf
