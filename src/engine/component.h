#pragma once
// The base of every behaviour. The engine calls a component's handlers:
//   OnCreate   when its object first becomes active in the scene (inside that call)
//   OnEnable   whenever it becomes enabled on an object active in the scene
//   OnStart    once, at the top of the first frame in which it is enabled and active
//   OnUpdate   once per frame while enabled and active, in order of creation
//   OnDisable  when it stops being enabled-and-active
//   OnDestroy  when it (or its object) leaves the scene, at the end of the frame
// plus the physics reports below. A disabled component gets no OnUpdate and no
// reports, but its routines go on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/message.h"
#include "engine/routine.h"

namespace lf {

class GameObject;
class Collider;
class Scene;
struct Collision;

/// One handler of a component type: calls the method with the message's argument.
/// Returns false when the argument cannot be passed to the method.
using MessageThunk = std::function<bool(Component*, const MessageArg&)>;

/// Static description of a component class: its name and its message handlers.
class ComponentType {
 public:
  const char* name = "";
  std::vector<std::pair<uint64_t, MessageThunk>> handlers;
  /// The class has an OnUpdate of its own: only such components join the update list.
  bool updates = true;

  const MessageThunk* Find(uint64_t hash) const {
    for (const auto& h : handlers)
      if (h.first == hash) return &h.second;
    return nullptr;
  }
  template <class T>
  static ComponentType Make(const char* name);
};

namespace detail {
void RememberMessageName(uint64_t hash, std::string_view name);

template <class P>
bool ConvertArg(const MessageArg& arg, P& out);
}  // namespace detail

/// Collects the handlers of component class T: `m.On("TakeDamage", &T::TakeDamage)`.
template <class T>
class MessageTable {
 public:
  explicit MessageTable(ComponentType& type) : type_(type) {}

  template <class R>
  void On(std::string_view name, R (T::*fn)()) {
    Add(name, [fn](Component* c, const MessageArg&) {
      (static_cast<T*>(c)->*fn)();
      return true;
    });
  }
  template <class R, class P>
  void On(std::string_view name, R (T::*fn)(P)) {
    using Arg = std::remove_cvref_t<P>;
    Add(name, [fn](Component* c, const MessageArg& arg) {
      Arg value{};
      if (!detail::ConvertArg(arg, value)) return false;
      (static_cast<T*>(c)->*fn)(value);
      return true;
    });
  }

 private:
  void Add(std::string_view name, MessageThunk thunk) {
    uint64_t h = MessageId::Hash(name);
    detail::RememberMessageName(h, name);
    type_.handlers.emplace_back(h, std::move(thunk));
  }
  ComponentType& type_;
};

template <class T>
ComponentType ComponentType::Make(const char* name) {
  ComponentType t;
  t.name = name;
  // &T::OnUpdate names Component's own (empty) handler unless T or a class between declares one.
  if constexpr (requires { &T::OnUpdate; }) t.updates = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
  if constexpr (requires(MessageTable<T> & m) { T::RegisterMessages(m); }) {
    MessageTable<T> table(t);
    T::RegisterMessages(table);
  }
  return t;
}

/// Declares a component class's type. Put it first in the class body:
///   class GunController : public lf::Component { LF_COMPONENT(GunController) ... };
/// and, for named messages, a `static void RegisterMessages(lf::MessageTable<GunController>&)`.
#define LF_COMPONENT(T)                                                       \
 public:                                                                      \
  static const ::lf::ComponentType& StaticType() {                            \
    static const ::lf::ComponentType type = ::lf::ComponentType::Make<T>(#T); \
    return type;                                                              \
  }                                                                           \
  const ::lf::ComponentType& Type() const override { return StaticType(); }   \
                                                                              \
 private:

/// A solid contact between two colliders, as reported to both sides.
struct Collision {
  GameObject* other = nullptr;  // the object carrying the other body (or collider)
  Collider* otherCollider = nullptr;
  float pointX = 0, pointY = 0;  // a contact point in world units
  float normalX = 0, normalY = 0;
};

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  // Identity type: a component belongs to exactly one object.
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const ComponentType& Type() const = 0;

  // Components come from the engine's recycling allocator: a layer built from the memory
  // of the one it replaces allocates nothing.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  /// Called only on copies built to make memory ready (Scene::WarmUp), which never wake:
  /// makes the buffers this component would make when it wakes, so that they go to the
  /// recycling with it. Runs nothing else.
  virtual void OnWarmUp() {}
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// A solid contact began (at least one side is a dynamic body).
  virtual void OnCollisionEnter(const Collision&) {}
  /// A collider entered, stayed in (once per step) or left one of this object's trigger
  /// areas, or this object's collider entered/stayed/left someone's trigger area.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  /// A particle of an emitter on this object hit `other`.
  virtual void OnParticleCollision(GameObject& /*other*/) {}

  GameObject& gameObject() const { return *object_; }
  ComponentHandle handle() const { return handle_; }
  bool enabled() const { return enabled_; }
  /// Turns the component on or off; runs OnEnable/OnDisable when that changes its state.
  void SetEnabled(bool on);
  /// Enabled and on an object active in the scene.
  inline bool isActiveAndEnabled() const;  // defined in game_object.h
  bool started() const { return started_; }
  /// Marked by GameObject::Remove; leaves at the end of the frame.
  bool markedForRemoval() const { return removing_; }

  /// Starts a named routine; its first step runs now. Several may share a name.
  /// Refused (returns false) when the object is not active in the scene.
  bool StartRoutine(MessageId name, Routine routine);
  /// Stops every routine of that name on this component.
  void StopRoutine(MessageId name);
  void StopAllRoutines();
  bool IsRoutineRunning(MessageId name) const;
  /// Calls this component's handler `method` (a registered message) after `delay`
  /// seconds of game time.
  void Invoke(MessageId method, float delay);
  void CancelInvoke(MessageId method);

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* object_ = nullptr;
  ComponentHandle handle_;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate ran
  bool live_ = false;        // OnEnable ran without OnDisable since
  bool started_ = false;     // OnStart ran
  bool removing_ = false;    // marked for removal at the end of the frame
  bool hadRoutine_ = false;  // has started a routine (or a delayed call) at some time
  bool waitsToStart_ = false;
  int32_t firstRoutine_ = -1;  // its first record in the scene's routine list, -1 for none  // kept in the scene's
                               // start list past a start phase, not live
  int32_t updateIndex_ = -1;   // place in the scene's update list, -1 when not in it
};

namespace detail {
template <class P>
bool ConvertArg(const MessageArg& arg, P& out) {
  if constexpr (std::is_same_v<P, int32_t> || std::is_same_v<P, int>) {
    if (auto v = std::get_if<int32_t>(&arg)) {
      out = *v;
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<P, float>) {
    // An integer reaches a handler declared with a float as that value.
    if (auto v = std::get_if<float>(&arg)) {
      out = *v;
      return true;
    }
    if (auto v = std::get_if<int32_t>(&arg)) {
      out = float(*v);
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<P, bool>) {
    if (auto v = std::get_if<bool>(&arg)) {
      out = *v;
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<P, ObjectHandle>) {
    if (auto v = std::get_if<ObjectHandle>(&arg)) {
      out = *v;
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<P, ComponentHandle>) {
    if (auto v = std::get_if<ComponentHandle>(&arg)) {
      out = *v;
      return true;
    }
    return false;
  } else if constexpr (std::is_same_v<P, GameObject*>) {
    if (auto v = std::get_if<ObjectHandle>(&arg)) {
      out = v->Get();
      return out != nullptr;
    }
    return false;
  } else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Component, std::remove_pointer_t<P>>) {
    if (auto v = std::get_if<ComponentHandle>(&arg)) {
      out = dynamic_cast<P>(v->Get());
      return out != nullptr;
    }
    return false;
  } else {
    static_assert(sizeof(P) == 0, "unsupported message argument type");
    return false;
  }
}
}  // namespace detail

}  // namespace lf
