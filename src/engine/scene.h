#pragma once
// The scene: every live object and component, their lifecycle, named messages,
// routines, delayed calls, templates and the list of scenes.
//
// What may happen during iteration: objects and components may be created, enabled,
// disabled and marked for removal from any handler, report or routine. Removal is
// deferred to EndOfFrame(); loops over objects visit only what existed when they began.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/message.h"
#include "engine/routine.h"

namespace lf {

/// A named recipe that builds a complete object tree. The root is made by the engine with
/// the template's name; `build` fills it in (components, children, placement, own flag).
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
};

/// The templates known to the game, by name.
class Templates {
 public:
  /// Adds or replaces a template.
  static const Template& Register(std::string name, std::function<void(GameObject&)> build);
  /// The template of that name, or null.
  static const Template* Find(std::string_view name);
  static void Clear();
};

/// One entry of the scene list: index 0 is the main menu.
struct SceneDef {
  std::string name;
  std::function<void(Scene&)> build;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene that handles resolve against (the most recently constructed one).
  static Scene* current() { return current_; }

  // ---- Objects --------------------------------------------------------------------
  /// A new empty object, enabled, at the top level or under `parent`. Outside a build it
  /// is awake at once (components added later run OnCreate/OnEnable as they are added).
  GameObject& CreateObject(std::string_view name, GameObject* parent = nullptr);
  /// A fresh copy of a template, at the top level or under `parent`; its components run
  /// OnCreate/OnEnable before this returns if it is active in the scene.
  GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
  GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);
  /// Runs `fill` with awakening held back, then wakes everything it made in order of
  /// creation (so components can refer to each other before any OnCreate runs).
  void Build(const std::function<void()>& fill);
  /// Makes the memory of the given numbers of copies of templates ready for later, all at
  /// once (as if every one were in play together): builds them under an inactive holder
  /// (so no handler runs and no system sees them; each component's OnWarmUp sizes its
  /// buffers) and takes them apart at once; their objects, components and buffers go to
  /// the recycling. Changes nothing in play. Copies warmed up before (by an earlier load)
  /// are not made again. Asked for while a scene loads, every request of the load is
  /// made together when its build is over, so they add up.
  void WarmUp(const std::vector<std::pair<const Template*, int>>& copies);
  void WarmUp(const Template* t, int copies);

  /// Makes room for `n` children in `parent`'s list (from a spare list where one is roomy
  /// enough): an object that gathers a crowd in play (a swarm) asks for it in OnWarmUp.
  void ReserveChildren(GameObject& parent, size_t n);

  GameObject* Get(ObjectHandle h) const;
  Component* Get(ComponentHandle h) const;
  /// The first object of that name that is active in the scene, or null.
  GameObject* Find(std::string_view name) const;
  /// Same, also among inactive objects.
  GameObject* FindIncludingInactive(std::string_view name) const;
  /// Top-level objects, in order of creation.
  std::vector<GameObject*> Roots() const;
  /// Number of objects in the scene (those marked for removal included).
  size_t objectCount() const { return liveObjects_; }

  // ---- Messages -------------------------------------------------------------------
  /// Calls `message` on every component of `target` whose type has that handler, in
  /// component order. Reaches only objects active in the scene and not marked for
  /// removal. With Receiver::Required and nobody answering, an error is logged (and
  /// traced as missing_receiver). Returns whether any handler ran.
  bool Send(GameObject* target, MessageId message, MessageArg arg = {}, Receiver receiver = Receiver::NotRequired);

  // ---- Frame phases (called by the engine's frame loop, in this order) --------------
  void RunStartPhase();
  void RunUpdatePhase();
  void RunScheduledCalls();
  void RunRoutinePhase();
  /// Removes what was marked, then loads a requested scene.
  void EndOfFrame();

  // ---- Scenes ---------------------------------------------------------------------
  static void SetSceneList(std::vector<SceneDef> list);
  static const std::vector<SceneDef>& sceneList();
  /// Loads a scene at the end of this frame. Returns false if there is none of that name.
  bool LoadScene(std::string_view name);
  bool LoadScene(int index);
  /// Loads now (start-up and tests): clears what does not survive and builds the scene.
  bool LoadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  /// Scene loads so far (the first one included).
  uint64_t loadCount() const { return loads_; }
  int activeSceneIndex() const;
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  /// Everything leaves the scene now (OnDisable, OnDestroy), survivors included.
  void Clear();

  /// Called for each component when it first becomes active (OnCreate) and when it
  /// leaves the scene: lets engine systems keep their own lists (physics, drawing).
  struct Observer {
    virtual ~Observer() = default;
    virtual void ComponentAdded(Component&) {}
    virtual void ComponentRemoved(Component&) {}
    virtual void ObjectActiveChanged(GameObject&, bool) {}
  };
  void AddObserver(Observer* o) { observers_.push_back(o); }
  void RemoveObserver(Observer* o);

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineRecord {
    ComponentHandle owner;
    uint64_t name;
    Routine::Handle handle;
    bool dead = false;
    bool running = false;
    int32_t nextOfOwner = -1;  // the owner's next record, further on in the list; -1 for none
  };
  struct ScheduledCall {
    ComponentHandle target;
    uint64_t method;
    float dueTime;
  };

  GameObject& NewObject(std::string_view name, GameObject* parent);
  /// Appends to a parent's children, growing into a spare list where one is roomier.
  void AddChild(GameObject& parent, ObjectHandle child);
  /// Keeps a long children list of an object that leaves for the next long one.
  void SetAsideChildList(GameObject& o);
  /// Moves `list` into the room of spare list `spare`; its own room becomes a spare.
  void TakeSpareChildList(std::vector<ObjectHandle>& list, size_t spare);
  void RegisterComponent(GameObject& o, Component& c);
  void RefreshActive(GameObject& o);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void BeginBuild() { buildDepth_++; }
  void EndBuild();
  void MarkForRemoval(GameObject& o);
  void RemoveNow(GameObject& o);
  void DestroyComponentNow(Component& c);
  void KillRoutinesOf(const Component& c);
  bool StartRoutine(Component& c, uint64_t name, Routine r);
  void StopRoutine(const Component& c, uint64_t name);
  bool IsRoutineRunning(const Component& c, uint64_t name) const;
  void Resume(RoutineRecord& r);
  void CompactRoutines();
  void CompactUpdateOrder();
  /// Keeps the component's update flag in step with its started and live state.
  void NoteUpdateState(const Component& c);
  void SetUpdateBit(size_t place, bool on);
  void DropGoneFromStartList();
  void DoLoad(const SceneDef& def);
  void QueueWarmUp(const Template* t, int copies);
  void RunWarmUp();

  static Scene* current_;

  // Object slots: generation per slot; a freed slot's generation is bumped.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<uint32_t> objectGen_;
  std::vector<uint32_t> freeObjects_;
  std::vector<ObjectHandle> order_;                        // every live object in order of creation
  std::vector<std::unique_ptr<GameObject>> spareObjects_;  // removed objects kept for reuse
  std::vector<GameObject*> scratchTree_, scratchStack_;
  static constexpr size_t kShortChildList = 16;
  std::vector<std::vector<ObjectHandle>> spareChildLists_;
  int removeDepth_ = 0;
  size_t liveObjects_ = 0;

  std::vector<Component*> componentSlots_;
  std::vector<uint32_t> componentGen_;
  std::vector<uint32_t> freeComponents_;
  std::vector<Component*> updateOrder_;  // components in order of creation
  std::vector<uint64_t> updateRuns_;     // a bit per place in updateOrder_: started and live (gets OnUpdate)
  bool updateOrderDirty_ = false;
  std::vector<ComponentHandle> pendingStart_;
  // The start list begins with components that were not live at the last start phase
  // (pendingStart_[0, waitingToStart_)). Until one of them is made live, the phase looks
  // only at the rest.
  size_t waitingToStart_ = 0;
  bool waitingWoke_ = false;

  std::vector<RoutineRecord> routines_;
  bool routinesDirty_ = false;
  std::vector<ScheduledCall> scheduled_;

  int buildDepth_ = 0;
  std::vector<ObjectHandle> built_;
  static constexpr int kWakeDepths = 8;  // builds started while waking a build
  std::vector<ObjectHandle> wakeBatches_[kWakeDepths];
  int wakeDepth_ = 0;

  std::vector<std::pair<const Template*, int>> warmedUp_;       // copies' worth made ready so far
  std::vector<std::pair<const Template*, int>> pendingWarmUp_;  // asked for during this load
  bool loading_ = false;                                        // inside a scene's build
  bool warming_ = false;                                        // inside RunWarmUp
  std::vector<ObjectHandle> pendingRemoval_;
  bool removalBatch_ = false;               // inside EndOfFrame's removals
  std::vector<ObjectHandle> staleParents_;  // parents whose children lists still name removed ones
  std::vector<ComponentHandle> pendingComponentRemoval_;

  std::vector<ObjectHandle> leaving_;  // a scene load's scratch list
  std::string activeScene_;
  int pendingLoad_ = -1;
  uint64_t loads_ = 0;
  bool quitRequested_ = false;
  std::vector<Observer*> observers_;
};

// ---- Inline templates ------------------------------------------------------------

template <class T, class... Args>
T& GameObject::Add(Args&&... args) {
  return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetInChildren() const {
  if (T* t = Get<T>()) return t;
  for (ObjectHandle h : children_)
    if (GameObject* c = h.Get())
      if (T* t = c->GetInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetInParent() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (T* t = o->Get<T>()) return t;
  return nullptr;
}

template <class T>
Ref<T>::Ref(T* c) : handle_(c ? c->handle() : ComponentHandle{}) {}

/// Sends a message through the object's scene.
inline bool Send(GameObject* target, MessageId message, MessageArg arg = {},
                 Receiver receiver = Receiver::NotRequired) {
  return target ? target->scene().Send(target, message, arg, receiver) : false;
}

}  // namespace lf
