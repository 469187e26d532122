// Swarms and flocks in steady play: once the pools hold their members, releasing and
// killing them again and again allocates nothing.
#include "enemies/boid_flock.h"
#include "enemies/mouther.h"
#include "enemies/swarm.h"
#include "engine/alloc_count.h"
#include "swarms_fixture.h"

namespace lf {
namespace {

class SwarmsSteadyTest : public testing::SwarmsFixture {
 protected:
  void Cycle() {
    GameObject* flock = pool->Instantiate("BoidFlock");
    flock->SetPosition(Vec2(5, 5));
    Send(flock, "Go");
    GameObject* swarm = pool->Instantiate("Swarm");
    swarm->SetPosition(Vec2(-5, 5));
    Send(swarm, "Go");
    Frame(12);
    BoidController& c = *flock->Get<BoidController>();
    while (!c.boids.empty()) Send(&c.boids.back()->gameObject(), "TakeDamage", int32_t(1));
    for (ObjectHandle h : swarm->children())
      if (GameObject* m = h.Get(); m && m->activeInHierarchy()) Send(m, "TakeDamage", int32_t(9999));
    // The splats fade out and go back to the pool.
    for (size_t i = 0; i < pool->objectPrefabs.size(); i++)
      if (pool->objectPrefabs[i]->name == "Splatter")
        for (ObjectHandle h : pool->pooledObjects[i])
          if (GameObject* o = h.Get()) o->SetActive(false);
    Frame(2);
  }
};

TEST_F(SwarmsSteadyTest, ReleasingAndKillingThemAgainAllocatesNothing) {
  if (!AllocationCountingEnabled()) GTEST_SKIP() << "allocation counting is off in this build";
  dropper->powerUpChancePercent = -1e9f;  // no pickups: they are made for good, not pooled
  Cycle();
  Cycle();
  Trace::SetListener(nullptr, nullptr);  // the fixture's copy of the trace grows
  const uint64_t before = AllocationCount();
  for (int i = 0; i < 4; i++) Cycle();
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_EQ(pool->CopyCount("FlockMember"), 20u);
  EXPECT_EQ(pool->CopyCount("Mouther"), 10u);
}

}  // namespace
}  // namespace lf
