// The power-up timer bars: one bar per kind, reused full after hiding, at most one
// weapon bar shown, and the effect switched off through the player when a bar runs out.
#include "pickups/power_ups.h"

#include "support/loop_fixture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"

namespace lf {
namespace {

/// Stands in for the vehicle's side of an expiry: records the kinds switched off.
class DisableRecorder : public Component {
  LF_COMPONENT(DisableRecorder)
 public:
  static void RegisterMessages(MessageTable<DisableRecorder>& m) {
    m.On("DisablePowerUp", &DisableRecorder::DisablePowerUp);
  }
  void DisablePowerUp(int type) { disabled.push_back(PickupType(type)); }
  std::vector<PickupType> disabled;
};

class PowerUpsTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    barTemplate = {"PowerUpTimer", [](GameObject& root) {
                     root.Add<UIRect>();
                     PowerUpController& bar = root.Add<PowerUpController>();
                     GameObject& fill = root.scene().CreateObject("Fill", &root);
                     fill.Add<UIRect>().Stretch();
                     bar.barImage = fill.handle();
                     bar.icon = &root.scene().CreateObject("Icon", &root).Add<UIImage>();
                   }};
    hub = &scene().CreateObject("PowerUps").Add<PowerUpTimerControllerHub>();
    hub->powerUpTimer = &barTemplate;
    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.Add<PlayerController>().SetEnabled(false);
    recorder = &vehicle.Add<DisableRecorder>();
    Frame();
  }
  /// A collected pickup of that kind, as the vehicle hands it to the hub.
  Pickup& Collect(PickupType type, bool isGun, float duration) {
    GameObject& o = scene().CreateObject("Pickup");
    Pickup& p = o.Add<Pickup>();
    p.type = type;
    p.isGun = isGun;
    p.timeToRemainActive = duration;
    p.sprite = &o.Add<SpriteRenderer>();
    p.sprite->sprite = &icon;
    hub->AddPickup(&p);
    o.Destroy();
    return p;
  }
  PowerUpController* Bar(PickupType type) {
    for (auto& b : hub->currentPickups)
      if (b->type == type) return b.Get();
    return nullptr;
  }
  bool Shown(PickupType type) {
    PowerUpController* b = Bar(type);
    return b && b->gameObject().activeSelf();
  }
  int ShownGunBars() {
    int n = 0;
    for (auto& b : hub->currentPickups) n += b->isGun && b->gameObject().activeSelf();
    return n;
  }

  Template barTemplate;
  PowerUpTimerControllerHub* hub = nullptr;
  DisableRecorder* recorder = nullptr;
  Sprite icon;
};

TEST_F(PowerUpsTest, ABarShrinksOverItsDurationThenSwitchesTheEffectOffAndHidesAtFull) {
  Collect(PickupType::Grinder, false, 2);
  PowerUpController* bar = Bar(PickupType::Grinder);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->icon->sprite, &icon);
  RunSeconds(1);
  GameObject* fill = bar->barImage.Get();
  EXPECT_NEAR(fill->localScale().x, 0.5f, 0.02f);
  EXPECT_TRUE(recorder->disabled.empty());
  RunSeconds(1.05f);
  EXPECT_FALSE(Shown(PickupType::Grinder));
  EXPECT_EQ(fill->localScale().x, 1.0f);
  EXPECT_EQ(bar->percentage, 1.0f);
  EXPECT_EQ(recorder->disabled, (std::vector<PickupType>{PickupType::Grinder}));
  EXPECT_EQ(Events("powerup_off").size(), 1u);
}

TEST_F(PowerUpsTest, AWeaponHidesTheOtherWeaponBarSilentlyAndLeavesTheTimedOnes) {
  Collect(PickupType::Triforcater, false, 10);
  Collect(PickupType::MachineGun, true, 10);
  RunSeconds(1);
  Collect(PickupType::Laser, true, 5);
  EXPECT_FALSE(Shown(PickupType::MachineGun));
  EXPECT_TRUE(Shown(PickupType::Laser));
  EXPECT_TRUE(Shown(PickupType::Triforcater));
  EXPECT_EQ(ShownGunBars(), 1);
  EXPECT_TRUE(recorder->disabled.empty());  // NewGun already replaced the machine gun
  RunSeconds(5.1f);
  // The laser runs out: the player goes back to the basic gun through DisablePowerUp.
  EXPECT_EQ(recorder->disabled, (std::vector<PickupType>{PickupType::Laser}));
  EXPECT_TRUE(Shown(PickupType::Triforcater));
}

TEST_F(PowerUpsTest, OneBarPerKindReusedFullWithTheDurationOfTheFirstPickup) {
  Collect(PickupType::MachineGun, true, 4);
  PowerUpController* machineGun = Bar(PickupType::MachineGun);
  RunSeconds(2);
  Collect(PickupType::Penetrator, true, 4);
  RunSeconds(3);
  Collect(PickupType::MachineGun, true, 20);  // hidden by the penetrator, shown again
  EXPECT_EQ(Bar(PickupType::MachineGun), machineGun);
  EXPECT_EQ(hub->currentPickups.size(), 2u);
  EXPECT_TRUE(Shown(PickupType::MachineGun));
  EXPECT_EQ(ShownGunBars(), 1);
  EXPECT_EQ(machineGun->timeToLive, 4.0f);
  Frame();
  EXPECT_NEAR(machineGun->barImage.Get()->localScale().x, 1.0f, 0.01f);
  RunSeconds(2);
  Collect(PickupType::MachineGun, true, 4);  // the running weapon again: refilled
  Frame();
  EXPECT_NEAR(machineGun->barImage.Get()->localScale().x, 1.0f, 0.01f);
  EXPECT_TRUE(recorder->disabled.empty());
}

TEST_F(PowerUpsTest, ShownBarsStackWithoutGaps) {
  Collect(PickupType::Grinder, false, 1);
  Collect(PickupType::Triforcater, false, 10);
  Collect(PickupType::Laser, true, 10);
  RunSeconds(1.1f);  // the grinder's bar has gone
  EXPECT_EQ(Bar(PickupType::Triforcater)->gameObject().Get<UIRect>()->position.y, 0.0f);
  EXPECT_EQ(Bar(PickupType::Laser)->gameObject().Get<UIRect>()->position.y, hub->barSpacing);
}

}  // namespace
}  // namespace lf
