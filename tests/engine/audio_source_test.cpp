// The audio source component against a hand-pumped mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace lf {
namespace {

// Drives an AudioSource against a real mixer and checks both its isPlaying answer and the sound
// that comes out. The fixture publishes its own mixer through the static AudioMixer::current,
// which is where a source finds one. Mixer time moves only when RenderPeak pulls frames, so each
// test alternates calls on the source with renders.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    clip.name = "tone";
    clip.samples.assign(4800, 0.5f);
    AudioMixer::current = &mixer;
  }
  // Runs before the members are destroyed, so the static pointer never refers to a dead mixer.
  ~AudioSourceTest() override { AudioMixer::current = nullptr; }

  // Peak of the left channel over the next `frames`.
  float RenderPeak(int frames) {
    std::vector<float> out(std::size_t(frames) * 2);
    mixer.Render(out.data(), frames);
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
    return peak;
  }

  AudioSource& MakeSource(bool playOnAwake, bool loop) {
    AudioSource* made = nullptr;
    scene.Build([&] {
      GameObject& o = scene.CreateObject("Speaker");
      made = &o.Add<AudioSource>();
      made->clip = &clip;
      made->loop = loop;
      made->playOnAwake = playOnAwake;
    });
    return *made;
  }

  Scene scene;
  AudioMixer mixer;
  AudioClip clip;
};

TEST_F(AudioSourceTest, PlayOnAwakeFollowsTheObjectsActiveState) {
  AudioSource& source = MakeSource(true, true);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(RenderPeak(1000), 0.2f);

  source.gameObject().SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  // Stopping fades instead of cutting, so one ramp's length is rendered and thrown away; after it
  // the peak must be exactly zero.
  RenderPeak(AudioMixer::kRampFrames);
  EXPECT_EQ(RenderPeak(1000), 0.0f);

  source.gameObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(RenderPeak(1000), 0.2f);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningAndPitchShortensIt) {
  AudioSource& source = MakeSource(false, false);
  EXPECT_FALSE(source.isPlaying()) << "no play on awake";
  source.Play();
  RenderPeak(3000);
  source.Play();  // from the start again: 4800 more frames
  // Had the second Play carried on from frame 3000, the clip would have ended within this render.
  RenderPeak(3000);
  EXPECT_TRUE(source.isPlaying());
  source.SetPitch(2.0f);  // 1800 left, at double speed 900 frames
  RenderPeak(1000);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.pitch, 2.0f);
}

TEST_F(AudioSourceTest, StopEndsALoopAndWithoutAMixerNothingBreaks) {
  AudioSource& source = MakeSource(false, true);
  source.Play();
  RenderPeak(10000);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());

  // With no current mixer the calls must still be accepted, and the source reports that it is not
  // playing.
  AudioMixer::current = nullptr;
  source.Play();
  source.SetPitch(1.5f);
  source.SetVolume(0.5f);
  EXPECT_FALSE(source.isPlaying());
  source.Stop();
}

}  // namespace
}  // namespace lf
