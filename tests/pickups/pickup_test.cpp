// A pickup's blink-out timing and its collection: only by the vehicle, also while hidden.
#include "pickups/pickup.h"

#include "support/loop_fixture.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"

namespace lf {
namespace {

/// Stands in for the vehicle's power-up dispatch: records what it was given.
class PowerUpReceiver : public Component {
  LF_COMPONENT(PowerUpReceiver)
 public:
  static void RegisterMessages(MessageTable<PowerUpReceiver>& m) {
    m.On("EnablePowerUp", &PowerUpReceiver::EnablePowerUp);
  }
  void EnablePowerUp(Pickup* p) {
    calls++;
    lastType = p->type;
    pickupStillThere = !p->gameObject().markedForRemoval();
  }
  int calls = 0;
  PickupType lastType = PickupType::ArmorSmall;
  bool pickupStillThere = false;
};

class PickupTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    GameObject& o = scene().CreateObject("Pickup_Laser");
    pickup = &o.Add<Pickup>();
    pickup->type = PickupType::Laser;
    pickup->isGun = true;
    pickup->sprite = &o.Add<SpriteRenderer>();
    pickup->dropShadow = &scene().CreateObject("Shadow", &o).Add<SpriteRenderer>();
    handle = o.handle();
    Frame();  // first run
    born = Time::time();
  }
  GameObject* Toucher(const char* tag) {
    GameObject& v = scene().CreateObject("Toucher");
    v.SetTag(tag);
    receiver = &v.Add<PowerUpReceiver>();
    collider = &v.Add<CircleCollider>();
    return &v;
  }
  bool Hidden() const { return pickup->sprite->color == Color::Clear() && pickup->dropShadow->color == Color::Clear(); }

  Pickup* pickup = nullptr;
  ObjectHandle handle;
  float born = 0;
  PowerUpReceiver* receiver = nullptr;
  CircleCollider* collider = nullptr;
};

TEST_F(PickupTest, BlinksTenTimesAndLeavesAtTheEndOfTheTenthHide) {
  // Each phase ends at the first frame past its time, so short frames show the timing.
  dt = 1.0f / 500.0f;
  const float step = 12 * dt;
  bool wasHidden = false;
  int hides = 0;
  float lastSeen = 0;
  while (handle.Valid() && Time::time() - born < 40) {
    bool hidden = Hidden();
    if (hidden && !wasHidden) hides++;
    wasHidden = hidden;
    lastSeen = Time::time();
    if (Time::time() - born < 30) {
      ASSERT_FALSE(hidden);
    }
    Frame();
  }
  EXPECT_FALSE(handle.Valid());
  EXPECT_EQ(hides, 10);
  EXPECT_TRUE(wasHidden);  // gone at the end of a hide phase, never shown again
  EXPECT_NEAR(lastSeen - born, 30 + 9 * 0.5f + 0.25f, step);
  auto expired = Events("pickup_expire");
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_NE(expired[0].find("\"type\":\"Laser\""), std::string::npos);
}

TEST_F(PickupTest, CollectedWhileHiddenByTheVehicleOnly) {
  RunSeconds(30.1f);
  ASSERT_TRUE(Hidden());
  GameObject* enemy = Toucher("Enemy");
  pickup->OnTriggerEnter(*collider);
  EXPECT_EQ(receiver->calls, 0);
  enemy->Destroy();
  Toucher("Player");
  pickup->OnTriggerEnter(*collider);
  pickup->OnTriggerEnter(*collider);  // a second report in the same step pays nothing more
  EXPECT_EQ(receiver->calls, 1);
  EXPECT_EQ(receiver->lastType, PickupType::Laser);
  EXPECT_TRUE(receiver->pickupStillThere);
  Frame();
  EXPECT_FALSE(handle.Valid());
  EXPECT_EQ(Events("pickup_collect").size(), 1u);
  EXPECT_TRUE(Events("pickup_expire").empty());
}

}  // namespace
}  // namespace lf
