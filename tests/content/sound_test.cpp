// The game's synthesized sounds: all there, deterministic, levelled, and the loops seamless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "content/sound/sounds.h"
#include "content/sound/synth.h"
#include "core/types.h"
#include "weapons/gun_data.h"

namespace lf::sound {
namespace {

// Every sound the game's code asks for by name; each weapon's shot (and loop) comes from
// the weapon data, so a new weapon's sound needs no line here.
constexpr const char* kNames[] = {"Hurt",        "Death",      "HealthPickup", "ArmorPickup", "LowHealth",
                                  "ItemPickup",  "Impact",     "Explosion",    "Biforcate",   "RoomChangeWarning",
                                  "SpawnLarge",  "Reload",     "Shotgun",      "TurretShoot", "BossDeath1",
                                  "BossTrident", "BossDeath2", "BloodSplat",   "GrinderLoop", "UIMove",
                                  "UIConfirm",   "UIBack",     "EnemyDeath",   "MoutherBite", "GnastyVomit",
                                  "SnakeHiss",   "TankShot",   "PowerUpOn",    "PowerUpOff",  "ShieldHit"};

// The weapons' sounds, as the shipped weapon data names them.
std::set<std::string> WeaponSounds() {
  std::ifstream in(LAYERFALL_TEST_DIR "/../data/weapons.toml");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<WeaponData> data = ParseWeaponData(text.str(), "weapons.toml", error);
  EXPECT_TRUE(data) << error;
  std::set<std::string> names;
  if (data)
    for (const GunData& g : data->guns) {
      names.insert(g.soundName);
      if (g.useSpecialSound) names.insert(g.specialSoundName);
    }
  return names;
}

// Golden values: a change here means every clip the game ships has changed (a new sound
// renews the first).
constexpr uint64_t kEffectsHash = 0x314cc32ecc5ff1a5ull;
constexpr uint64_t kMusicHash = 0x81d584b000491047ull;

// Folds in names and samples in order, so a renamed, moved or altered clip changes the result; the
// sample rate isn't covered. Samples go in as raw bits, which makes the smallest rounding
// difference count. The unsigned multiplication wraps around by design.
uint64_t Hash(const std::vector<AudioClip>& clips) {
  uint64_t h = 1469598103934665603ull;
  for (const AudioClip& c : clips) {
    for (char ch : c.name) h = (h ^ uint8_t(ch)) * 1099511628211ull;
    for (float s : c.samples) {
      uint32_t bits;
      std::memcpy(&bits, &s, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  }
  return h;
}

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

// A clip that repeats must step from its last sample to its first no harder than it
// steps anywhere else, and keep its slope through the wrap.
void ExpectSeamless(const AudioClip& c, float tolerance) {
  SCOPED_TRACE(c.name);
  const std::vector<float>& s = c.samples;
  // The slopes below read the first two and the last two samples, so a shorter clip has to stop
  // here. The ASSERT leaves only this helper, not the test that called it.
  ASSERT_GT(s.size(), 3u);
  float largest = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
  const float wrap = s.front() - s.back();
  EXPECT_LE(std::fabs(wrap), largest);
  EXPECT_LT(std::fabs(wrap), tolerance);
  const float slopeBefore = s.back() - s[s.size() - 2];
  const float slopeAfter = s[1] - s[0];
  EXPECT_LT(std::fabs(wrap - slopeBefore), 2.0f * largest);
  EXPECT_LT(std::fabs(slopeAfter - wrap), 2.0f * largest);
}

// How bright a sound is: the share of its energy above about 1.5 kHz.
float Brightness(const std::vector<float>& s) {
  // Two one-pole filters in series cut the low end more steeply than one would. They carry state
  // from sample to sample, so each call starts with fresh ones. An all-silent clip would give 0/0,
  // a NaN, and the comparisons made with it would fail.
  OnePole a, b;
  double high = 0.0, all = 0.0;
  for (float x : s) {
    const float h = b.HighPass(a.HighPass(x, 1500.0f), 1500.0f);
    high += double(h) * h;
    all += double(x) * x;
  }
  return float(high / all);
}

TEST(Sounds, EveryNameTheGameAsksForSounds) {
  std::set<std::string> asked(std::begin(kNames), std::end(kNames));
  const std::set<std::string> weapons = WeaponSounds();
  EXPECT_GE(weapons.size(), size_t(kGunsCount));
  asked.insert(weapons.begin(), weapons.end());
  for (const std::string& name : asked) {
    SCOPED_TRACE(name);
    const AudioClip* c = Find(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->sampleRate, kMixRate);
    EXPECT_GT(c->Length(), 0.02f);
    EXPECT_GT(ShortTermLoudnessDb(c->samples), -30.0f);
  }
  EXPECT_EQ(All().size(), asked.size());  // and nothing made that nobody asks for
  EXPECT_EQ(Find("NoSuchSound"), nullptr);
  EXPECT_EQ(Find("hurt"), nullptr);
}

TEST(Sounds, NothingClipsAndEffectsKeepHeadroom) {
  for (const AudioClip& c : All()) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(Peak(c.samples), 1.0f);
    // -1 dB is about 0.89 of full scale, so this is the stricter of the two limits. The music is
    // held only to full scale.
    EXPECT_LT(PeakDb(c.samples), -1.0f);
  }
  EXPECT_LE(Peak(Music().samples), 1.0f);
}

TEST(Sounds, LevelsAreMatchedAndMusicSitsUnder) {
  // The starting values lie at opposite ends, so the first clip with a level between -200 and 0 dB
  // replaces both. Clips at -20 and -12 dB, for example, give a spread of 8 and pass.
  float quietest = 0.0f, loudest = -200.0f;
  for (const AudioClip& c : All()) {
    const float l = ShortTermLoudnessDb(c.samples);
    quietest = std::min(quietest, l);
    loudest = std::max(loudest, l);
  }
  EXPECT_LT(loudest - quietest, 12.0f) << "no sound should drown the rest";
  const float music = ShortTermLoudnessDb(Music().samples);
  EXPECT_LT(music, ShortTermLoudnessDb(Find("ShotBasic")->samples) - 2.0f);
  EXPECT_LT(PeakDb(Music().samples), PeakDb(Find("ShotBasic")->samples));
}

TEST(Sounds, ImpactsAreDullerThanShots) {
  const float impact = Brightness(Find("Impact")->samples);
  for (const char* shot : {"ShotBasic", "ShotPenetrator", "ShotLaser", "ShotMachineGun", "TurretShoot"}) {
    SCOPED_TRACE(shot);
    EXPECT_LT(impact, Brightness(Find(shot)->samples));
  }
}

TEST(Sounds, LongSoundsAreLongAndShortOnesShort) {
  EXPECT_GE(Find("BossDeath1")->Length(), 2.0f);
  EXPECT_LE(Find("BossDeath1")->Length(), 3.0f);
  EXPECT_GE(Find("BossDeath2")->Length(), 2.0f);
  EXPECT_NEAR(Find("RoomChangeWarning")->Length(), 0.8f, 0.1f);
  for (const char* quick : {"ShotBasic", "ShotMachineGun", "Impact", "UIMove", "TurretShoot"}) {
    EXPECT_LT(Find(quick)->Length(), 0.25f) << quick;
  }
}

TEST(Sounds, GenerationIsDeterministic) {
  const uint64_t cached = Hash(All());
  EXPECT_EQ(Hash(detail::MakeEffects()), cached);
  EXPECT_EQ(Hash({Music()}), Hash({detail::MakeMusic()}));
  EXPECT_EQ(cached, kEffectsHash);
  EXPECT_EQ(Hash({Music()}), kMusicHash);
}

TEST(Sounds, MadeOnThreadsAtStartUpTheyAreTheSameSamples) {
  // The game makes its sounds on threads while it loads (ctest runs each test in a process
  // of its own, so here they are made that way): the same clips, in the same order.
  MakeInBackground();
  MakeInBackground();  // once is all it starts
  EXPECT_EQ(Hash(All()), kEffectsHash);
  EXPECT_EQ(Hash({Music()}), kMusicHash);
  ASSERT_NE(Find("Explosion"), nullptr);
  EXPECT_EQ(Find("Explosion")->name, "Explosion");
}

TEST(Sounds, MusicIsAMinuteAndLoopsWithoutAClick) {
  const AudioClip& m = Music();
  EXPECT_GE(m.Length(), 60.0f);
  ExpectSeamless(m, 0.02f);
}

TEST(Sounds, ContinuousLoopsWrapSeamlessly) {
  // The result of Find is dereferenced at once, so each name in kLoopNames must belong to an
  // existing clip.
  for (std::string_view name : kLoopNames) ExpectSeamless(*Find(name), 0.2f);
}

TEST(SynthMath, MatchesTheLibraryClosely) {
  for (float x = -3.0f; x <= 3.0f; x += 0.01f) {
    // Sine counts in whole turns, not radians: 0.25 gives 1. Exp2 is checked as a ratio because
    // its values run from 1/8 to 8 here, and one absolute tolerance wouldn't suit both ends.
    EXPECT_NEAR(Sine(x), std::sin(6.283185307179586 * x), 2e-5) << x;
    EXPECT_NEAR(Exp2(x) / std::exp2(x), 1.0, 2e-6) << x;
  }
  for (float r : {0.01f, 0.3f, 1.0f, 1.7f, 12.0f, 1000.0f}) EXPECT_NEAR(Log2Ratio(1.0f, r), std::log2(r), 1e-5) << r;
}

// Not a check: with LAYERFALL_DUMP_SOUNDS=<folder>, writes every clip as a WAV to listen to.
TEST(Sounds, DumpWavesWhenAsked) {
  const char* dir = std::getenv("LAYERFALL_DUMP_SOUNDS");
  if (dir == nullptr) GTEST_SKIP() << "writes the sounds only when LAYERFALL_DUMP_SOUNDS names a folder";
  auto write = [&](const AudioClip& c) {
    const std::string path = std::string(dir) + "/" + c.name + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    const uint32_t bytes = uint32_t(c.samples.size() * 2);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(c.sampleRate));
    u32(uint32_t(c.sampleRate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float s : c.samples) u16(uint16_t(int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f))));
    std::fclose(f);
  };
  for (const AudioClip& c : All()) write(c);
  write(Music());
}

}  // namespace
}  // namespace lf::sound
