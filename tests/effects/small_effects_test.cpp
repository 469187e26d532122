// The small self-disabling and decorating components that pooled effects rely on.
#include "effects/small_effects.h"

#include "support/game_fixture.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace lf::testing {
namespace {

using SmallEffectsTest = GameTest;

// Puts one small component at a time on a fresh object, steps the engine by known amounts and
// checks what switched off, turned or was renamed. This helper builds an object with a single
// component and returns that component; the scene owns both, and the object itself is handed back
// only if out is given. Tests set the fields after it returns and before the first frame, so those
// values have to be read later than creation. Components that need company or an earlier setting
// are built by hand inside Build().
template <class T>
T& MakeWith(Scene& scene, GameObject** out = nullptr, GameObject* parent = nullptr) {
  T* c = nullptr;
  scene.Build([&] {
    GameObject& o = scene.CreateObject("Effect", parent);
    c = &o.Add<T>();
    if (out) *out = &o;
  });
  return *c;
}

TEST_F(SmallEffectsTest, DisableAfterTimeCountsFromEveryEnable) {
  GameObject* o = nullptr;
  auto& d = MakeWith<DisableAfterTime>(scene(), &o);
  d.timeToDisable = 0.25f;
  // Quarter-second frames keep game time exact: at 0.25 after the enable it is still on.
  engine->Frame(0.25f);
  EXPECT_TRUE(o->activeSelf());
  // Now 0.5 s against a limit of 0.25 s. The comparison is strict, which is why the object was
  // still on at exactly 0.25.
  engine->Frame(0.25f);
  EXPECT_FALSE(o->activeSelf());
  engine->Frame(0.25f);
  o->SetActive(true);  // at 0.75
  // At 1.0 exactly 0.25 s have passed since the second enable, so it is still on; at 1.25 it goes
  // off. Had the count run on from the first enable, it would already be off here.
  engine->Frame(0.25f);
  EXPECT_TRUE(o->activeSelf());
  engine->Frame(0.25f);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(SmallEffectsTest, DestroyAfterTimeCountsFromTheFirstRunOnly) {
  GameObject* o = nullptr;
  auto& d = MakeWith<DestroyAfterTime>(scene(), &o);
  d.timeToLive = 0.5f;
  // A handle can still be asked after the object is gone, when the plain pointer would dangle.
  ObjectHandle h = o->handle();
  engine->Frame(0.25f);  // first run at 0.25
  o->SetActive(false);
  engine->Frame(0.25f);
  o->SetActive(true);  // a later enable does not restart the count
  // Game time is 0.75, exactly 0.25 + 0.5, and the limit has to be exceeded. A count restarted by
  // the enable at 0.5 would keep the object past the next frame too.
  engine->Frame(0.25f);
  EXPECT_TRUE(h.Valid());
  engine->Frame(0.25f);  // 1.0 > 0.25 + 0.5
  EXPECT_FALSE(h.Valid());
}

TEST_F(SmallEffectsTest, DisableOnAwakeHidesOnlyTheSprite) {
  GameObject* o = nullptr;
  scene().Build([&] {
    o = &scene().CreateObject("Marker");
    o->Add<SpriteRenderer>();
    o->Add<DisableOnAwake>();
  });
  Frame();
  EXPECT_FALSE(o->Get<SpriteRenderer>()->enabled());
  EXPECT_TRUE(o->activeSelf());
}

TEST_F(SmallEffectsTest, DisableParticleSystemEndsItsParentOrItselfWhenNoParticleIsLeft) {
  struct Case {
    bool withParent;
    bool disableParent;
    bool parentOff, selfOff;
  };
  // The third case asks for a parent that does not exist, and the effect then switches itself off
  // instead.
  const Case cases[] = {{true, true, true, false}, {true, false, false, true}, {false, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.withParent << c.disableParent);
    GameObject* parent = nullptr;
    GameObject* fx = nullptr;
    scene().Build([&] {
      if (c.withParent) parent = &scene().CreateObject("Blast");
      fx = &scene().CreateObject("Burst", parent);
      auto& ps = fx->Add<ParticleSystem>();
      ps.looping = false;
      ps.duration = 0.1f;
      ps.emissionRate = 0;
      ps.bursts = {{0, 5}};
      // Equal bounds make all five particles die at 0.2 s. Three frames, 0.05 s, find them alive;
      // the thirty after that reach 0.55 s, well past the last one.
      ps.startLifetimeMin = ps.startLifetimeMax = 0.2f;
      fx->Add<DisableParticleSystem>().disableParent = c.disableParent;
    });
    Frame(3);
    EXPECT_TRUE(fx->activeInHierarchy());
    Frame(30);
    if (parent) {
      EXPECT_EQ(!parent->activeSelf(), c.parentOff);
    }
    // With the parent switched off, the effect's own flag stays on, so enabling the parent again
    // brings both back.
    EXPECT_EQ(!fx->activeSelf(), c.selfOff);
    EXPECT_FALSE(fx->activeInHierarchy());
  }
}

TEST_F(SmallEffectsTest, RotateTurnsByGameTime) {
  GameObject* o = nullptr;
  // 90 degrees a second for half a second gives 45. With the time scale at 0, two more frames must
  // add nothing.
  MakeWith<Rotate>(scene(), &o).rotateSpeed = 90;
  engine->Frame(0.5f);
  EXPECT_FLOAT_EQ(o->rotation(), 45);
  Time::SetTimeScale(0);
  engine->Frame(0.5f);
  engine->Frame(0.5f);
  EXPECT_FLOAT_EQ(o->rotation(), 45);
}

TEST_F(SmallEffectsTest, RenameOnPositionDropsTheFractionsTowardsZero) {
  struct Case {
    Vec2 at;
    const char* name;
  };
  // Flooring would give -3 for -2.2 and -1 for -0.9. Dropping the fraction gives -2 and 0, and the
  // zero carries no minus sign.
  const Case cases[] = {{{3.7f, -2.2f}, "3,-2"}, {{-0.9f, 5.0f}, "0,5"}, {{-12.5f, -19.99f}, "-12,-19"}};
  for (const Case& c : cases) {
    GameObject* o = nullptr;
    scene().Build([&] {
      o = &scene().CreateObject("Tile");
      o->SetLocalPosition(c.at);
      o->Add<RenameOnPosition>();
    });
    Frame();
    EXPECT_EQ(o->name(), c.name);
  }
}

}  // namespace
}  // namespace lf::testing
