// The pickups' templates as data: every pickup kind with its flags and shadow, the
// dropper's mix, and the grinder's gore that ends by itself.
#include "content/templates/effects.h"
#include "content/templates/pickups.h"

#include <map>

#include "support/loop_fixture.h"
#include "engine/log.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "pickups/grinder.h"
#include "pickups/pickup.h"

namespace lf {
namespace {

class PickupTemplatesTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    SetQuietLog(true);
    content::RegisterPickupTemplates();
    content::RegisterEffectTemplates();
  }
};

TEST_F(PickupTemplatesTest, EveryPickupKindHasATemplateWithItsFlagsAndAShadow) {
  // Casting the loop counter to PickupType visits the values 0 to kPickupTypeCount - 1, so the
  // enum has to stay contiguous from zero. The template is looked up by "Pickup_" plus the type's
  // name, so a kind added without a template of that name stops the test here.
  for (int i = 0; i < kPickupTypeCount; i++) {
    PickupType type = PickupType(i);
    std::string name = "Pickup_" + std::string(PickupTypeName(type));
    GameObject* o = scene().Instantiate(name);
    ASSERT_NE(o, nullptr) << name;
    Pickup* p = o->Get<Pickup>();
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->type, type) << name;
    // A gun's pickup by the one mapping of pickups to weapons.
    EXPECT_EQ(p->isGun, GunOfPickup(type).has_value()) << name;
    EXPECT_GT(p->timeToRemainActive, 0.0f) << name;
    ASSERT_TRUE(p->sprite && p->dropShadow) << name;
    // Two set references could still point at one renderer, which the line above would accept.
    EXPECT_NE(p->sprite.Get(), p->dropShadow.Get()) << name;
    EXPECT_NE(o->Get<Collider>(), nullptr) << name;
    EXPECT_TRUE(o->Get<Collider>()->isTrigger) << name;
  }
}

TEST_F(PickupTemplatesTest, TheDropperListsEveryKindTheRareOnesOnceTheCommonOnesOften) {
  // Tallied by making a copy of each listed template and reading its type, so a template listed
  // several times counts several times.
  std::map<PickupType, int> counts;
  for (const Template* t : content::DropperPickups()) {
    GameObject* o = scene().Instantiate(*t);
    counts[o->Get<Pickup>()->type]++;
  }
  // Compared before the lookups below, because operator[] inserts a zero entry for a missing kind
  // and would make the map look complete.
  EXPECT_EQ(counts.size(), size_t(kPickupTypeCount));
  EXPECT_EQ(counts[PickupType::Grinder], 1);
  EXPECT_GT(counts[PickupType::HealthSmall], counts[PickupType::HealthLarge]);
  EXPECT_GT(counts[PickupType::ArmorSmall], 1);
}

TEST_F(PickupTemplatesTest, TheGrindersGoreIsABurstThatEndsByItself) {
  GameObject* g = scene().Instantiate("PlayerGrinder");
  ASSERT_NE(g, nullptr);
  GrinderController* grinder = g->Get<GrinderController>();
  // Run a frame before looking at the particles, so the checks below also show that the gore does
  // not start by itself.
  Frame();
  ParticleSystem* gore = grinder->leftGrinder->gutsParticles.Get();
  ASSERT_NE(gore, nullptr);
  EXPECT_FALSE(gore->looping);
  EXPECT_FALSE(gore->IsAlive(false));
  grinder->leftGrinder->GrindAnEnemy();
  Frame();
  EXPECT_TRUE(gore->IsAlive(false));
  // The burst was alive one frame after the grind. Being dead two seconds later, with looping off,
  // shows it ran out without anyone stopping it.
  RunSeconds(2);
  EXPECT_FALSE(gore->IsAlive(false));
  // The smoke is off until the grinder is switched on.
  EXPECT_FALSE(grinder->leftSmoke->isEmitting());
  grinder->EnableGrinder();
  EXPECT_TRUE(grinder->leftSmoke->isEmitting());
  EXPECT_TRUE(grinder->sr->enabled());
}

}  // namespace
}  // namespace lf
