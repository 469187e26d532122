// The mixer, pumped by hand: what comes out of Render() for what the game asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/spsc_queue.h"

namespace lf {
namespace {

// A flat signal lets the output be read as gain: any fade, gap or cut shows directly in the
// samples.
AudioClip Constant(float value, int frames) {
  AudioClip c;
  c.name = "constant";
  c.samples.assign(std::size_t(frames), value);
  return c;
}

// A whole number of periods, so looping it is seamless.
AudioClip Sine(float amplitude, int period, int periods) {
  AudioClip c;
  c.name = "sine";
  for (int i = 0; i < period * periods; ++i)
    c.samples.push_back(amplitude * float(std::sin(6.283185307179586 * i / period)));
  return c;
}

std::vector<float> Render(AudioMixer& m, int frames) {
  // Two interleaved samples per frame. The fill value is far outside full scale, so a sample that
  // Render leaves unwritten stands out.
  std::vector<float> out(std::size_t(frames) * 2, 123.0f);
  m.Render(out.data(), frames);
  return out;
}

// Channel 0 is left and 1 is right.
float Rms(const std::vector<float>& stereo, int channel) {
  double sum = 0.0;
  const std::size_t n = stereo.size() / 2;
  for (std::size_t i = 0; i < n; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
  return float(std::sqrt(sum / double(n)));
}

// Finds the biggest jump between neighbouring samples of one channel, which is what a click looks
// like. It sees one buffer at a time, so a join between two buffers has to be checked by the
// caller.
float MaxStep(const std::vector<float>& stereo, int channel) {
  float step = 0.0f;
  for (std::size_t i = 1; i < stereo.size() / 2; ++i)
    step = std::max(step, std::fabs(stereo[2 * i + channel] - stereo[2 * i - 2 + channel]));
  return step;
}

TEST(AudioMixer, PitchScalesThePlayedLength) {
  const AudioClip clip = Constant(0.5f, 4800);
  struct Case {
    float pitch;
    int expected;
  };
  for (const Case c : {Case{1.0f, 4800}, Case{2.0f, 2400}, Case{0.5f, 9600}}) {
    SCOPED_TRACE(c.pitch);
    AudioMixer m;
    const VoiceId v = m.Play({.clip = &clip, .pitch = c.pitch});
    ASSERT_FALSE(v.Empty());
    // Stopping 100 frames short of the expected end shows that the voice does not finish early;
    // the long tail shows that it does finish. Sounding frames are summed over both, so the split
    // does not affect the count.
    const std::vector<float> head = Render(m, c.expected - 100);
    EXPECT_TRUE(m.IsPlaying(v));
    const std::vector<float> tail = Render(m, 20000);
    EXPECT_FALSE(m.IsPlaying(v));
    int sounding = 0;
    for (std::size_t i = 0; i < head.size(); i += 2) sounding += std::fabs(head[i]) > 1e-4f;
    for (std::size_t i = 0; i < tail.size(); i += 2) sounding += std::fabs(tail[i]) > 1e-4f;
    EXPECT_NEAR(sounding, c.expected, 3);
  }
}

TEST(AudioMixer, AdvancingUnmixedKeepsTheSameTimeAsMixing) {
  // What a headless run does instead of mixing: voices must end, stop and pause at the
  // very frame a mixed run has them do so.
  const AudioClip shortClip = Constant(0.5f, 3000), loop = Sine(0.5f, 480, 4);
  AudioMixer mixed, advanced;
  std::vector<float> scratch(1024);
  std::vector<VoiceId> a, b;
  for (AudioMixer* m : {&mixed, &advanced}) {
    // An id means something only to the mixer that issued it, so each mixer has its own list and
    // voices are paired by index.
    auto& ids = m == &mixed ? a : b;
    ids.push_back(m->Play({.clip = &shortClip, .pitch = 1.3f}));
    ids.push_back(m->Play({.clip = &loop, .loop = true}));
    ids.push_back(m->Play({.clip = &shortClip, .pitch = 0.7f, .bus = Bus::Music}));
  }
  // The steps add up to 40 * 317 = 12680 frames. The slow voice needs about 3000 / 0.7 = 4286 and
  // is held from step 8 to step 20, so it still ends within the run.
  for (int step = 0; step < 40; step++) {
    if (step == 5) {
      mixed.Stop(a[1]);
      advanced.Stop(b[1]);
    }
    if (step == 8) {
      mixed.SetBusPaused(Bus::Music, true);
      advanced.SetBusPaused(Bus::Music, true);
    }
    if (step == 20) {
      mixed.SetBusPaused(Bus::Music, false);
      advanced.SetBusPaused(Bus::Music, false);
    }
    mixed.Render(scratch.data(), 317);
    advanced.Advance(317);
    for (size_t i = 0; i < a.size(); i++)
      EXPECT_EQ(mixed.IsPlaying(a[i]), advanced.IsPlaying(b[i])) << step << " " << i;
    EXPECT_EQ(mixed.FramesRendered(), advanced.FramesRendered());
  }
  EXPECT_FALSE(advanced.IsPlaying(b[0]));
  EXPECT_FALSE(advanced.IsPlaying(b[2]));
}

// Unmixed, a voice at full gain is moved on many frames at a time. Afterwards it must be
// exactly where a mixed twin has it: a stretch mixed by both comes out the same to the bit,
// for pitches whose positions are exact and ones that are not, looped or not, through gain
// changes, stops and a paused bus.
TEST(AudioMixer, AdvancingUnmixedLeavesEveryVoiceWhereMixingDoes) {
  const AudioClip ramp = [] {
    AudioClip c;
    c.name = "ramp";
    // Neighbouring samples differ and the pattern repeats after 997, so a voice that is even one
    // frame out of place gives different output.
    for (int i = 0; i < 7001; ++i) c.samples.push_back(float(i % 997) / 997.0f - 0.5f);
    return c;
  }();
  const AudioClip loop = Sine(0.3f, 480, 3);
  struct Voice {
    const AudioClip* clip;
    float pitch;
    bool loop;
    Bus bus;
  };
  // 1, 64 and 1/64 are powers of two, so positions add up without rounding. Pitches such as 1.3
  // and 0.7 have no exact binary form: there, moving on many frames at once must reproduce the
  // rounding of the frame-by-frame sums.
  const Voice voices[] = {
      {&ramp, 1.0f, false, Bus::Sound},        {&ramp, 1.3f, false, Bus::Sound},     {&loop, 0.7f, true, Bus::Sound},
      {&loop, 1.0f / 64.0f, true, Bus::Music}, {&loop, 64.0f, true, Bus::Sound},     {&ramp, 1.0001f, true, Bus::Music},
      {&loop, 0.1f + 1e-7f, true, Bus::Sound}, {&ramp, 3.14159f, false, Bus::Music},
  };
  AudioMixer mixed, advanced;
  std::vector<VoiceId> a, b;
  for (const Voice& v : voices) {
    a.push_back(mixed.Play({.clip = v.clip, .pitch = v.pitch, .loop = v.loop, .bus = v.bus}));
    b.push_back(advanced.Play({.clip = v.clip, .pitch = v.pitch, .loop = v.loop, .bus = v.bus}));
  }
  std::vector<float> scratch(4096);
  // Sizes just below, at and just above 256, with tiny and large ones between. The modulus in the
  // loop must match the number of entries.
  const int chunks[] = {1, 255, 256, 257, 700, 3, 1999};
  for (int step = 0; step < 60; step++) {
    const int n = chunks[step % 7];
    // The changes below address voices by their place in the table. Entries 2, 5 and 6 all loop,
    // so they are still alive when their turn comes; reordering the table would change what is
    // tested.
    if (step == 10) {
      mixed.SetGain(a[2], 0.5f);
      advanced.SetGain(b[2], 0.5f);
    }
    if (step == 17) {
      mixed.Stop(a[5]);
      advanced.Stop(b[5]);
    }
    if (step == 20) {
      mixed.SetBusPaused(Bus::Music, true);
      advanced.SetBusPaused(Bus::Music, true);
      mixed.SetPitch(a[6], 2.5f);
      advanced.SetPitch(b[6], 2.5f);
    }
    if (step == 33) {
      mixed.SetBusPaused(Bus::Music, false);
      advanced.SetBusPaused(Bus::Music, false);
    }
    mixed.Render(scratch.data(), n);
    advanced.Advance(n);
    if (step % 4 == 3) {
      // Both mixers render these 64 frames, so the check moves them on equally and does not itself
      // put them out of step.
      const std::vector<float> heard = Render(mixed, 64), again = Render(advanced, 64);
      ASSERT_EQ(heard, again) << "step " << step;
    }
    for (size_t i = 0; i < a.size(); i++)
      ASSERT_EQ(mixed.IsPlaying(a[i]), advanced.IsPlaying(b[i])) << step << " " << i;
  }
}

TEST(AudioMixer, BusLevelInDecibelsScalesAmplitude) {
  const AudioClip tone = Sine(0.5f, 480, 10);
  struct Case {
    const char* level;
    Bus bus;
    float dB;
    float ratio;
  };
  // The ratios follow from 10^(dB / 20): -6.02 gives 0.5 and -20 gives 0.1.
  for (const Case c : {Case{"SoundVolume", Bus::Sound, -6.02f, 0.5f}, Case{"MusicVolume", Bus::Music, -6.02f, 0.5f},
                       Case{"SoundVolume", Bus::Sound, -20.0f, 0.1f}, Case{"SoundVolume", Bus::Sound, 0.0f, 1.0f}}) {
    SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.dB));
    AudioMixer m;
    m.Play({.clip = &tone, .loop = true, .bus = c.bus});
    Render(m, 4800);
    // The reference comes from the same mixer, so headroom and pan cancel out of the ratio. 4800
    // frames are ten whole periods of the tone, which makes the RMS independent of where the loop
    // stands.
    const float full = Rms(Render(m, 4800), 0);
    ASSERT_GT(full, 0.1f);
    ASSERT_TRUE(m.SetLevel(c.level, c.dB));
    Render(m, 4800);  // past the level ramp
    EXPECT_NEAR(Rms(Render(m, 4800), 0) / full, c.ratio, 0.01f * c.ratio);
    float back = 1.0f;
    ASSERT_TRUE(m.GetLevel(c.level, back));
    // The level is read back exactly as set, not recomputed from a gain, which could bring
    // rounding.
    EXPECT_EQ(back, c.dB);
  }
}

TEST(AudioMixer, EightyDecibelsDownIsSilence) {
  const AudioClip tone = Sine(1.0f, 480, 10);
  // By the formula, -80 dB would still leave a gain of 0.0001. The mixer has to treat it and
  // everything below, minus infinity included, as exactly zero.
  for (const float dB : {-80.0f, -120.0f, -INFINITY}) {
    SCOPED_TRACE(dB);
    AudioMixer m;
    m.Play({.clip = &tone, .loop = true});
    Render(m, 1000);
    m.SetLevel("SoundVolume", dB);
    // One ramp's length must be enough to reach the new level: the very next sample is already
    // required to be zero.
    Render(m, AudioMixer::kRampFrames);
    for (float s : Render(m, 4800)) ASSERT_EQ(s, 0.0f);
  }
  EXPECT_GT(AudioMixer::DbToGain(-79.9f), 0.0f);
}

TEST(AudioMixer, EachLevelMovesOnlyItsOwnBus) {
  // Effects hard left, music hard right: each channel shows one bus.
  const AudioClip tone = Sine(0.5f, 480, 10);
  AudioMixer m;
  m.Play({.clip = &tone, .pan = -1.0f, .loop = true, .bus = Bus::Sound});
  m.Play({.clip = &tone, .pan = 1.0f, .loop = true, .bus = Bus::Music});
  Render(m, 4800);
  const std::vector<float> before = Render(m, 4800);

  m.SetLevel("MusicVolume", -80.0f);
  Render(m, 4800);
  std::vector<float> now = Render(m, 4800);
  EXPECT_NEAR(Rms(now, 0), Rms(before, 0), 1e-6f);
  EXPECT_EQ(Rms(now, 1), 0.0f);

  m.SetLevel("MusicVolume", 0.0f);
  m.SetLevel("SoundVolume", -80.0f);
  Render(m, 4800);
  now = Render(m, 4800);
  EXPECT_EQ(Rms(now, 0), 0.0f);
  EXPECT_NEAR(Rms(now, 1), Rms(before, 1), 1e-6f);

  float dB = 0.0f;
  EXPECT_TRUE(m.GetLevel("MusicVolume", dB));
  EXPECT_EQ(dB, 0.0f);
  // Unknown names are refused, and names are matched with regard to case.
  EXPECT_FALSE(m.SetLevel("Master", 0.0f));
  EXPECT_FALSE(m.GetLevel("soundvolume", dB));
}

TEST(AudioMixer, StartAndStopRampWithoutClicks) {
  // A constant clip is the harshest case: any cut would be one big step.
  const AudioClip dc = Constant(0.8f, 1000);
  AudioMixer m;
  const VoiceId v = m.Play({.clip = &dc, .loop = true});
  // 48000 frames run through the 1000-frame clip 48 times, so the step check below covers the
  // loop's joins as well as the start.
  const std::vector<float> start = Render(m, 48000);
  EXPECT_TRUE(m.IsPlaying(v));
  EXPECT_NEAR(start.back(), 0.8f * AudioMixer::kHeadroom, 1e-6f) << "a loop keeps playing";
  const float limit = 0.8f * AudioMixer::kHeadroom / 90.0f;  // a ramp of at least ~2 ms
  EXPECT_LT(MaxStep(start, 0), limit);
  EXPECT_LT(std::fabs(start[0]), limit);

  m.Stop(v);
  // A stopped voice counts as no longer playing at once, although its fade is still to be heard in
  // the next render.
  EXPECT_FALSE(m.IsPlaying(v));
  const std::vector<float> stop = Render(m, 4800);
  // Compares across the two buffers, a join MaxStep cannot see.
  EXPECT_LT(std::fabs(stop[0] - start.back()), limit);
  EXPECT_LT(MaxStep(stop, 0), limit);
  EXPECT_GT(std::fabs(stop[2 * 100]), 0.0f) << "the fade takes a few ms";
  for (std::size_t i = 2 * AudioMixer::kRampFrames; i < stop.size(); ++i) ASSERT_EQ(stop[i], 0.0f);
}

TEST(AudioMixer, LevelChangesGlide) {
  const AudioClip dc = Constant(0.8f, 1000);
  AudioMixer m;
  m.Play({.clip = &dc, .loop = true});
  Render(m, 1000);
  m.SetLevel("SoundVolume", -80.0f);
  const std::vector<float> out = Render(m, 1000);
  // The clip's 0.8 comes out at 0.4, since headroom halves it. A glide down to silence that keeps
  // below this step must take more than 200 frames.
  EXPECT_LT(MaxStep(out, 0), 0.4f / 200.0f);
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(AudioMixer, PausedSoundBusHoldsEffectsWhileMusicPlays) {
  const AudioClip dc = Constant(0.5f, 9600);  // 0.2 s
  AudioMixer m;
  const VoiceId effect = m.Play({.clip = &dc, .pan = -1.0f, .bus = Bus::Sound});
  const AudioClip tone = Sine(0.5f, 480, 10);
  m.Play({.clip = &tone, .pan = 1.0f, .loop = true, .bus = Bus::Music});
  Render(m, 4800);

  m.SetBusPaused(Bus::Sound, true);
  EXPECT_TRUE(m.IsBusPaused(Bus::Sound));
  const std::vector<float> fade = Render(m, 480);
  EXPECT_LT(MaxStep(fade, 0), 0.25f / 200.0f);
  // Five times the effect's whole length: had it gone on playing unheard, it would be over and the
  // check on its id below would fail.
  const std::vector<float> paused = Render(m, 48000);
  EXPECT_EQ(Rms(paused, 0), 0.0f);
  EXPECT_GT(Rms(paused, 1), 0.1f) << "music plays on";
  EXPECT_TRUE(m.IsPlaying(effect)) << "a paused effect keeps its place";

  m.SetBusPaused(Bus::Sound, false);
  const std::vector<float> resumed = Render(m, 9600);
  int sounding = 0;
  for (std::size_t i = 0; i < resumed.size(); i += 2) sounding += resumed[i] != 0.0f;
  // 4800 frames had played and about 240 more faded out (the voice holds at the mixer's
  // next block after the fade); the rest plays after the pause.
  EXPECT_NEAR(sounding, 9600 - 4800 - AudioMixer::kRampFrames, 20);
  EXPECT_FALSE(m.IsPlaying(effect));
}

TEST(AudioMixer, ThirtyTwoFullScaleVoicesStayWithinFullScale) {
  // A period is 48 samples and the clip holds 100 of them, so it loops without a break.
  AudioClip square;
  for (int i = 0; i < 4800; ++i) square.samples.push_back((i / 24) % 2 ? 1.0f : -1.0f);
  AudioMixer m;
  // The voices start together and stay in phase, so their peaks add up in full. Even at a headroom
  // of one half the sum is 32 * 0.5 = 16, far beyond full scale.
  for (int i = 0; i < 32; ++i) ASSERT_FALSE(m.Play({.clip = &square, .loop = true}).Empty());
  const std::vector<float> out = Render(m, 9600);
  float peak = 0.0f;
  for (float s : out) {
    ASSERT_LE(std::fabs(s), 1.0f);
    peak = std::max(peak, std::fabs(s));
  }
  EXPECT_GT(peak, 0.9f) << "the limiter bends the sum, it does not mute it";
}

TEST(AudioMixer, VoiceIdsAreGenerational) {
  const AudioClip shortClip = Constant(0.5f, 100);
  const AudioClip dc = Constant(0.5f, 1000);
  AudioMixer m;
  std::vector<VoiceId> old;
  // Filling every slot guarantees that the voice started later reuses one that an old id refers
  // to.
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i) old.push_back(m.Play({.clip = &shortClip}));
  Render(m, 1000);  // all of them end
  const VoiceId fresh = m.Play({.clip = &dc, .loop = true});
  ASSERT_FALSE(fresh.Empty());
  for (const VoiceId& v : old) {
    EXPECT_FALSE(m.IsPlaying(v));
    m.Stop(v);
    m.SetPitch(v, 3.0f);
  }
  // A stop that got through a stale id would have faded this to zero. The steady 0.25 is the
  // clip's 0.5 after headroom.
  const std::vector<float> out = Render(m, 1000);
  EXPECT_TRUE(m.IsPlaying(fresh));
  EXPECT_NEAR(out.back(), 0.25f, 1e-6f) << "a stale id must not reach the voice now in its slot";
  // A missing clip and a clip without samples are both answered with an empty id.
  EXPECT_TRUE(m.Play({.clip = nullptr}).Empty());
  const AudioClip empty;
  EXPECT_TRUE(m.Play({.clip = &empty}).Empty());
}

TEST(AudioMixer, PitchChangeMidwayMovesTheEnd) {
  const AudioClip clip = Constant(0.5f, 4800);
  AudioMixer m;
  const VoiceId v = m.Play({.clip = &clip});
  Render(m, 2400);
  m.SetPitch(v, 2.0f);  // 2400 samples left at double speed: 1200 frames
  // Of the 1200 frames left, this plays 1100, so the voice must still be alive; the 200 after that
  // carry it past the end.
  Render(m, 1100);
  EXPECT_TRUE(m.IsPlaying(v));
  Render(m, 200);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST(SpscQueue, KeepsOrderAcrossWrapsAndRefusesWhenFull) {
  SpscQueue<int, 8> q;
  int next = 0;
  int expect = 0;
  // Six items a lap in a ring of eight make the laps start at slots 0, 6, 4, 2 and 0, so the wrap
  // falls at a different point within successive laps.
  for (int lap = 0; lap < 5; ++lap) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(q.TryPush(next++));
    int v = -1;
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(q.TryPop(v));
      ASSERT_EQ(v, expect++);
    }
    EXPECT_FALSE(q.TryPop(v));
  }
  // All eight places must be usable; a ring that keeps one slot free to tell full from empty would
  // fail here.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(q.TryPush(100 + i));
  EXPECT_FALSE(q.TryPush(999));
  EXPECT_EQ(q.Size(), 8u);
  int v = -1;
  ASSERT_TRUE(q.TryPop(v));
  EXPECT_EQ(v, 100) << "the refused item did not displace the oldest";
  EXPECT_TRUE(q.TryPush(108));
}

TEST(SpscQueue, TwoThreadsSeeEveryItemInOrder) {
  SpscQueue<uint32_t, 64> q;
  // Far more than the 64 places, so the ring is gone round 3125 times while both threads are at
  // work.
  constexpr uint32_t kCount = 200000;
  std::thread producer([&] {
    // The counter moves on after a successful push, so a full queue makes the producer offer the
    // same item again and nothing is skipped.
    for (uint32_t i = 0; i < kCount;)
      if (q.TryPush(i)) ++i;
  });
  uint32_t expect = 0;
  bool inOrder = true;
  while (expect < kCount) {
    uint32_t v;
    if (q.TryPop(v)) inOrder = inOrder && v == expect++;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

TEST(AudioMixer, FullCommandQueueDropsAndCounts) {
  const AudioClip dc = Constant(0.5f, 1000);
  AudioMixer m;
  const VoiceId v = m.Play({.clip = &dc, .loop = true});
  // Nothing empties the queue before Render. With a capacity of N, the Play and N - 1 pitch
  // changes fit, and N + 50 - (N - 1) = 51 are dropped.
  for (int i = 0; i < AudioMixer::kCommandCapacity + 50; ++i) m.SetPitch(v, 1.0f + float(i % 3));
  EXPECT_EQ(m.DroppedCommands(), 51u);  // the Play took one place
  EXPECT_TRUE(m.Play({.clip = &dc}).Empty()) << "a Play that cannot be sent yields no voice";
  EXPECT_EQ(m.DroppedCommands(), 52u);
  // Rendering takes the waiting commands out of the queue, which makes room for the next Play.
  Render(m, 100);
  EXPECT_FALSE(m.Play({.clip = &dc}).Empty());
}

// Sets an environment variable for one scope and then puts back what was there. Declared ahead of
// the mixer and the device, it is destroyed after them, so the variable holds for the device's
// whole life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may not survive the change that
    // follows. The flag tells a variable that was unset from one that was empty.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    Set(name, value);
  }
  ~ScopedEnv() { Set(name_, had_ ? old_.c_str() : nullptr); }

 private:
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // an empty value removes it
#else
    value ? setenv(name, value, 1) : unsetenv(name);
#endif
  }
  // Kept as a bare pointer, so the name must outlive the object; string literals do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(AudioDevice, FailedDeviceRunsSilentAndAcceptsEveryCall) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  AudioMixer m;
  AudioDevice device(m);
  EXPECT_FALSE(device.Open());
  EXPECT_FALSE(device.IsOpen());
  const AudioClip dc = Constant(0.5f, 4800);
  const VoiceId v = m.Play({.clip = &dc});
  EXPECT_FALSE(v.Empty());
  m.SetPitch(v, 2.0f);
  m.SetLoop(v, false);
  m.SetGain(v, 0.5f);
  EXPECT_TRUE(m.SetLevel("SoundVolume", -6.0f));
  m.SetBusPaused(Bus::Sound, true);
  m.SetBusPaused(Bus::Sound, false);
  EXPECT_TRUE(m.IsPlaying(v));
  device.Pump(0.06);  // 2880 frames > 4800 / 2
  EXPECT_FALSE(m.IsPlaying(v)) << "pumping keeps mixer time in a silent run";
  // Each pump is 800 frames and the clip lasts 4800, so about six voices overlap. That no command
  // is dropped shows that pumping keeps emptying the queue with no device open.
  for (int i = 0; i < 500; ++i) {
    m.Play({.clip = &dc});
    device.Pump(1.0 / 60.0);
  }
  EXPECT_EQ(m.DroppedCommands(), 0u);
  // Closing must also be harmless after an Open that failed.
  device.Close();
}

TEST(AudioDevice, DummyDriverOpens) {
  // SDL's dummy driver needs no sound hardware, so the open path can be tested on a machine
  // without any.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioMixer m;
  AudioDevice device(m);
  ASSERT_TRUE(device.Open());
  EXPECT_TRUE(device.IsOpen());
  device.Pump(0.5);  // ignored: the callback is the only consumer while a device is open
  device.Close();
  EXPECT_FALSE(device.IsOpen());
}

}  // namespace
}  // namespace lf
