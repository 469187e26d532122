#pragma once
// Animators. An AnimatorController is a state graph built in code once per kind of actor
// (states, each playing a clip; transitions guarded by parameters); every Animator
// component runs its own copy of the parameters and its own place in the graph. The
// engine's AnimationSystem advances every animator once per logic frame by game time,
// after the routines and before the particles.
//
// A clip steps a sprite sheet's frames on a SpriteRenderer (on the animator's object or
// a named child), can blend colour, scale and position keys, and calls methods by name
// at given times: each event sends its named message to the animator's object exactly
// once each time the clip passes that time, also when one frame steps over it and once
// per loop.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"

namespace lf {

struct Sprite;

/// From `time` seconds into the clip, show this frame of this sprite (until the next key).
struct SpriteKey {
  float time = 0;
  const Sprite* sprite = nullptr;
  int frame = 0;
};
struct ColorKey {
  float time = 0;
  Color color;
};
struct Vec2Key {
  float time = 0;
  Vec2 value;
};
/// At `time` seconds into the clip, send the message `method` (no argument) to the
/// animator's object; somebody must answer it.
struct AnimationEvent {
  float time = 0;
  std::string method;
};

struct AnimationClip {
  std::string name;
  /// Name of the child (anywhere below the animator's object) whose sprite renderer and
  /// placement the clip drives; empty: the animator's own object.
  std::string target;
  bool loop = true;
  /// Seconds; 0 means the last key or event time.
  float length = 0;
  std::vector<SpriteKey> spriteKeys;   // stepped, in time order
  std::vector<ColorKey> colorKeys;     // blended, in time order (the sprite renderer's colour)
  std::vector<Vec2Key> scaleKeys;      // blended local scale
  std::vector<Vec2Key> positionKeys;   // blended local position (x, y)
  std::vector<AnimationEvent> events;  // kept in time order by AddEvent

  /// The frames of `sheet` (all of them, or the listed ones) at `fps` frames per second
  /// (0: the sheet's own rate); the clip lasts one frame time per frame.
  static AnimationClip FromSheet(std::string name, const Sprite* sheet, float fps = 0, bool loop = true);
  static AnimationClip FromFrames(std::string name, const Sprite* sheet, const std::vector<int>& frames, float fps,
                                  bool loop = true);
  /// Adds an event at `time` seconds, keeping the events in time order.
  AnimationClip& AddEvent(float time, std::string method);
  /// The clip's length in seconds.
  float Length() const;
};

enum class AnimatorParameterType : uint8_t { Bool, Float, Trigger };

struct AnimatorCondition {
  enum class Kind : uint8_t { IsTrue, IsFalse, Greater, Less, Trigger };
  std::string parameter;
  uint64_t hash = 0;
  Kind kind = Kind::IsTrue;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1;                // normalized time of the state (1: end of the first pass)
  bool canTransitionToSelf = false;  // any-state transitions only

  AnimatorTransition& WhenBool(std::string_view parameter, bool value);
  AnimatorTransition& WhenGreater(std::string_view parameter, float value);
  AnimatorTransition& WhenLess(std::string_view parameter, float value);
  /// Taken when the trigger is set; taking the transition consumes the trigger.
  AnimatorTransition& WhenTrigger(std::string_view parameter);
  /// Also requires the state to have played to `normalized` (1: one full pass of its clip).
  AnimatorTransition& AfterExitTime(float normalized = 1);
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;
};

/// The shared definition of an animator graph. Build it once (content code), keep it for
/// the program's life, and point animators at it. The first state added is the default.
class AnimatorController {
 public:
  /// Adds a state and returns its index.
  int AddState(std::string name, AnimationClip clip, float speed = 1);
  void SetDefaultState(std::string_view name);
  /// Adds a transition between named states; `from` "" means from any state (the index
  /// form takes AnimatorTransition::kAnyState). A missing name is logged and the
  /// transition is never taken. The reference stays valid until the next AddTransition.
  AnimatorTransition& AddTransition(std::string_view from, std::string_view to);
  AnimatorTransition& AddTransition(int from, int to);
  void AddBool(std::string_view name, bool value = false);
  void AddFloat(std::string_view name, float value = 0);
  void AddTrigger(std::string_view name);

  /// Index of the state of that name, or -1.
  int FindState(std::string_view name) const;
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  int defaultState() const { return default_; }

  struct Parameter {
    std::string name;
    uint64_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float number = 0;
    bool flag = false;
  };
  const std::vector<Parameter>& parameters() const { return parameters_; }

 private:
  void AddParameter(std::string_view name, AnimatorParameterType type, float number, bool flag);
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<Parameter> parameters_;
  int default_ = 0;
};

class Animator : public Component {
  LF_COMPONENT(Animator)

 public:
  /// The graph to run; set it before the object wakes up (or call SetController).
  const AnimatorController* controller = nullptr;
  /// Multiplies the speed of every state.
  float speed = 1;
  /// Advance by unscaled frame time, so the animator also plays while the game is paused.
  bool useUnscaledTime = false;

  /// Switches to another graph: parameters from its defaults, its default state.
  void SetController(const AnimatorController* c);

  // Parameters. Setting one the controller does not declare adds it.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  /// Sets a trigger; it stays set until a transition consumes it (or ResetTrigger).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  /// Jumps to the named state now, from its start. False if there is no such state.
  bool Play(std::string_view state);
  /// Passes of the current state's clip so far: 0.5 half-way through the first, 2.25 a
  /// quarter into the third (a clip that does not loop keeps counting past 1).
  float normalizedTime() const;
  /// Seconds into the current pass of the clip.
  float stateTime() const { return time_; }
  const char* currentStateName() const;
  int currentState() const { return state_; }

  /// One step of dt seconds: takes at most one transition, then plays the current clip
  /// forward, fires the events it passes and shows the pose. Called by AnimationSystem.
  void Advance(float dt);

  void OnWarmUp() override { ResetParameters(); }
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  struct Param {
    uint64_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float number = 0;
    bool flag = false;
  };
  Param* FindParam(uint64_t hash);
  const Param* FindParam(uint64_t hash) const;
  Param& Touch(std::string_view name, AnimatorParameterType type);
  void ResetParameters();
  bool Holds(const AnimatorTransition& t) const;
  void Take(const AnimatorTransition& t);
  void Enter(int state);
  void EvaluateTransitions();
  bool FireEvents(const AnimationClip& clip, float lo, float hi, bool inclusiveLo);
  void ApplyPose();
  GameObject* Target();

  RecycledVector<Param> params_;
  int state_ = -1;
  float time_ = 0;        // seconds into the current pass
  int loops_ = 0;         // passes completed in this state
  bool fresh_ = false;    // the instant 0 of this pass has not been played yet
  uint32_t entries_ = 0;  // counts state entries, so an event that switches state stops the old clip
  ObjectHandle target_;   // the clip's target object, resolved on entry
};

/// The engine's list of animators (Engine::current()->animation()).
class AnimationSystem {
 public:
  AnimationSystem() { animators_.reserve(1024); }  // registering in play allocates nothing
  /// Advances every animator that is enabled on an active object by dt seconds of game
  /// time (unscaled time for those that ask) and fires their events.
  void Advance(float dt);

  void Register(Animator* a);
  void Unregister(Animator* a);
  size_t count() const { return animators_.size() - holes_; }

 private:
  std::vector<Animator*> animators_;
  size_t holes_ = 0;
  bool advancing_ = false;
};

}  // namespace lf
