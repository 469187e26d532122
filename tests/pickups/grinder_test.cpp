// The grinder: one point on entry and one per tick while an object stays, only for
// enemies, turrets and walls, gore for the living only, and lists that survive removal.
#include "pickups/grinder.h"

#include "support/damage_counter.h"
#include "support/loop_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace lf {
namespace {

using testing::DamageCounter;

// Most targets here stand at (9, 9), outside the grinder's radius of 1, and the tests hand their
// collider to OnTriggerEnter or OnTriggerStay themselves; physics then reports nothing, so each
// expected total follows from those calls and the ticks. Only the first test relies on real
// contact.
class GrinderTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    GameObject& g = scene().CreateObject("Grinder");
    g.Add<Rigidbody>().type = BodyType::Kinematic;
    CircleCollider& area = g.Add<CircleCollider>();
    area.isTrigger = true;
    area.radius = 1;
    grinder = &g.Add<GrinderController>();
    grinder->leftGrinder = &scene().CreateObject("Left", &g).Add<GrinderGutsController>();
    grinder->rightGrinder = &scene().CreateObject("Right", &g).Add<GrinderGutsController>();
    Frame();  // first run switches it off
    ASSERT_FALSE(grinder->grinderActive);
  }
  struct Target {
    GameObject* object;
    DamageCounter* damage;
    CircleCollider* collider;
  };
  Target MakeTarget(const char* tag, Vec2 at) {
    GameObject& o = scene().CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition(at);
    o.Add<Rigidbody>();
    Target t{&o, &o.Add<DamageCounter>(), &o.Add<CircleCollider>()};
    t.collider->radius = 0.3f;
    return t;
  }
  /// Frames until the next damage tick has run.
  void UntilTick() {
    // A tick is recognised by its change of timeOfLastDamage. The loop gives up after 10 frames
    // and returns without failing, so a caller has to check the damage itself.
    float last = grinder->timeOfLastDamage;
    for (int i = 0; i < 10 && grinder->timeOfLastDamage == last; i++) Frame();
  }
  size_t Splatters() { return pool->CopyCount("SplatterWithoutParticles"); }

  GrinderController* grinder = nullptr;
};

TEST_F(GrinderTest, AnObjectInTheAreaTakesTheEntryHitPlusOnePerTick) {
  grinder->EnableGrinder();
  Target enemy = MakeTarget("Enemy", Vec2(0.2f, 0));
  int ticks = 0;
  for (int f = 0; f < 30; f++) {
    float last = grinder->timeOfLastDamage;
    Frame();
    if (grinder->timeOfLastDamage != last) ticks++;
  }
  ASSERT_GT(ticks, 3);
  // The first tick can fall in the very step that reports the entry, before any stay.
  EXPECT_GE(enemy.damage->total, ticks);
  // With 5 ticks counted the total may be 5 or 6, depending on whether the entry and the first
  // tick share a step.
  EXPECT_LE(enemy.damage->total, 1 + ticks);
  int before = enemy.damage->total;
  enemy.object->SetPosition(Vec2(5, 0));  // out of the area
  Frame(2);
  UntilTick();
  UntilTick();
  // A stay listed before the move may still be paid at the next tick, hence the one extra point.
  // Waiting for two ticks shows that it isn't paid twice.
  EXPECT_LE(enemy.damage->total, before + 1);
}

TEST_F(GrinderTest, AnObjectThatLeavesBeforeTheTickIsStillHitAtIt) {
  grinder->EnableGrinder();
  // Starting just after a tick leaves a whole interval before the next one, so the entry hit can
  // be checked on its own.
  UntilTick();
  Target enemy = MakeTarget("Enemy", Vec2(9, 9));
  grinder->OnTriggerEnter(*enemy.collider);
  EXPECT_EQ(enemy.damage->total, 1);
  UntilTick();
  EXPECT_EQ(enemy.damage->total, 2);
  UntilTick();
  UntilTick();
  // Entry pays 1 at once and lists the object; the next tick pays 1 more and empties the list.
  // With no stay reported since, further ticks find nothing and the total stays 2.
  EXPECT_EQ(enemy.damage->total, 2);
  EXPECT_TRUE(grinder->objectsInGrinder.empty());
}

TEST_F(GrinderTest, OnlyEnemiesTurretsAndWallsCountAndOnlyWhileOn) {
  struct Case {
    const char* tag;
    bool counts;
  } cases[] = {{"Enemy", true}, {"Turret", true}, {"Wall", true}, {"Player", false}, {"Tower", false}, {"", false}};
  for (const Case& c : cases) {
    Target t = MakeTarget(c.tag, Vec2(9, 9));
    // The previous case left the grinder on, so each one switches it off first. No frame runs
    // inside the loop, which keeps ticks out of the totals.
    grinder->DisableGrinder();
    grinder->OnTriggerEnter(*t.collider);
    EXPECT_EQ(t.damage->total, 0) << c.tag << " while off";
    grinder->EnableGrinder();
    grinder->OnTriggerEnter(*t.collider);
    EXPECT_EQ(t.damage->total, c.counts ? 1 : 0) << c.tag;
    t.object->Destroy();
  }
}

TEST_F(GrinderTest, AnEnemyLeavesSixSplattersAWallNone) {
  grinder->EnableGrinder();
  Target wall = MakeTarget("Wall", Vec2(9, 9));
  grinder->OnTriggerEnter(*wall.collider);
  // The wall gets as long as the two waits below together (0.2 + 1.0 s), so a zero can't just mean
  // that the splatters were still to come.
  RunSeconds(1.2f);
  EXPECT_EQ(Splatters(), 0u);
  Target a = MakeTarget("Enemy", Vec2(9, 9));
  Target b = MakeTarget("Turret", Vec2(9, 9));
  grinder->OnTriggerEnter(*a.collider);
  grinder->OnTriggerEnter(*b.collider);
  RunSeconds(0.2f);
  EXPECT_EQ(Splatters(), 4u);  // 0.1 s: one per side per grind
  RunSeconds(1.0f);
  // 2 targets x 2 sides x 3 splatters each; the check at 0.2 s saw the first of the three.
  EXPECT_EQ(Splatters(), 12u);
}

TEST_F(GrinderTest, RemovedObjectsAreSkippedAndAReportBeforeSwitchingOffWaitsForTheNextRun) {
  grinder->EnableGrinder();
  UntilTick();
  Target gone = MakeTarget("Enemy", Vec2(9, 9));
  Target kept = MakeTarget("Enemy", Vec2(9, 9));
  grinder->OnTriggerStay(*gone.collider);
  grinder->OnTriggerStay(*kept.collider);
  grinder->OnTriggerStay(*kept.collider);  // a stay is listed once
  // The object goes while it is still listed, so the next tick that works through the list meets
  // an entry whose object no longer exists.
  gone.object->Destroy();
  grinder->DisableGrinder();
  RunSeconds(0.5f);
  EXPECT_EQ(kept.damage->total, 0);
  grinder->EnableGrinder();
  UntilTick();
  // One point, not two, although the stay was reported twice; the list was kept through the 0.5 s
  // off and is used up by this tick.
  EXPECT_EQ(kept.damage->total, 1);
  UntilTick();
  EXPECT_EQ(kept.damage->total, 1);
}

}  // namespace
}  // namespace lf
