// Guns: the cadence, tri-shot, weapon changes with their sprites, the continuous sound
// and the muzzle flash.
#include "weapons/gun_controller.h"

#include "support/game_fixture.h"
#include "engine/render/sprite.h"

namespace lf::testing {
namespace {

/// A projectile that only remembers how it was handed out.
class TestShot : public Component {
  LF_COMPONENT(TestShot)
 public:
  // The pool's copy is told it is live by the "EnableBullet" message, so without this entry
  // enables and the recorded pose would keep their defaults and the placement tests would compare
  // zeros.
  static void RegisterMessages(MessageTable<TestShot>& m) { m.On("EnableBullet", &TestShot::EnableBullet); }
  void EnableBullet() {
    enables++;
    // The pose is copied as the message arrives, so a test still sees how the barrel aimed the
    // shot after the copy has been moved or deactivated.
    rotationAtEnable = gameObject().rotation();
    positionAtEnable = gameObject().position2();
  }
  int enables = 0;
  float rotationAtEnable = 0;
  Vec2 positionAtEnable;
};

// Gives each weapon hand-made data with the same cadence and no spread, so a test changes one
// field and sees that field's effect alone. It needs GameTest's engine, and so calls the base
// SetUp first.
class GunTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int i = 0; i < kGunsCount; i++) {
      sprites[i][0].name = std::string(GunsName(Guns(i)));
      sprites[i][1].name = std::string(GunsName(Guns(i))) + "_Tri";
      GunData& d = data[i];
      d.gunType = Guns(i);
      d.normalSprite = &sprites[i][0];
      d.upgradedSprite = &sprites[i][1];
      // Half a second is exact in binary, which the equality case of the cadence test relies on.
      d.timeBetweenShots = 0.5f;
      d.maxSpread = 0;
      d.projectileName = "GunTestShot";
      d.soundName = "GunTestSound";
      d.useMuzzleFlash = true;
    }
    loop.samples.assign(4800, 0.1f);
    // Flamer is the one weapon here with a continuous sound and Laser the one without a flash; the
    // tests on those two features pick their weapon by this.
    data[int(Guns::Flamer)].useSpecialSound = true;
    data[int(Guns::Flamer)].specialSound = &loop;
    data[int(Guns::Laser)].useMuzzleFlash = false;

    clip.samples.assign(4800, 0.1f);
    // The builder captures this pointer by value because it runs later, when a pool makes a copy
    // and SetUp's locals are gone; the clip itself is a member and still there.
    AudioClip* c = &clip;
    MakeObjectPool({Define("GunTestShot", [](GameObject& o) { o.Add<TestShot>(); })});
    auto sound = [c](GameObject& o) {
      o.Add<AudioSource>().clip = c;
      o.Add<SoundObject>();
    };
    MakeSoundPool({Define("GunTestSound", sound), Define("ItemPickup", sound)});

    // The turret: controller and sprite on the turret, three barrels and the flash below.
    scene().Build([&] {
      GameObject& t = scene().CreateObject("PlayerTurret");
      turret = &t;
      controller = &t.Add<GunController>();
      controller->sr = &t.Add<SpriteRenderer>();
      for (int i = 0; i < kGunsCount; i++) controller->gunData.push_back(&data[i]);
      const char* names[3] = {"LeftGun", "MainGun", "RightGun"};
      float angles[3] = {20, 0, -20};
      Gun* guns[3];
      for (int i = 0; i < 3; i++) {
        GameObject& g = scene().CreateObject(names[i], &t);
        // The barrels sit at x = -0.3, 0 and 0.3: for i = 0, (0 - 1) * 0.3 = -0.3. The main barrel
        // has no angle of its own, so its world rotation is the turret's, which the spread test
        // subtracts as a plain 90.
        g.SetLocalPosition(Vec2(float(i - 1) * 0.3f, -0.8f));
        g.SetLocalRotation(angles[i]);
        guns[i] = &g.Add<Gun>();
      }
      controller->leftGun = guns[0];
      controller->mainGun = guns[1];
      controller->rightGun = guns[2];
      // Only the main barrel gets a source for the continuous sound, hence the tests look for it
      // there even though all three barrels change weapon.
      guns[1]->specialSoundSource = &guns[1]->gameObject().Add<AudioSource>();
      GameObject& flash = scene().CreateObject("MuzzleFlash", &t);
      flash.Add<MuzzleFlashController>();
      controller->muzzleFlash = flash.handle();
    });
    Frame();  // the turret's first run: basic gun, flash hidden
  }

  // Frames of 0.25 s keep every game time exact, so the cadence's equality case is met.
  void Quarter(int n = 1) {
    for (int i = 0; i < n; i++) engine->Frame(0.25f);
  }
  Gun& main() { return *controller->mainGun; }
  /// Lets every barrel fire in the next frame.
  void Ready() {
    // With a cadence of 0.5 s, a last shot at -1 makes the next one due after -0.5, which lies
    // before every game time, even 0.
    for (Gun* g : {controller->leftGun.Get(), controller->mainGun.Get(), controller->rightGun.Get()})
      g->timeOfLastShot = -1;
  }
  // Equals the number of shots fired only while no shot is deactivated: TestShot stays active by
  // itself, so each shot needs a new copy. A test that switches shots off must not count this way.
  size_t Shots() const { return ObjectPool::current->CopyCount("GunTestShot"); }
  const Sprite* turretSprite() const { return controller->sr->sprite; }

  // The controller, barrels and sound sources keep plain pointers into these arrays and clips.
  // They outlive their users because GameTest::TearDown destroys the engine before the fixture's
  // members go.
  Sprite sprites[kGunsCount][2];
  GunData data[kGunsCount];
  AudioClip clip, loop;
  GameObject* turret = nullptr;
  GunController* controller = nullptr;
};

TEST_F(GunTest, StartsOnTheBasicGunWithTheFlashHidden) {
  for (Gun* g : {controller->leftGun.Get(), controller->mainGun.Get(), controller->rightGun.Get()}) {
    EXPECT_EQ(g->gunData, &data[0]);
    EXPECT_EQ(g->gunController, controller);
  }
  EXPECT_EQ(turretSprite(), &sprites[0][0]);
  EXPECT_FALSE(controller->muzzleFlash.Get()->activeSelf());
}

TEST_F(GunTest, ACadenceMetExactlyDoesNotFireAndTheNextFrameDoes) {
  // SetUp already ran a frame of 1/60 s; without the reset the clock would never land exactly on
  // 0.5.
  Time::Reset();
  main().timeOfLastShot = 0;
  controller->StartShooting();
  Quarter(2);  // game time 0.5 = 0 + 0.5: equal, no shot
  EXPECT_EQ(Shots(), 0u);
  Quarter();  // 0.75
  EXPECT_EQ(Shots(), 1u);
  EXPECT_FLOAT_EQ(main().timeOfLastShot, 0.75f);
  Quarter(2);  // 1.25 = 0.75 + 0.5
  EXPECT_EQ(Events("shot").size(), 1u);
  Quarter();
  EXPECT_EQ(Events("shot").size(), 2u);
  EXPECT_NE(Events("shot")[0].find("\"weapon\":\"BasicGun\",\"gun\":\"main\""), std::string::npos);
}

TEST_F(GunTest, AShotIsPlacedAtItsBarrelTurnedWithinTheSpreadAndEnabled) {
  data[0].maxSpread = 10;
  // A turned turret shows that the shot takes the barrel's world rotation: with a spread of 10 its
  // angle must lie between 80 and 100.
  turret->SetRotation(90);
  controller->StartShooting();
  float lo = 1000, hi = -1000;
  // GameTest seeds the random streams with 7, so the forty angles are the same on every run and
  // the bounds of 3 degrees below cannot pass or fail by luck.
  for (int i = 0; i < 40; i++) {
    main().timeOfLastShot = -1;
    Frame();
    auto* shot = main().lastShotFired.Get()->Get<TestShot>();
    EXPECT_NEAR(Vec2::Distance(shot->positionAtEnable, main().gameObject().position2()), 0, 1e-5f);
    float off = shot->rotationAtEnable - 90;
    lo = std::min(lo, off);
    hi = std::max(hi, off);
    // Switching the shot off hands its copy back to the pool.
    shot->gameObject().SetActive(false);
  }
  EXPECT_GE(lo, -10.0f);
  EXPECT_LE(hi, 10.0f);
  EXPECT_LT(lo, -3.0f);  // the spread is used, both ways
  EXPECT_GT(hi, 3.0f);
}

TEST_F(GunTest, TriShotFiresThreeInOneFrameEachWithItsOwnSpreadAndSound) {
  data[0].maxSpread = 5;
  controller->StartShooting();
  Ready();
  Frame();
  EXPECT_EQ(Shots(), 1u);  // tri-shot off: the main gun alone
  controller->GetTriShot();
  EXPECT_EQ(turretSprite(), &sprites[0][1]);
  // The single shot before has sounded too, so the three new sounds are counted from here.
  size_t soundsBefore = Events("sound").size();
  Ready();
  Frame();
  EXPECT_EQ(Shots(), 4u);
  EXPECT_EQ(Events("sound").size(), soundsBefore + 3);
  float offsets[3];
  int i = 0;
  // Subtracting each barrel's own rotation removes the 20, 0 and -20 degrees between them and
  // leaves the spread alone.
  for (Gun* g : {controller->leftGun.Get(), controller->mainGun.Get(), controller->rightGun.Get()})
    offsets[i++] = g->lastShotFired.Get()->Get<TestShot>()->rotationAtEnable - g->gameObject().rotation();
  // Fails only when all three offsets are equal, the sign of one draw shared by the barrels.
  EXPECT_FALSE(offsets[0] == offsets[1] && offsets[1] == offsets[2]);
  auto shots = Events("shot");
  ASSERT_EQ(shots.size(), 4u);
  // Entry 0 is the lone shot from before tri-shot; of the three that follow, the main gun's comes
  // first, then left and right.
  EXPECT_NE(shots[2].find("\"gun\":\"left\""), std::string::npos);
  EXPECT_NE(shots[3].find("\"gun\":\"right\""), std::string::npos);
}

TEST_F(GunTest, WeaponChangesMoveEveryBarrelRestartTheCadenceAndKeepTheTriShotSprite) {
  for (const WeaponRecord& c : kWeapons) {
    // A weapon without a pickup type cannot be passed to NewGun. The sound count at the end,
    // kGunsCount with the laser taken twice, means exactly one weapon is skipped.
    if (!c.pickup) continue;
    SCOPED_TRACE(std::string(c.name));
    // An unlikely value, so that reading 0 afterwards proves NewGun wrote it.
    main().timeOfLastShot = 99;
    controller->NewGun(*c.pickup);
    for (Gun* g : {controller->leftGun.Get(), controller->mainGun.Get(), controller->rightGun.Get()})
      EXPECT_EQ(g->gunData, &data[int(c.gun)]);
    EXPECT_EQ(main().timeOfLastShot, 0);
    EXPECT_EQ(turretSprite(), &sprites[int(c.gun)][0]);
    controller->GunExpire();
    EXPECT_EQ(turretSprite(), &sprites[0][0]);
  }
  controller->NewGun(PickupType::Laser);
  controller->GetTriShot();
  EXPECT_EQ(turretSprite(), &sprites[int(Guns::Laser)][1]);
  controller->GunExpire();  // the basic gun's upgraded sprite while tri-shot lasts
  EXPECT_EQ(turretSprite(), &sprites[0][1]);
  controller->LoseTriShot();
  EXPECT_EQ(turretSprite(), &sprites[0][0]);
  // "ItemPickup" for each NewGun: every gun pickup's, and the laser's again.
  EXPECT_EQ(Events("sound").size(), size_t(kGunsCount));
}

TEST_F(GunTest, APickupThatIsNoGunOnlyPlaysItsSoundAndStopsTheContinuousSound) {
  controller->NewGun(PickupType::Flamer);
  controller->StartShooting();
  Ready();
  Frame();
  AudioSource* roar = main().specialSoundSource.Get();
  // Checked first, since the silence after the shield pickup means something only if the sound was
  // playing.
  EXPECT_TRUE(roar->isPlaying());
  EXPECT_EQ(roar->clip, &loop);
  controller->NewGun(PickupType::Shield);
  EXPECT_FALSE(roar->isPlaying());
  EXPECT_EQ(controller->currentGun(), Guns::Flamer);
  EXPECT_NE(Events("sound").back().find("ItemPickup"), std::string::npos);
}

TEST_F(GunTest, TheContinuousSoundReplacesShotSoundsAndStopsWithTheFire) {
  controller->NewGun(PickupType::Flamer);
  // Taken after NewGun, whose own "ItemPickup" sound would otherwise be counted as a shot's.
  size_t sounds = Events("sound").size();
  controller->StartShooting();
  Ready();
  Frame();
  Ready();
  Frame();
  EXPECT_EQ(Shots(), 2u);
  EXPECT_EQ(Events("sound").size(), sounds);  // no pooled sound per shot
  EXPECT_TRUE(main().specialSoundSource->isPlaying());
  controller->StopShooting();
  // The sound is checked one frame after StopShooting, not right after the call.
  Frame();
  EXPECT_FALSE(main().specialSoundSource->isPlaying());
}

TEST_F(GunTest, TheMuzzleFlashShowsAfterAShotForAboutTwoFrames) {
  controller->StartShooting();
  Ready();
  Frame();
  GameObject* flash = controller->muzzleFlash.Get();
  EXPECT_TRUE(flash->activeSelf());
  controller->StopShooting();
  int frames = 0;
  // The limit of 10 ends the loop if the flash never hides; the upper bound below then reports it.
  while (flash->activeSelf() && frames < 10) {
    Frame();
    frames++;
  }
  EXPECT_GE(frames, 2);
  EXPECT_LE(frames, 3);

  controller->NewGun(PickupType::Laser);  // a weapon without the flash
  controller->StartShooting();
  // NewGun set the last shot to 0 and the clock is only a few frames in, well short of 0.5 s.
  // Without this call no shot would be fired, and a hidden flash would prove nothing.
  Ready();
  Frame();
  EXPECT_FALSE(flash->activeSelf());
}

}  // namespace
}  // namespace lf::testing
