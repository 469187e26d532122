// The boid flock: speeds held between the limits, what a default flock pays, the bite,
// and a flock and its members handed out again by the pool.
#include "enemies/boid_flock.h"

#include "enemies/mouther.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "swarms_fixture.h"

namespace lf {
namespace {

// Checks the speed clamp on its own first, then a whole flock taken from the pool. Release places
// a flock and sends it Go, after which its members can be read from the controller's boids list.
// The tests steer, damage or touch those members and read the outcome from the controller, the
// score and the pool's copy counts. That list shrinks as members die, so it is copied out before
// any are removed.
struct SpeedCase {
  const char* name;
  Vec2 velocity;
  Vec2 expected;
};

class ClampSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(ClampSpeed, StretchesOrShrinksAlongTheSameDirection) {
  const SpeedCase& c = GetParam();
  const Vec2 v = BoidFlocking::ClampSpeed(c.velocity, 5, 20);
  EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.name;
  EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.name;
}

// With limits 5 and 20, (0.3, -0.4) has length 0.5 and is stretched tenfold to (3, -4), while (30,
// 40) has length 50 and shrinks by 0.4 to (12, 16). Zero has no direction to stretch along, so it
// must come back as zero and not as a division by its length.
INSTANTIATE_TEST_SUITE_P(
    Limits, ClampSpeed,
    ::testing::Values(SpeedCase{"Slow", {0.3f, -0.4f}, {3, -4}}, SpeedCase{"AtTheMinimum", {3, 4}, {3, 4}},
                      SpeedCase{"Between", {-6, 8}, {-6, 8}}, SpeedCase{"AtTheMaximum", {0, -20}, {0, -20}},
                      SpeedCase{"Fast", {30, 40}, {12, 16}}, SpeedCase{"ZeroStaysZero", {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class BoidFlockTest : public testing::SwarmsFixture {
 protected:
  // The flock is placed before Go, and Go fills it at once: callers read all the members without
  // running a frame.
  BoidController& Release(Vec2 at = Vec2(4, 6)) {
    GameObject* o = pool->Instantiate("BoidFlock");
    o->SetPosition(at);
    Send(o, "Go");
    return *o->Get<BoidController>();
  }
  // Raw pointers stay readable after a member dies, because the pool deactivates its objects for
  // reuse and does not destroy them.
  static std::vector<BoidFlocking*> Members(const BoidController& c) {
    std::vector<BoidFlocking*> out;
    for (const Ref<BoidFlocking>& r : c.boids) out.push_back(r.Get());
    return out;
  }
};

TEST_F(BoidFlockTest, GoReleasesTheFlockInsideItsBoxFromItsOwnPoolName) {
  BoidController& c = Release();
  std::vector<BoidFlocking*> members = Members(c);
  ASSERT_EQ(members.size(), 20u);
  EXPECT_EQ(c.flockSize, 20);
  EXPECT_EQ(pool->CopyCount("FlockMember"), 20u);
  EXPECT_EQ(pool->CopyCount("Mouther"), 0u) << "a flock member is not a swarm's mouther";
  // Local positions are measured from the flock object, so half the collider's size is the
  // furthest a member may be from it on each axis.
  const Vec2 half = c.coll->size * 0.5f;
  for (BoidFlocking* b : members) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject().parent(), &c.gameObject());
    EXPECT_EQ(b->gameObject().Get<Mouther>(), nullptr);
    const Vec2 p = b->gameObject().localPosition().xy();
    EXPECT_LE(std::abs(p.x), half.x);
    EXPECT_LE(std::abs(p.y), half.y);
    EXPECT_TRUE(b->inited);
    EXPECT_EQ(b->chasee, player->gameObject().handle()) << "the flock chases the vehicle";
  }
}

TEST_F(BoidFlockTest, AfterEverySteeringStepAMembersSpeedLiesBetweenTheLimits) {
  BoidController& c = Release();
  std::vector<BoidFlocking*> members = Members(c);
  // Apart from each other, so that only steering changes a velocity.
  for (BoidFlocking* b : members) b->gameObject().SetLayer(PhysicsLayers::IndexOf("Effect"));
  members[0]->rb->SetVelocity(Vec2(0.01f, 0));   // far below the minimum
  members[1]->rb->SetVelocity(Vec2(300, -400));  // far above the maximum
  std::vector<Vec2> last(members.size());
  int steered = 0;
  for (int frame = 0; frame < 90; frame++) {
    Frame();
    for (size_t i = 0; i < members.size(); i++) {
      const Vec2 v = members[i]->rb->velocity();
      // A steering step shows only as a changed velocity, so a frame that left it exactly equal is
      // neither checked nor counted.
      if (v == last[i]) continue;
      last[i] = v;
      steered++;
      EXPECT_GE(v.Length(), c.minVelocity - 1e-3f) << "member " << i << " frame " << frame;
      EXPECT_LE(v.Length(), c.maxVelocity + 1e-3f) << "member " << i << " frame " << frame;
    }
  }
  // 1.5 s of waking every 0.1 to 0.2 s: each member steered several times, not in step.
  EXPECT_GE(steered, 20 * 7);
  // Waking every 0.1 s gives 15 steps in 1.5 s, plus one for the first run: 16. Waking every 0.2 s
  // gives 7.5, hence the 7 of the lower bound.
  EXPECT_LE(steered, 20 * 16);
}

TEST_F(BoidFlockTest, ADefaultFlockPaysTwoHundredWithoutAMultiplierStep) {
  BoidController& c = Release();
  std::vector<BoidFlocking*> members = Members(c);
  for (size_t i = 0; i < members.size(); i++) {
    // Checked before each hit, the last one included, so only the death of the final member may
    // switch the flock off.
    EXPECT_TRUE(c.gameObject().activeSelf()) << "still flying: " << members.size() - i;
    // The removal amount pays like any other hit.
    Send(&members[i]->gameObject(), "TakeDamage", int32_t(i % 2 ? 9999 : 1));
    EXPECT_FALSE(members[i]->gameObject().activeSelf());
  }
  // Twenty kills at 10 points make 200. Odd members took 9999, so if that amount paid nothing the
  // score would stop at 100.
  EXPECT_EQ(score->currentScore, 200);
  EXPECT_EQ(score->scoreMultiplier, 1.0f);
  EXPECT_EQ(c.flockSize, 0);
  EXPECT_TRUE(c.boids.empty());
  EXPECT_FALSE(c.gameObject().activeSelf());
  EXPECT_EQ(Pickups(), 0u);
  EXPECT_EQ(ActiveCopies("Splatter"), 20u);
}

TEST_F(BoidFlockTest, ABiteHurtsTheVehicleOrASplitterAndLeavesTheFlockUnpaid) {
  BoidController& c = Release();
  std::vector<BoidFlocking*> members = Members(c);
  // The wall comes first, so the same member can show that a harmless touch leaves it flying and
  // able to bite.
  Touch(*members[0], Target("Wall").gameObject());
  EXPECT_TRUE(members[0]->gameObject().activeSelf());
  Touch(*members[0], player->gameObject());
  testing::DamageCounter& tower = Target("Tower");
  Touch(*members[1], tower.gameObject());
  EXPECT_EQ(playerHits->total, 20);
  EXPECT_EQ(tower.total, 20);
  // Both biters left the flock, 20 - 2 = 18, each dealing 20 damage, and neither departure paid.
  EXPECT_EQ(c.flockSize, 18);
  EXPECT_EQ(c.boids.size(), 18u);
  EXPECT_EQ(score->currentScore, 0);
  EXPECT_EQ(ActiveCopies("Splatter"), 2u);
}

TEST_F(BoidFlockTest, AFlockReleasedAgainFliesItsFullSizeAndItsReusedMembersSteer) {
  BoidController& first = Release();
  Frame(2);  // the members' first run: their steering has started
  std::vector<BoidFlocking*> old = Members(first);
  for (BoidFlocking* b : old) ASSERT_TRUE(b->IsRoutineRunning("BoidSteering"));
  for (BoidFlocking* b : old) Send(&b->gameObject(), "TakeDamage", int32_t(1));
  ASSERT_FALSE(first.gameObject().activeSelf());
  for (BoidFlocking* b : old) EXPECT_FALSE(b->inited) << "back in the pool it belongs to no flock";

  BoidController& again = Release(Vec2(-6, 0));
  // Getting the same controller back proves the reuse, so state left over from the first flight
  // would show in the checks below.
  ASSERT_EQ(&again, &first);
  std::vector<BoidFlocking*> members = Members(again);
  ASSERT_EQ(members.size(), 20u);
  EXPECT_EQ(again.flockSize, 20);
  EXPECT_EQ(pool->CopyCount("FlockMember"), 20u) << "the same twenty, reused";
  for (BoidFlocking* b : members) {
    b->gameObject().SetLayer(PhysicsLayers::IndexOf("Effect"));
    // Started from rest, a member can reach the minimum speed only by steering, since the clamp
    // leaves zero at zero.
    b->rb->SetVelocity(Vec2());
  }
  Frame(20);  // a third of a second: every member has woken at least once
  for (BoidFlocking* b : members) {
    EXPECT_TRUE(b->inited);
    EXPECT_EQ(b->controller.Get(), &again);
    EXPECT_GE(b->rb->velocity().Length(), again.minVelocity - 1e-3f) << "a reused member steers again";
  }
}

TEST_F(BoidFlockTest, TheFlockAveragesItsMembers) {
  BoidController& c = Release();
  EXPECT_EQ(c.flockCenter, Vec2()) << "not before its first frame";
  Frame();
  Vec2 sum;
  // The centre is an average in the flock's own space; world positions would be off by wherever
  // the flock stands.
  for (BoidFlocking* b : Members(c)) sum += b->gameObject().localPosition().xy();
  EXPECT_NEAR(c.flockCenter.x, sum.x / 20, 1e-4f);
  EXPECT_NEAR(c.flockCenter.y, sum.y / 20, 1e-4f);
}

}  // namespace
}  // namespace lf
