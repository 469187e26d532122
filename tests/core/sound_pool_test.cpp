// Sound objects: placed and played by the pool, self-disabling after the clip's length of
// game time (and not while paused); the music loop that survives scene loads.
#include "core/sound_pool.h"

#include "engine/audio/audio_source.h"
#include "support/game_fixture.h"

namespace lf::testing {
namespace {

class SoundPoolTest : public GameTest {
 protected:
  // The template's pitch of 0.5 lies outside the 0.95 to 1.05 the pool picks from, so a test can
  // tell a pitch set by the pool from one left alone. The copies point at the fixture's own clip,
  // which therefore has to stay a member and not a local of SetUp.
  void SetUp() override {
    GameTest::SetUp();
    clip.name = "Blip";
    clip.samples.assign(size_t(kMixRate / 10), 0.1f);  // 0.1 s
    AudioClip* c = &clip;
    blip = Define("SoundTestBlip", [c](GameObject& o) {
      auto& s = o.Add<AudioSource>();
      s.clip = c;
      s.pitch = 0.5f;
      o.Add<SoundObject>();
    });
  }
  AudioClip clip;
  const Template* blip = nullptr;
};

TEST_F(SoundPoolTest, PlaysAtThePlaceAndGivesOverlappingPlaysTheirOwnCopies) {
  SoundPool& pool = MakeSoundPool({blip});
  GameObject* a = pool.Instantiate("SoundTestBlip", Vec3(3, 4, 0));
  ASSERT_TRUE(a);
  auto* so = a->Get<SoundObject>();
  EXPECT_TRUE(so->canDisable);
  EXPECT_FLOAT_EQ(so->clipLength, 0.1f);
  float pitch = a->Get<AudioSource>()->pitch;
  // The template's 0.5 has been replaced by a value within five percent of normal pitch.
  EXPECT_GE(pitch, 0.95f);
  EXPECT_LE(pitch, 1.05f);
  EXPECT_EQ(a->position2(), Vec2(3, 4));

  // The first copy is still playing and so not free, which forces a second one.
  GameObject* b = pool.Instantiate("SoundTestBlip", Vec3(0, 0, 0));
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.CopyCount("SoundTestBlip"), 2u);
  ASSERT_EQ(Events("sound").size(), 2u);
  EXPECT_NE(Events("sound")[0].find("\"name\":\"SoundTestBlip\",\"x\":3,\"y\":4"), std::string::npos);
  // An unknown name gives null and leaves no trace event: the count below is still the two real
  // plays.
  EXPECT_EQ(pool.Instantiate("Nothing", Vec3()), nullptr);
  EXPECT_EQ(Events("sound").size(), 2u);
}

TEST_F(SoundPoolTest, WithEveryAllowedCopyPlayingASoundIsNotPlayedNorTraced) {
  SoundPool& pool = MakeSoundPool({blip});
  // The limits go by the template's place in the list given to MakeSoundPool. With a limit of 1
  // and that copy still playing, the second request gets null, makes no copy and writes no event.
  pool.maxCopies = {1};
  ASSERT_TRUE(pool.Instantiate("SoundTestBlip", Vec3()));
  EXPECT_EQ(pool.Instantiate("SoundTestBlip", Vec3(1, 1, 0)), nullptr);
  EXPECT_EQ(pool.CopyCount("SoundTestBlip"), 1u);
  EXPECT_EQ(Events("sound").size(), 1u);
}

TEST_F(SoundPoolTest, DisablesItselfInTheFirstFrameAfterTheClipAndIsReusedMoved) {
  SoundPool& pool = MakeSoundPool({blip});
  Frame();  // game time 1/60
  GameObject* a = pool.Instantiate("SoundTestBlip", Vec3(1, 1, 0));
  float start = Time::time();
  int frames = 0;
  // At 1/60 s a frame, the 0.1 s clip spans about six frames, so the copy should go off around the
  // seventh. The limit of 100 keeps a copy that never disables itself from hanging the test.
  while (a->activeSelf() && frames < 100) {
    Frame();
    frames++;
    if (a->activeSelf()) {
      EXPECT_LE(Time::time(), start + 0.1f);
    }
  }
  EXPECT_GT(Time::time(), start + 0.1f);
  EXPECT_FALSE(a->Get<SoundObject>()->canDisable);

  // The disabled copy is free again, so the pool hands back the same object at the new position
  // and the count stays at one.
  EXPECT_EQ(pool.Instantiate("SoundTestBlip", Vec3(5, 6, 0)), a);
  EXPECT_EQ(a->position2(), Vec2(5, 6));
  EXPECT_EQ(pool.CopyCount("SoundTestBlip"), 1u);
}

TEST_F(SoundPoolTest, NothingDisablesItselfWhileGameTimeStandsStill) {
  SoundPool& pool = MakeSoundPool({blip});
  Frame();
  GameObject* a = pool.Instantiate("SoundTestBlip", Vec3());
  Time::SetTimeScale(0);
  // Sixty frames would be a whole second, ten times the clip's length, if game time were running.
  Frame(60);
  EXPECT_TRUE(a->activeSelf());
  Time::SetTimeScale(1);
  // Eight frames are about 0.133 s, just past the clip's 0.1 s.
  Frame(8);
  EXPECT_FALSE(a->activeSelf());
}

TEST_F(SoundPoolTest, WithoutPitchKeepsThePitchTheCopyAlreadyHas) {
  SoundPool& pool = MakeSoundPool({blip});
  GameObject* a = pool.InstantiateWithoutPitch("SoundTestBlip", Vec3());
  EXPECT_FLOAT_EQ(a->Get<AudioSource>()->pitch, 0.5f);  // the template's
  // Disabling the copy by hand frees it, so the next play reuses this object. With a second copy,
  // the pitch read through a would say nothing about that play.
  a->SetActive(false);
  pool.Instantiate("SoundTestBlip", Vec3());
  float random = a->Get<AudioSource>()->pitch;
  a->SetActive(false);
  pool.InstantiateWithoutPitch("SoundTestBlip", Vec3());
  EXPECT_FLOAT_EQ(a->Get<AudioSource>()->pitch, random);  // the last play's
}

TEST_F(SoundPoolTest, ASecondMusicLoopRemovesItselfAndTheFirstPlaysOn) {
  auto makeLoop = [&] {
    GameObject* made = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("MainMusicLoop");
      made = &o;
      o.Add<MusicLoop>();
      auto& s = o.Add<AudioSource>();
      s.clip = &clip;
      s.loop = true;
      s.bus = Bus::Music;
      s.playOnAwake = true;
    });
    return made;
  };
  GameObject* first = makeLoop();
  MusicLoop* instance = MusicLoop::current;
  ASSERT_EQ(instance, first->Get<MusicLoop>());
  GameObject* second = makeLoop();
  // No frame has run since the second loop was built, so it must have given way during the build.
  // It is only marked for removal, which is why its components can still be read here.
  EXPECT_TRUE(second->markedForRemoval());
  EXPECT_FALSE(second->Get<AudioSource>()->isActiveAndEnabled());
  EXPECT_EQ(MusicLoop::current, instance);
  EXPECT_TRUE(first->survivesLoad());
  Frame();
  // The duplicate's removal must not clear the pointer that belongs to the first loop.
  EXPECT_EQ(MusicLoop::current, instance);

  // Once the registered loop is gone, current has to return to null, or the third loop would take
  // itself for a duplicate.
  first->Destroy();
  Frame();
  EXPECT_EQ(MusicLoop::current, nullptr);
  GameObject* third = makeLoop();
  EXPECT_EQ(MusicLoop::current, third->Get<MusicLoop>());
}

}  // namespace
}  // namespace lf::testing
