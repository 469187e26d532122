// The vehicle's health, armour, damage and death, and the power-ups it applies.
#include <string>

#include "support/game_fixture.h"
#include "core/enemy_record.h"
#include "core/damage.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui.h"
#include "pickups/grinder.h"
#include "player/health_controller.h"
#include "player/player_controller.h"
#include "score/game_over_controller.h"
#include "score/score_controller.h"

namespace lf::testing {
namespace {

// Drives a small player rig through the "TakeDamage" message, SendDamage and direct calls, then
// reads back the controller's fields, the traced events, the HUD texts and the sprite's colour.
// The fixture builds the rig and the HUD anew for each test and keeps pointers into them, so the
// tests set health and armour directly before they hit. The recorder sits on the turret and counts
// the stop messages that arrive there. Effects spread over time, such as the flash and the beeps,
// need Frame calls between the hit and the check.
class StopRecorder : public Component {
  LF_COMPONENT(StopRecorder)
 public:
  static void RegisterMessages(MessageTable<StopRecorder>& m) {
    m.On("StartShooting", &StopRecorder::Start);
    m.On("StopShooting", &StopRecorder::Stop);
  }
  void Start() {}
  void Stop() { stops++; }
  int stops = 0;
};

class PlayerHealthTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const Template* hurt = Define("HealthTestSound", [](GameObject& o) { o.Add<SoundObject>(); });
    (void)hurt;
    scene().Build([&] {
      GameObject& scoreObject = scene().CreateObject("Score");
      score = &scoreObject.Add<ScoreController>();
      GameObject& hud = scene().CreateObject("HUD");
      hud.Add<UICanvas>();
      GameObject& corner = scene().CreateObject("HealthHud", &hud);
      corner.Add<HealthController>();
      healthText = &scene().CreateObject("HealthText", &corner).Add<UIText>();
      armorText = &scene().CreateObject("ArmorText", &corner).Add<UIText>();

      GameObject& root = scene().CreateObject("Player");
      root.SetTag("Player");
      pc = &root.Add<PlayerController>();
      pc->rb = &root.Add<Rigidbody>();
      root.Add<CircleCollider>();
      // Made before the other children, so it is the root's first child: the death test expects
      // that one to be gone while the turret and the grinder stay.
      scene().CreateObject("Shadow", &root);
      GameObject& body = scene().CreateObject("PlayerBody", &root);
      pc->playerBodySprite = &body.Add<SpriteRenderer>();
      GameObject& turret = scene().CreateObject("PlayerTurret", &root);
      pc->playerTurretSprite = &turret.Add<SpriteRenderer>();
      recorder = &turret.Add<StopRecorder>();
      GameObject& grinderObject = scene().CreateObject("Grinder", &root);
      grinder = &grinderObject.Add<GrinderController>();
      // The controller and the fixture share this one grinder, so a test that sets grinderActive
      // changes what the controller sees.
      pc->grinder = grinder;
      pc->playerBody = body.handle();
      pc->playerTurret = turret.handle();
    });
    Frame();
  }

  PlayerController* pc = nullptr;
  ScoreController* score = nullptr;
  GrinderController* grinder = nullptr;
  StopRecorder* recorder = nullptr;
  UIText* healthText = nullptr;
  UIText* armorText = nullptr;
};

// One hit and the state it must leave. Armour 30 against a hit of 50 absorbs 30, and the other 20
// bring health from 100 to 80. The multiplier drops to 1 just when some of the hit reaches health,
// so armour 10 against a hit of 10 keeps it.
struct HitCase {
  int armor, health, hit;
  int armorAfter, healthAfter;
  bool resetsMultiplier;
};

TEST_F(PlayerHealthTest, ArmourTakesTheHitFirstAndHealthWhatArmourCannot) {
  const HitCase cases[] = {
      {30, 100, 10, 20, 100, false},                          // absorbed whole
      {30, 100, 50, 0, 80, true},                             // breaks through
      {0, 100, 10, 0, 90, true},     {0, 5, 10, 0, 0, true},  // dies, health floors at 0
      {10, 100, 10, 0, 100, false},                           // exactly used up
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE("armour " + std::to_string(c.armor) + " hit " + std::to_string(c.hit));
    pc->armor = c.armor;
    pc->health = c.health;
    // The cases share one controller and the fourth one kills it, so the flag is cleared before
    // each hit.
    pc->isDead = false;
    // A start value other than 1, so that finding 1 after the hit can only mean a reset.
    score->scoreMultiplier = 2.5f;
    Send(&pc->gameObject(), "TakeDamage", int32_t(c.hit));
    EXPECT_EQ(pc->armor, c.armorAfter);
    EXPECT_EQ(pc->health, c.healthAfter);
    EXPECT_EQ(score->scoreMultiplier == 1.0f, c.resetsMultiplier);
  }
}

TEST_F(PlayerHealthTest, TheGrinderBlocksEverythingButTheRemovalAmount) {
  grinder->grinderActive = true;
  // Counted before the blocked hit: it must leave no trace event, as well as no loss of health.
  size_t traced = Events("player_damage").size();
  Send(&pc->gameObject(), "TakeDamage", int32_t(10));
  EXPECT_EQ(pc->health, 100);
  EXPECT_EQ(Events("player_damage").size(), traced);
  // The grinder is still active here, yet this amount goes through and takes all 100 points.
  Send(&pc->gameObject(), "TakeDamage", int32_t(9999));
  EXPECT_EQ(pc->health, 0);
  EXPECT_TRUE(pc->isDead);
}

TEST_F(PlayerHealthTest, DeathHappensOnceAndLeavesTheTurretAndGrinderInPlace) {
  GameObject& root = pc->gameObject();
  pc->health = 5;
  // The test checks the difference, so stop messages sent during the setup do not count.
  int stopsBefore = recorder->stops;
  Send(&root, "TakeDamage", int32_t(10));
  EXPECT_TRUE(pc->isDead);
  EXPECT_EQ(recorder->stops, stopsBefore + 1);  // the guns stop at death
  EXPECT_EQ(Events("player_death").size(), 1u);
  Send(&root, "TakeDamage", int32_t(10));  // a late hit: no second death
  // The frame gives removals that wait for the end of a frame time to happen before the collider
  // and the children are looked up.
  Frame();
  EXPECT_EQ(Events("player_death").size(), 1u);
  EXPECT_EQ(root.Get<CircleCollider>(), nullptr);
  EXPECT_EQ(root.FindChild("Shadow"), nullptr);  // the first child went
  ASSERT_NE(root.FindChild("PlayerTurret"), nullptr);
  EXPECT_FALSE(root.FindChild("PlayerTurret")->activeSelf());
  EXPECT_NE(root.FindChild("Grinder"), nullptr);
}

TEST_F(PlayerHealthTest, HitsAndDeathNameWhatDealtThemAndTheVehicleKeepsTheLast) {
  GameObject& root = pc->gameObject();
  // Enough to survive the first two hits, 30 to 20 to 15, so that the third is the one that kills.
  pc->health = 30;
  SendDamage(&root, 10, FindEnemyRecord("DoomGuy")->Source());
  EXPECT_EQ(pc->lastDamageSource, "DoomGuyController");
  // An ASSERT, because the next line indexes the first event and must not run on an empty list.
  ASSERT_EQ(Events("player_damage").size(), 1u);
  EXPECT_NE(Events("player_damage")[0].find("\"source\":\"DoomGuyController\""), std::string::npos);

  Send(&root, "TakeDamage", int32_t(5));  // a hit that names nobody leaves no stale name behind
  EXPECT_EQ(pc->lastDamageSource, "");

  SendDamage(&root, 9999, sources::kPit);
  ASSERT_TRUE(pc->isDead);
  EXPECT_EQ(pc->lastDamageSource, "Pit");  // what ended the run
  ASSERT_EQ(Events("player_death").size(), 1u);
  EXPECT_NE(Events("player_death")[0].find("\"source\":\"Pit\""), std::string::npos);
  EXPECT_EQ(CurrentDamageSource(), "");  // only for the length of the call
}

TEST_F(PlayerHealthTest, PickupsAddPointsCappedAtAHundredAndTheHudShowsPlainNumbers) {
  pc->health = 80;
  // 80 + 50 would be 130; the cap holds it at 100.
  pc->AddHealth(50);
  pc->AddArmor(25);
  EXPECT_EQ(pc->health, 100);
  EXPECT_EQ(pc->armor, 25);
  // No frame runs between the pickups and this check, so the calls themselves have to update the
  // texts.
  EXPECT_EQ(healthText->text(), "100");
  EXPECT_EQ(armorText->text(), "25");
  pc->AddArmor(0);
  EXPECT_EQ(pc->armor, 25);
}

TEST_F(PlayerHealthTest, TheFlashFadesFromRedToWhiteInAboutHalfASecond) {
  Send(&pc->gameObject(), "TakeDamage", int32_t(1));
  SpriteRenderer* body = pc->playerBodySprite.Get();
  EXPECT_LT(body->color.g, 0.1f);
  // A quarter of a second at 60 frames a second, half of the fade, so green is near 0.5. The 20
  // frames below bring the total to 35, past the half second, where the colour must be exactly
  // white.
  Frame(15);
  EXPECT_GT(body->color.g, 0.4f);
  EXPECT_LT(body->color.g, 0.6f);
  Frame(20);
  EXPECT_EQ(body->color, Color::White());
}

TEST_F(PlayerHealthTest, LowHealthBeepsEveryOneAndAHalfSecondsBelowFifty) {
  // Counts over the whole trace each time, so the result is a running total and silence shows as
  // an unchanged number.
  auto beeps = [&] {
    int n = 0;
    for (const std::string& l : Events("sound"))
      if (l.find("\"LowHealth\"") != std::string::npos) n++;
    return n;
  };
  // No sound pool in this scene: count the watcher's checks through a pool of one sound.
  const Template* low = Define("LowHealth", [](GameObject& o) { o.Add<SoundObject>(); });
  MakeSoundPool({low});
  pc->health = 40;
  // 40 + 9 = 49, one point under the limit: health and armour count together.
  pc->armor = 9;
  // Six seconds hold four beeps at one every 1.5 seconds; the bounds of 3 and 5 leave room for
  // where the first one falls.
  Frame(60 * 6);
  int noisy = beeps();
  EXPECT_GE(noisy, 3);
  EXPECT_LE(noisy, 5);
  pc->armor = 10;  // total 50: silent
  // Four seconds are long enough for at least two more beeps if the watcher still counted 50 as
  // low.
  Frame(60 * 4);
  EXPECT_EQ(beeps(), noisy);
}

}  // namespace
}  // namespace lf::testing
