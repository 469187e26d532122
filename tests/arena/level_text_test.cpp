// The banner: three flashes with a warning sound at each peak, the boss sign for boss
// layers, clamped fades and a standstill while paused.
#include "support/arena_fixture.h"
#include "arena/level_text_controller.h"
#include "core/sound_pool.h"
#include "engine/ui/ui.h"

namespace lf::testing {
namespace {

class SoundProbe : public Component {
  LF_COMPONENT(SoundProbe)
 public:
  static void RegisterMessages(MessageTable<SoundProbe>& m) { m.On("PlayWithoutPitch", &SoundProbe::Play); }
  void Play() {}
};

class BannerTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    const Template& sound = Templates::Register("RoomChangeWarning", [](GameObject& o) { o.Add<SoundProbe>(); });
    scene().Build([&] {
      GameObject& pool = scene().CreateObject("SoundPool");
      pool.Add<SoundPool>().objectPrefabs = {&sound};
      GameObject& b = scene().CreateObject("LevelText");
      label = &b.Add<UIText>();
      banner = &b.Add<LevelTextController>();
      GameObject& boss = scene().CreateObject("BossIndicator", &b);
      boss.Add<UIImage>();
      banner->bossIndicator = boss.handle();
    });
    label->color = Color::White();  // the banner makes itself invisible when it first runs
    Frame();
  }
  GameObject& Boss() { return *banner->bossIndicator.Get(); }
  int Sounds() const {
    int n = 0;
    for (const TraceEvent& e : events) n += e.event == "sound" && e.name == "RoomChangeWarning";
    return n;
  }

  UIText* label = nullptr;
  LevelTextController* banner = nullptr;
};

TEST_F(BannerTest, ALayerNameFlashesThreeTimesWithThreeSoundsAndTheBossSignUntilTheEnd) {
  struct Case {
    bool boss;
  };
  for (Case c : {Case{true}, Case{false}}) {
    EXPECT_EQ(LevelTextController::current, banner);
    EXPECT_EQ(label->color, Color::Clear());
    EXPECT_FALSE(Boss().activeSelf());
    events.clear();
    banner->ChangeLevelText(c.boss ? "Serpent's Pit" : "Crossroads", c.boss);
    EXPECT_EQ(label->text(), c.boss ? "Serpent's Pit" : "Crossroads");
    std::vector<float> soundTimes;
    int peaks = 0, frames = 0;
    float start = Time::time();
    while (frames < 600) {
      Frame();
      frames++;
      const float a = label->color.a;
      EXPECT_EQ(label->color, Color(a, a, a, a));  // always grey: (t, t, t, t)
      EXPECT_GE(a, 0.0f);
      EXPECT_LE(a, 1.0f);
      if (a == 1.0f) peaks++;
      if (int(soundTimes.size()) < Sounds()) soundTimes.push_back(Time::time() - start);
      if (banner->timesFlashed == 0 && a == 0.0f && peaks == 3) break;
      EXPECT_EQ(Boss().activeSelf(), c.boss) << "frame " << frames;
    }
    EXPECT_EQ(peaks, 3);
    ASSERT_EQ(soundTimes.size(), 3u);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(soundTimes[size_t(k)], 1.0f + 2.0f * float(k), 0.1f);
    // About the warning's 6 s: six fades of 60 frames, each with a frame to turn round.
    EXPECT_NEAR(Time::time() - start, 6.0f, 0.15f);
    EXPECT_FALSE(Boss().activeSelf());
    Frames(60);
    EXPECT_EQ(Sounds(), 3);
    EXPECT_EQ(label->color, Color::Clear());
  }
}

TEST_F(BannerTest, TheBannerHoldsItsColourWhilePaused) {
  banner->ChangeLevelText("Crossroads", false);
  Frames(20);
  const Color held = label->color;
  Time::SetTimeScale(0);
  Frame();  // the new scale takes effect from this frame
  const Color atPause = label->color;
  Frames(120);
  EXPECT_EQ(label->color, atPause);
  EXPECT_GT(atPause.a, held.a - 1e-6f);
  Time::SetTimeScale(1);
}

}  // namespace
}  // namespace lf::testing
