// Mouthers and their swarm: what a swarm of ten pays, how its end brings the three pickup
// chances whatever way its members die, and a pooled swarm released again.
#include "enemies/swarm.h"

#include <algorithm>

#include "arena/layer_file.h"
#include "arena/layer_template.h"
#include "enemies/boid_flock.h"
#include "enemies/gnasty.h"
#include "enemies/mouther.h"
#include "engine/physics/rigidbody.h"
#include "swarms_fixture.h"

namespace lf {
namespace {

class SwarmTest : public testing::SwarmsFixture {
 protected:
  // The place is set before "Go", because the mouthers are released at the centre as it stands
  // when the message arrives.
  MoutherSwarm& Release(Vec2 at = Vec2(3, 4)) {
    GameObject* o = pool->Instantiate("Swarm");
    o->SetPosition(at);
    Send(o, "Go");
    return *o->Get<MoutherSwarm>();
  }
  // Skips handles whose object is gone and mouthers that are inactive, so a killed one is no
  // longer listed. Tests that kill members take the list first and keep the pointers, which stay
  // valid because the dead are disabled, not destroyed.
  static std::vector<Mouther*> Members(const MoutherSwarm& s) {
    std::vector<Mouther*> out;
    for (ObjectHandle h : s.gameObject().children())
      if (GameObject* c = h.Get(); c && c->activeInHierarchy()) out.push_back(c->Get<Mouther>());
    return out;
  }
};

TEST_F(SwarmTest, GoReleasesTheSwarmAtItsCentreAndItHeadsForThePlayer) {
  MoutherSwarm& s = Release();
  std::vector<Mouther*> members = Members(s);
  ASSERT_EQ(members.size(), 10u);
  EXPECT_EQ(s.swarmSize, 10);
  for (Mouther* m : members) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject().position2(), Vec2(3, 4));
  }
  Frame(30);
  // From (3, 4) straight for the player at (0, -8), at the swarm's speed, carrying its
  // mouthers: they stay about the centre, whichever pool copy each of them is.
  const Vec2 expected = Vec2(3, 4) + Vec2(-3, -12).Normalized() * (s.moveSpeed * 30 * dt);
  const Vec2 at = s.gameObject().position2();
  EXPECT_NEAR(at.x, expected.x, 1e-3f);
  EXPECT_NEAR(at.y, expected.y, 1e-3f);
  // The wobble moves each mouther about the centre, so only a distance is checked, not an exact
  // place.
  for (Mouther* m : members) EXPECT_LT(Vec2::Distance(m->gameObject().position2(), at), 2.0f);
}

TEST_F(SwarmTest, EveryMoutherIsCarriedAlikeWhicheverCopyTheyAre) {
  // Mouthers made before the swarm and after it: the pool hands out both kinds.
  MoutherSwarm& first = Release();
  // Frees ten mouthers that are older than the swarm made next. That swarm takes them from the
  // pool, which leaves none for the last release, so its ten have to be made after their swarm.
  for (Mouther* m : Members(first)) Send(&m->gameObject(), "TakeDamage", int32_t(1));
  GameObject* late = scene().Instantiate("Swarm");
  late->SetPosition(Vec2(-6, 8));
  Send(late, "Go");
  MoutherSwarm& fresh = Release(Vec2(6, 8));
  Frame(2);
  for (MoutherSwarm* s : {late->Get<MoutherSwarm>(), &fresh}) {
    std::vector<Mouther*> members = Members(*s);
    ASSERT_EQ(members.size(), 10u);
    std::vector<Vec2> before;
    for (Mouther* m : members) {
      m->SetEnabled(false);  // no wobble and no shoving: only the carrying moves them
      // Moves them to another physics layer so that contacts between them do not push them out of
      // place.
      m->gameObject().SetLayer(PhysicsLayers::IndexOf("Effect"));
      // Disabling the mouther stops new velocities being set, but the body would keep moving with
      // its last one.
      m->rb->SetVelocity(Vec2());
      before.push_back(m->gameObject().position2() - s->gameObject().position2());
    }
    Frame(30);
    for (size_t i = 0; i < members.size(); i++) {
      // The swarm itself travels during the 30 frames, so offsets from its centre are compared. A
      // mouther carried late, twice or not at all would drift away from its first offset.
      const Vec2 offset = members[i]->gameObject().position2() - s->gameObject().position2();
      EXPECT_NEAR(offset.x, before[i].x, 1e-3f);
      EXPECT_NEAR(offset.y, before[i].y, 1e-3f);
    }
  }
}

TEST_F(SwarmTest, TenKillsPayTenEachAndOnlyTheLastBringsThreePickupChances) {
  MoutherSwarm& s = Release();
  std::vector<Mouther*> members = Members(s);
  ASSERT_EQ(members.size(), 10u);
  dropper->powerUpChancePercent = 0;  // no chance succeeds: every roll is only a draw

  for (int i = 0; i < 9; i++) {
    // Copies the generator's state. The numbers below are drawn from copies too, so the comparison
    // does not advance the game's own sequence; equal next numbers mean the kill drew nothing.
    const Random before = Random::Game();
    Send(&members[size_t(i)]->gameObject(), "TakeDamage", int32_t(1));
    Random after = Random::Game(), untouched = before;
    EXPECT_EQ(after.NextU32(), untouched.NextU32()) << "a mouther has no pickup chance of its own";
    EXPECT_FALSE(members[size_t(i)]->gameObject().activeSelf());
    // Runs from 9 after the first kill down to 1 after the ninth, so the swarm must still be
    // active after this loop.
    EXPECT_EQ(s.swarmSize, 9 - i);
  }
  EXPECT_EQ(score->currentScore, PaidFor(9, 10));
  EXPECT_TRUE(s.gameObject().activeSelf());

  // A copy taken just before the last kill and advanced by the three rolls expected of it. A roll
  // more or fewer in the game would put the two sequences out of step and the next numbers would
  // differ.
  Random threeRolls = Random::Game();
  for (int i = 0; i < 3; i++) threeRolls.Range(0, 100);
  Send(&members[9]->gameObject(), "TakeDamage", int32_t(1));
  EXPECT_EQ(Random::Game().NextU32(), threeRolls.NextU32()) << "the end rolls three chances, no more";
  EXPECT_EQ(score->currentScore, PaidFor(10, 10));
  // Each paid kill raises the multiplier by 0.1, so ten take it from 1 to 2.
  EXPECT_FLOAT_EQ(score->scoreMultiplier, 2.0f);
  EXPECT_EQ(s.swarmSize, 0);
  EXPECT_FALSE(s.gameObject().activeSelf());
  EXPECT_EQ(ActiveCopies("Splatter"), 10u);
}

// One way for a mouther to die, with what it should pay and what it should cost the vehicle.
struct DeathWay {
  // Becomes the end of the generated test's name, so it may hold letters and digits but no spaces.
  const char* name;
  int amount;  // the hit's amount; 0 for a bite of the vehicle
  bool bite;
  // Points before the multiplier; 0 marks a death without reward.
  int pointsEach;
  int damageEach;  // what the vehicle takes
};

class SwarmEnd : public SwarmTest, public ::testing::WithParamInterface<DeathWay> {};

TEST_P(SwarmEnd, EveryWayOfDyingCountsTowardsTheSwarmsEnd) {
  const DeathWay& w = GetParam();
  MoutherSwarm& s = Release();
  std::vector<Mouther*> members = Members(s);
  ASSERT_EQ(members.size(), 10u);
  for (Mouther* m : members) {
    // Set again before each death, since a success resets it. If a single mouther had a chance of
    // its own, it would drop a pickup here and the count of one below would fail.
    dropper->powerUpChancePercent = 100;  // a chance would drop a pickup at once
    if (w.bite) Touch(*m, player->gameObject());
    else Send(&m->gameObject(), "TakeDamage", int32_t(w.amount));
  }
  EXPECT_EQ(score->currentScore, w.pointsEach ? PaidFor(10, w.pointsEach) : 0);
  // Ten bites of 10 cost the vehicle 100; the other ways cost it nothing.
  EXPECT_EQ(playerHits->total, 10 * w.damageEach);
  EXPECT_EQ(ActiveCopies("Splatter"), 10u);
  EXPECT_FALSE(s.gameObject().activeSelf());
  // Three chances at the last mouther's place: the first succeeds and resets the chance.
  auto drops = Events("pickup_drop");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(Pickups(), 1u);
  // The members die in list order, so the back one is the last to go. Its object is inactive by
  // now but keeps its position until the pool hands it out again.
  const Vec2 last = members.back()->gameObject().position2();
  GameObject* pickup = nullptr;
  for (GameObject* o : scene().Roots())
    if (o->name() == "Pickup_ArmorSmall") pickup = o;
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->position2(), last);
  // Deaths that pay nothing are traced as kills as well.
  EXPECT_EQ(Events("kill").size(), 10u);
}

// A hit of 0 kills and pays just like a hit of 1, while the removal amount of 9999 kills without
// pay. All four ways must still bring the swarm's end and its one pickup.
INSTANTIATE_TEST_SUITE_P(Ways, SwarmEnd,
                         ::testing::Values(DeathWay{"Shot", 1, false, 10, 0}, DeathWay{"ZeroDamage", 0, false, 10, 0},
                                           DeathWay{"Removal", 9999, false, 0, 0}, DeathWay{"Bite", 0, true, 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwarmTest, TouchingAnythingButTheVehicleOrASplitterDoesNothing) {
  MoutherSwarm& s = Release();
  Mouther* m = Members(s).front();
  // The empty tag stands for an object that has none.
  for (const char* tag : {"Wall", "Enemy", ""}) Touch(*m, Target(tag).gameObject());
  EXPECT_TRUE(m->gameObject().activeSelf());
  testing::DamageCounter& tower = Target("Tower");
  Touch(*m, tower.gameObject());
  EXPECT_EQ(tower.total, 10);
  EXPECT_FALSE(m->gameObject().activeSelf());
  // The swarm counts this death although it paid nothing, and with nine left it goes on.
  EXPECT_EQ(s.swarmSize, 9);
  EXPECT_EQ(score->currentScore, 0);
}

TEST_F(SwarmTest, APooledSwarmReleasedAgainBringsItsFullSizeAgain) {
  MoutherSwarm& first = Release();
  for (Mouther* m : Members(first)) Send(&m->gameObject(), "TakeDamage", int32_t(1));
  ASSERT_FALSE(first.gameObject().activeSelf());
  ASSERT_EQ(first.swarmSize, 0);

  MoutherSwarm& again = Release(Vec2(-5, 2));
  EXPECT_EQ(&again, &first) << "the pool hands out the swarm that ended";
  std::vector<Mouther*> members = Members(again);
  EXPECT_EQ(members.size(), 10u);
  EXPECT_EQ(again.swarmSize, 10);
  // The reused mouthers died around the first centre at (3, 4), so they must be moved to the new
  // one and not left where they fell.
  for (Mouther* m : members) EXPECT_EQ(m->gameObject().position2(), Vec2(-5, 2));
  // Two releases of ten with still ten copies in the pool: the second made no new ones.
  EXPECT_EQ(pool->CopyCount("Mouther"), 10u) << "the dead mouthers are reused";
  // And it ends again once those ten are gone.
  for (Mouther* m : members) Send(&m->gameObject(), "TakeDamage", int32_t(9999));
  // The count must have started again at ten for this second end to come.
  EXPECT_FALSE(again.gameObject().activeSelf());
}

TEST_F(SwarmTest, EachMoutherWobblesItsOwnWayAndKeepsItThroughItsLives) {
  MoutherSwarm& s = Release();
  std::vector<Mouther*> members = Members(s);
  std::vector<float> phases;
  for (Mouther* m : members) {
    EXPECT_GE(m->moveSpeedX, 2.0f);
    EXPECT_LE(m->moveSpeedX, 4.0f);
    EXPECT_GE(m->moveSpeedY, 2.0f);
    EXPECT_LE(m->moveSpeedY, 4.0f);
    EXPECT_GE(m->randomInfluenceX, 0.0f);
    EXPECT_LE(m->randomInfluenceX, 5.0f);
    phases.push_back(m->randomInfluenceX);
  }
  // Sorting brings equal phases next to each other, so finding no equal neighbours proves that all
  // ten differ.
  std::sort(phases.begin(), phases.end());
  EXPECT_EQ(std::adjacent_find(phases.begin(), phases.end()), phases.end()) << "no two move in step";

  Frame();
  // Every mouther's velocity is its wobble plus the pull of 2 towards the centre.
  for (Mouther* m : members) {
    // Read before another frame runs: the clock still shows the time the velocity was worked out
    // for, so working it out again must give exactly the same value.
    const Vec2 v = m->rb->velocity();
    EXPECT_EQ(v, m->targetDirection);
    EXPECT_EQ(v, m->WobbleVelocity(Time::time(), m->directionToParent));
  }

  const float kept = members[0]->moveSpeedX;
  for (Mouther* m : members) Send(&m->gameObject(), "TakeDamage", int32_t(1));
  // Takes the ten mouthers just killed out of the pool again, so members[0] points at a mouther in
  // its second life, whose speed must not have been drawn anew.
  Release();
  EXPECT_EQ(members[0]->moveSpeedX, kept);
}

TEST_F(SwarmTest, APlacedSwarmStartsWhenItsLayerArrives) {
  // Built straight from its template and never sent "Go", as a layer would place it; its first
  // frame has to release the mouthers instead.
  GameObject* placed = scene().Instantiate("MoutherSwarm");
  ASSERT_NE(placed, nullptr);
  MoutherSwarm& s = *placed->Get<MoutherSwarm>();
  EXPECT_TRUE(Members(s).empty()) << "nothing before its first run";
  Frame();
  EXPECT_EQ(Members(s).size(), 10u);
  // Later frames must not repeat the release, which would bring the count to twenty.
  Frame(3);
  EXPECT_EQ(Members(s).size(), 10u) << "and only once";
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

using SwarmLayerItems = testing::SwarmsFixture;

// A layer file sets the sizes, the speed and the health of the items it places.
TEST_F(SwarmLayerItems, CarryTheirParameters) {
  std::string grid;
  for (int row = 0; row < kLayerGridSize; row++) {
    std::string line(kLayerGridSize, '.');
    // Three numbered symbols take their settings from the items list below; the m has no line
    // there and stands for a swarm with its defaults.
    if (row == 3) line[2] = '1', line[6] = '2', line[10] = '3', line[14] = 'm';
    grid += line + "\n";
  }
  const std::string text = "name: Test Nest\ngrid:\n" + grid +
                           "items:\n1: MoutherSwarm size=4 speed=2.5\n2: BoidFlock size=7\n3: Gnasty health=30\n";
  LayerTemplate layer;
  std::string error;
  ASSERT_TRUE(ParseLayerFile(text, "nest.txt", layer, error)) << error;
  FinishLayerTemplate(layer);
  ASSERT_EQ(layer.items.size(), 4u);
  std::vector<GameObject*> built;
  // Built active and without a parent, so the single frame below is enough to start them.
  for (const LayerItem& item : layer.items) built.push_back(scene().Instantiate(item.recipe));
  EXPECT_EQ(built[0]->Get<MoutherSwarm>()->swarmSize, 4);
  EXPECT_EQ(built[0]->Get<MoutherSwarm>()->moveSpeed, 2.5f);
  EXPECT_EQ(built[1]->Get<BoidController>()->flockSize, 7);
  EXPECT_EQ(built[2]->Get<GnastyController>()->health, 30);
  EXPECT_EQ(built[3]->Get<MoutherSwarm>()->swarmSize, 10) << "a plain symbol keeps the defaults";
  Frame();  // the placed groups start on their own
  // Starting must use the size the layer file gave, not put back the default of ten.
  EXPECT_EQ(built[0]->Get<MoutherSwarm>()->swarmSize, 4);
  // Here the boids themselves are counted, so the size has reached the release and not just the
  // field.
  EXPECT_EQ(built[1]->Get<BoidController>()->boids.size(), 7u);
  EXPECT_EQ(built[3]->Get<MoutherSwarm>()->swarmSize, 10);
}

}  // namespace
}  // namespace lf
