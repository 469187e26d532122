#pragma once
// Generational handles: a handle to a removed object or component simply stops resolving.
#include <cstdint>

namespace lf {

class GameObject;
class Component;

/// Refers to a scene object; Get() returns null once the object has left the scene.
struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never a live generation: a default handle is empty
  constexpr bool operator==(const ObjectHandle&) const = default;
  constexpr bool Empty() const { return generation == 0; }
  GameObject* Get() const;
  bool Valid() const { return Get() != nullptr; }
};

/// Refers to a component; Get() returns null once it (or its object) was removed.
struct ComponentHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const ComponentHandle&) const = default;
  constexpr bool Empty() const { return generation == 0; }
  Component* Get() const;
  bool Valid() const { return Get() != nullptr; }
};

/// A typed reference to a component kept past a frame (a field that names another component).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c);  // defined in scene.h
  T* Get() const { return static_cast<T*>(handle_.Get()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ComponentHandle handle() const { return handle_; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }

 private:
  ComponentHandle handle_;
};

}  // namespace lf
