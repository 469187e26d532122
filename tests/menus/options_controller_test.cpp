// The volume sliders: slider values as decibels, each slider on its own mixer level, the
// stored volumes applied at the first run and at the start of the game.
#include "menus/options_controller.h"

#include <cmath>

#include "engine/ui/ui.h"
#include "menu_fixture.h"

namespace lf::testing {
namespace {

TEST(VolumeToDb, MapsSliderValuesToDecibelsAndZeroToSilence) {
  struct Case {
    float value, dB;
  } cases[] = {{1, 0}, {0.5f, -6.0206f}, {0.1f, -20}, {0.01f, -40}, {0.001f, -60}};
  for (const Case& c : cases) EXPECT_NEAR(VolumeToDb(c.value), c.dB, 1e-3f) << c.value;
  // 0 is silence, a finite level the mixer turns into no sound at all.
  for (float silent : {0.0f, -0.5f, 1e-6f}) {
    float dB = VolumeToDb(silent);
    EXPECT_TRUE(std::isfinite(dB)) << silent;
    EXPECT_EQ(AudioMixer::DbToGain(dB), 0.0f) << silent;
  }
}

class OptionsTest : public MenuFixture {
 protected:
  /// The options component with its two sliders, run to its first frame.
  void Make() {
    scene().Build([&] {
      GameObject& o = scene().CreateObject("Options");
      options = &o.Add<OptionsController>();
      options->mixer = &engine->mixer();
      sfx = &scene().CreateObject("SFXSlider", &o).Add<UISlider>();
      mus = &scene().CreateObject("MusicSlider", &o).Add<UISlider>();
      sfx->onValueChanged = [this](float v) { options->SfxVol(v); };
      mus->onValueChanged = [this](float v) { options->MusVol(v); };
      options->sfxSlider = sfx;
      options->musSlider = mus;
    });
    Frame();
  }
  OptionsController* options = nullptr;
  UISlider* sfx = nullptr;
  UISlider* mus = nullptr;
};

TEST_F(OptionsTest, WithNothingStoredBothSlidersStartFullAtZeroDecibels) {
  engine->mixer().SetLevel("SoundVolume", -30);
  engine->mixer().SetLevel("MusicVolume", -30);
  Make();
  EXPECT_EQ(sfx->value(), 1);
  EXPECT_EQ(mus->value(), 1);
  EXPECT_EQ(Level("SoundVolume"), 0);
  EXPECT_EQ(Level("MusicVolume"), 0);
}

TEST_F(OptionsTest, StoredVolumesShowOnTheSlidersAndReachTheMixer) {
  Prefs::SetFloat("SFXVol", 0.5f);
  Prefs::SetFloat("MusVol", 0.1f);
  Make();
  EXPECT_FLOAT_EQ(sfx->value(), 0.5f);
  EXPECT_FLOAT_EQ(mus->value(), 0.1f);
  EXPECT_NEAR(Level("SoundVolume"), -6.02f, 0.01f);
  EXPECT_NEAR(Level("MusicVolume"), -20, 0.01f);
}

TEST_F(OptionsTest, EachSliderMovesOnlyItsOwnLevelAndKey) {
  Make();
  // The game-over sequence has silenced the effects; the music slider must not undo it.
  engine->mixer().SetLevel("SoundVolume", -80);
  mus->SetValue(0.5f);
  EXPECT_EQ(Level("SoundVolume"), -80);
  EXPECT_NEAR(Level("MusicVolume"), -6.02f, 0.01f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusVol"), 0.5f);
  EXPECT_FALSE(Prefs::HasKey("SFXVol") && Prefs::GetFloat("SFXVol") != 1);

  sfx->SetValue(0.1f);
  EXPECT_NEAR(Level("SoundVolume"), -20, 0.01f);
  EXPECT_NEAR(Level("MusicVolume"), -6.02f, 0.01f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 0.1f);
  EXPECT_FLOAT_EQ(options->SfxVol(), 0.1f);

  sfx->SetValue(0);  // silence, not an error
  EXPECT_EQ(AudioMixer::DbToGain(Level("SoundVolume")), 0.0f);
  EXPECT_EQ(Prefs::GetFloat("SFXVol", 1), 0.0f);
}

TEST_F(OptionsTest, TheStoredVolumesReachTheMixerWhenTheGameStartsOnce) {
  Prefs::SetFloat("SFXVol", 0.1f);
  Prefs::SetFloat("MusVol", 0.5f);
  ApplyStoredSettings();  // no options panel exists yet
  EXPECT_NEAR(Level("SoundVolume"), -20, 0.01f);
  EXPECT_NEAR(Level("MusicVolume"), -6.02f, 0.01f);
  // Later scene loads do not apply them again over what the game set since.
  engine->mixer().SetLevel("SoundVolume", -80);
  ApplyStoredSettings();
  EXPECT_EQ(Level("SoundVolume"), -80);
  RestoreSoundVolume();
  EXPECT_NEAR(Level("SoundVolume"), -20, 0.01f);
}

TEST_F(OptionsTest, WindowSwitchesAreStoredAndAppliedAtTheNextStart) {
  Make();
  Renderer& r = engine->renderer();
  ASSERT_FALSE(r.fullscreen());
  options->ToggleFullscreen();
  options->ToggleVsync();
  EXPECT_TRUE(r.fullscreen());
  EXPECT_FALSE(r.vsync());
  SaveSettings();

  // The next run: a fresh window, the stored choice.
  ReopenPrefs();
  r.SetFullscreen(false);
  r.SetVsync(true);
  ResetStoredSettingsForTests();
  ApplyStoredSettings();
  EXPECT_TRUE(r.fullscreen());
  EXPECT_FALSE(r.vsync());
}

}  // namespace
}  // namespace lf::testing
