// Animators: clip events fire exactly once per pass whatever the frame time, transitions
// on bool, float and trigger parameters, clips stepping a sprite renderer, pausing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// Hears the clips' events and records the game time of each call.
class Listener : public Component {
  LF_COMPONENT(Listener)
 public:
  static void RegisterMessages(MessageTable<Listener>& m) {
    m.On("Hit", &Listener::Hit);
    m.On("Cock", &Listener::Cock);
    m.On("Shoot", &Listener::Shoot);
  }
  void Hit() {
    if (counting) hitCount++;
    else hits.push_back(Time::time());
  }
  // The shotgunner's hand-shake with its animations.
  void Cock() {
    cocks++;
    gameObject().Get<Animator>()->SetBool("shoot", true);
  }
  void Shoot() {
    shots++;
    Animator* a = gameObject().Get<Animator>();
    a->SetBool("cock", false);
    a->SetBool("shoot", false);
  }
  std::vector<float> hits;
  bool counting = false;  // count only, so that steady play allocates nothing
  int hitCount = 0;
  int cocks = 0, shots = 0;
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    engine = testing::MakeHeadlessEngine();
  }
  void TearDown() override { engine.reset(); }
  Scene& scene() { return engine->scene(); }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; i++) engine->Frame(dt);
  }
  /// An object with a listener and an animator running `c`.
  Animator& Make(const AnimatorController& c, Listener** listener = nullptr) {
    Animator* a = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("Actor");
      Listener& l = o.Add<Listener>();
      if (listener) *listener = &l;
      a = &o.Add<Animator>();
      a->controller = &c;
    });
    return *a;
  }

  std::unique_ptr<Engine> engine;
};

AnimationClip EventClip(float length, bool loop, float eventTime) {
  AnimationClip clip;
  clip.name = "Clip";
  clip.length = length;
  clip.loop = loop;
  clip.AddEvent(eventTime, "Hit");
  return clip;
}

struct EventCase {
  const char* name;
  bool loop;
  float length, eventTime, dt;
  int frames;
  int fires;
  float firstAt;  // game time of the first call
};

TEST_F(AnimatorTest, EventsFireOncePerPassWhateverTheFrameTime) {
  const EventCase cases[] = {
      // One pass of a one-second clip with its event at 0.5 s.
      {"frames land on the event", false, 1.0f, 0.5f, 0.125f, 20, 1, 0.5f},
      {"a frame ends just before it", false, 1.0f, 0.5f, 0.2f, 20, 1, 0.6f},
      {"one frame jumps over it", false, 1.0f, 0.5f, 0.3f, 20, 1, 0.6f},
      {"one frame jumps past the end", false, 1.0f, 0.5f, 2.0f, 5, 1, 2.0f},
      {"sixty frames a second", false, 1.0f, 0.5f, 1.0f / 60.0f, 200, 1, 0.5f},
      {"an event at the start", false, 1.0f, 0.0f, 0.125f, 20, 1, 0.125f},
      {"an event at the very end", false, 1.0f, 1.0f, 0.125f, 20, 1, 1.0f},
      // Looping: once per loop.
      {"loop: frames land on it", true, 0.5f, 0.25f, 0.125f, 16, 4, 0.25f},
      {"loop: sixty frames a second", true, 0.5f, 0.25f, 1.0f / 60.0f, 120, 4, 0.25f},
      {"loop: one frame covers three passes", true, 0.5f, 0.25f, 1.3f, 1, 3, 1.3f},
      {"loop: an event at time 0 starts every pass", true, 0.5f, 0.0f, 0.125f, 8, 3, 0.125f},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    Time::Reset();
    AnimatorController controller;
    controller.AddState("Only", EventClip(c.length, c.loop, c.eventTime));
    Listener* l = nullptr;
    Animator& a = Make(controller, &l);
    Frames(c.frames, c.dt);
    ASSERT_EQ(int(l->hits.size()), c.fires);
    EXPECT_NEAR(l->hits[0], c.firstAt, 0.02f);  // within a 60th of a second
    a.gameObject().Destroy();
    Frames(1, c.dt);
  }
}

TEST_F(AnimatorTest, TransitionsFollowBoolFloatAndTriggerParameters) {
  AnimatorController c;
  c.AddFloat("Speed");
  c.AddBool("cock");
  c.AddTrigger("fire");
  c.AddState("Idle", EventClip(1, true, 0.9f));
  c.AddState("Walk", EventClip(1, true, 0.9f));
  c.AddState("Cock", EventClip(1, true, 0.9f));
  c.AddState("Fire", EventClip(0.25f, false, 0.2f));
  c.AddTransition("Idle", "Walk").WhenGreater("Speed", 0.1f);
  c.AddTransition("Walk", "Idle").WhenLess("Speed", 0.1f);
  c.AddTransition("", "Cock").WhenBool("cock", true);
  c.AddTransition("Cock", "Idle").WhenBool("cock", false);
  c.AddTransition("Cock", "Fire").WhenTrigger("fire");
  c.AddTransition("Fire", "Idle").AfterExitTime(1);
  Animator& a = Make(c);

  EXPECT_STREQ(a.currentStateName(), "Idle");
  a.SetFloat("Speed", 0.1f);  // not greater than 0.1
  Frames(1);
  EXPECT_STREQ(a.currentStateName(), "Idle");
  a.SetFloat("Speed", 2.0f);
  Frames(1);
  EXPECT_STREQ(a.currentStateName(), "Walk");
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.0f);
  a.SetFloat("Speed", 0);
  Frames(1);
  EXPECT_STREQ(a.currentStateName(), "Idle");

  // A trigger set where nothing uses it waits until a transition consumes it.
  a.SetTrigger("fire");
  Frames(3);
  EXPECT_STREQ(a.currentStateName(), "Idle");
  EXPECT_TRUE(a.GetBool("fire"));

  a.SetBool("cock", true);  // any state
  Frames(1);
  EXPECT_STREQ(a.currentStateName(), "Cock");
  Frames(1);  // the held trigger fires at once, and is used up
  EXPECT_STREQ(a.currentStateName(), "Fire");
  EXPECT_FALSE(a.GetBool("fire"));

  a.SetBool("cock", false);
  Frames(10);  // 0.17 s of a 0.25 s one-shot: still playing
  EXPECT_STREQ(a.currentStateName(), "Fire");
  EXPECT_NEAR(a.normalizedTime(), 11.0f / 60.0f / 0.25f, 1e-3f);
  Frames(10);  // its exit time has come
  EXPECT_STREQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateDoesNotRestartTheStateItLeadsTo) {
  AnimatorController c;
  c.AddState("Idle", EventClip(1, true, 0.5f));
  c.AddState("Vomit", EventClip(2, false, 0.5f));
  c.AddTransition("", "Vomit").WhenBool("Trigger", true);
  c.AddTransition("Vomit", "Idle").WhenBool("Trigger", false);
  Listener* l = nullptr;
  Animator& a = Make(c, &l);
  a.SetBool("Trigger", true);
  Frames(60);  // the condition holds all along; the clip plays through once
  EXPECT_STREQ(a.currentStateName(), "Vomit");
  EXPECT_EQ(l->hits.size(), 1u);
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 0.01f);
}

TEST_F(AnimatorTest, AnimationEventsDriveTheShotgunnersCycle) {
  // Walk -> Cock (calls Cock at its end) -> Shoot (calls Shoot) -> Walk.
  AnimatorController c;
  c.AddBool("cock");
  c.AddBool("shoot");
  c.AddState("Walk", EventClip(0.5f, true, 10.0f));
  AnimationClip cock;
  cock.length = 0.4f;
  cock.loop = false;
  cock.AddEvent(0.4f, "Cock");
  c.AddState("Cock", cock);
  AnimationClip shoot;
  shoot.length = 0.3f;
  shoot.loop = false;
  shoot.AddEvent(0.1f, "Shoot");
  c.AddState("Shoot", shoot);
  c.AddTransition("Walk", "Cock").WhenBool("cock", true).WhenBool("shoot", false);
  c.AddTransition("Cock", "Shoot").WhenBool("shoot", true);
  c.AddTransition("Shoot", "Walk").WhenBool("cock", false).WhenBool("shoot", false);
  Listener* l = nullptr;
  Animator& a = Make(c, &l);

  for (int cycle = 1; cycle <= 3; cycle++) {
    a.SetBool("cock", true);
    Frames(60);
    EXPECT_EQ(l->cocks, cycle);
    EXPECT_EQ(l->shots, cycle);
    EXPECT_STREQ(a.currentStateName(), "Walk");
  }
}

TEST_F(AnimatorTest, ClipStepsTheFramesOfANamedChildsSprite) {
  Sprite sheet;
  sheet.frames.resize(4, SpriteFrame{0, 0, 24, 24});
  AnimatorController c;
  c.AddState("Spin", AnimationClip::FromSheet("Spin", &sheet, 10, true));
  AnimationClip once = AnimationClip::FromFrames("Once", &sheet, {3, 1}, 4, false);
  once.target = "Body";
  once.colorKeys = {{0, Color(1, 0, 0, 1)}, {0.5f, Color(1, 1, 1, 1)}};
  once.scaleKeys = {{0, Vec2{1, 1}}, {0.5f, Vec2{2, 2}}};
  c.AddState("Once", once);

  SpriteRenderer* own = nullptr;
  SpriteRenderer* body = nullptr;
  Animator* a = nullptr;
  scene().Build([&] {
    GameObject& o = scene().CreateObject("Actor");
    own = &o.Add<SpriteRenderer>();
    GameObject& b = scene().CreateObject("Body", &o);
    body = &b.Add<SpriteRenderer>();
    a = &o.Add<Animator>();
    a->controller = &c;
  });
  EXPECT_EQ(own->sprite, &sheet);
  Frames(15);  // 0.25 s at 10 frames per second
  EXPECT_EQ(own->frame, 2);
  Frames(12);  // 0.45 s: the fourth frame, then around again
  EXPECT_EQ(own->frame, 0);

  ASSERT_TRUE(a->Play("Once"));
  EXPECT_EQ(body->frame, 3);
  Frames(18);  // 0.3 s: the second frame, part way through the blends
  const float f = a->stateTime() / 0.5f;
  EXPECT_NEAR(f, 0.6f, 1e-4f);
  EXPECT_EQ(body->frame, 1);
  EXPECT_EQ(body->color, Color::Lerp(Color(1, 0, 0, 1), Color::White(), f));
  EXPECT_NEAR(body->gameObject().localScale().x, 1.0f + f, 1e-4f);
  Frames(60);  // a clip that does not loop holds its last pose
  EXPECT_EQ(body->frame, 1);
  EXPECT_EQ(body->color, Color::White());
  EXPECT_EQ(own->frame, 0);  // untouched by a clip aimed at the child
}

TEST_F(AnimatorTest, PausedAnimatorsStandStillUnlessTheyAskForUnscaledTime) {
  AnimatorController c;
  c.AddState("Loop", EventClip(0.5f, true, 0.25f));
  Listener* paused = nullptr;
  Listener* menu = nullptr;
  Animator& a = Make(c, &paused);
  Animator& b = Make(c, &menu);
  b.useUnscaledTime = true;
  Frames(6);
  const float t = a.stateTime();
  Time::SetTimeScale(0);
  Frames(120);
  EXPECT_EQ(a.stateTime(), t);
  EXPECT_TRUE(paused->hits.empty());
  EXPECT_EQ(menu->hits.size(), 4u);
}

TEST_F(AnimatorTest, ReEnabledAnimatorStartsOverInItsDefaultState) {
  AnimatorController c;
  c.AddState("Walk", EventClip(1, true, 0.5f));
  c.AddState("Cock", EventClip(1, true, 0.5f));
  c.AddTransition("Walk", "Cock").WhenBool("cock", true);
  Animator& a = Make(c);
  a.SetBool("cock", true);
  Frames(10);
  ASSERT_STREQ(a.currentStateName(), "Cock");
  a.gameObject().SetActive(false);
  a.SetBool("cock", false);  // as a pooled shotgunner's "Go" does
  a.gameObject().SetActive(true);
  EXPECT_STREQ(a.currentStateName(), "Walk");
  EXPECT_EQ(a.stateTime(), 0.0f);
  Frames(2);
  EXPECT_STREQ(a.currentStateName(), "Walk");
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

TEST_F(AnimatorTest, SteadyPlayAllocatesNothing) {
  Sprite sheet;
  sheet.frames.resize(6, SpriteFrame{0, 0, 24, 24});
  AnimatorController c;
  c.AddFloat("Speed");
  AnimationClip walk = AnimationClip::FromSheet("Walk", &sheet, 12, true);
  walk.AddEvent(0.1f, "Hit");
  c.AddState("Idle", walk);
  c.AddState("Walk", walk);
  c.AddTransition("Idle", "Walk").WhenGreater("Speed", 0.5f);
  c.AddTransition("Walk", "Idle").WhenLess("Speed", 0.5f);
  Listener* l = nullptr;
  Animator& a = Make(c, &l);
  a.gameObject().Add<SpriteRenderer>();
  l->counting = true;
  Frames(2);
  const uint64_t before = AllocationCount();
  for (int i = 0; i < 300; i++) {
    a.SetFloat("Speed", (i / 20) % 2 ? 1.0f : 0.0f);
    engine->animation().Advance(1.0f / 60.0f);
  }
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_GT(l->hitCount, 10);
}

}  // namespace
}  // namespace lf
