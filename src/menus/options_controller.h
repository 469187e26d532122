#pragma once
// The options panel's settings: the two volume sliders (sound effects and music), stored
// as "SFXVol" and "MusVol" and applied to the mixer's "SoundVolume" and "MusicVolume" as
// 20 × log10(value) decibels, and the window's fullscreen and vsync switches, stored as
// "Fullscreen" and "VSync"; the comfort options: screen shake as "ScreenShake" (0..1, the
// camera's shake amount), "ReducedFlashing" and "ColourSafeShots" (0 or 1) and the UI
// scale as "UIScale" (0 automatic, 1 to 3).
//
// Stored values reach the mixer and the window when the game starts (ApplyStoredSettings),
// before anybody opens the options. Slider moves are kept in memory at once and written
// to storage when the panel closes (SaveSettings): a phone may end the game without a
// clean exit.
#include <functional>

#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class AudioMixer;
class UIButton;
class UISlider;
class UIText;

/// A slider value (0..1) as a level in dB: 1 → 0, 0.5 → −6.02, 0.1 → −20. A value of 0
/// (or below) is silence: the mixer's floor, not negative infinity.
float VolumeToDb(float value);

/// Reads "SFXVol" and "MusVol" (1 when missing) and sets both mixer levels.
void ApplyStoredVolumes(AudioMixer* mixer = nullptr);
/// Sets "SoundVolume" from the stored "SFXVol" (1 when missing): the level the player chose.
void RestoreSoundVolume(AudioMixer* mixer = nullptr);
/// Once per run: the stored volumes, window settings and comfort options. Later calls do nothing.
void ApplyStoredSettings();
/// Sets the camera's shake, the comfort options and the UI scale from the preferences.
void ApplyStoredComfortSettings();
/// Forgets that ApplyStoredSettings ran (tests).
void ResetStoredSettingsForTests();
/// Writes the preferences to storage now.
void SaveSettings();
/// Declares the ranges of the stored settings (volumes 0..1, switches 0 or 1), so that a
/// value edited by hand or left by an older version is clamped when read and stored.
void DeclareStoredSettings();

class OptionsController : public Component {
  LF_COMPONENT(OptionsController)

 public:
  float sfxVol = 1;
  float musVol = 1;
  AudioMixer* mixer = nullptr;  ///< null: the running mixer
  Ref<UISlider> sfxSlider;
  Ref<UISlider> musSlider;
  /// The labels of the window switches (optional): "FULLSCREEN: ON", "VSYNC: OFF".
  Ref<UIText> fullscreenLabel;
  Ref<UIText> vsyncLabel;
  Ref<UISlider> shakeSlider;
  Ref<UIText> shakeLabel;        ///< "SHAKE 100%"
  Ref<UIText> sfxLabel;          ///< "SOUND 80%"
  Ref<UIText> musLabel;          ///< "MUSIC 100%"
  Ref<UIText> flashingLabel;     ///< "FLASHING: FULL" / "FLASHING: REDUCED"
  Ref<UIText> shotsLabel;        ///< "SHOTS: STANDARD" / "SHOTS: COLOUR-SAFE"
  Ref<UIButton> controlsButton;  ///< CONTROLS: focused again when the controls screen closes
  Ref<UIText> uiScaleLabel;      ///< "UI SCALE: AUTO" / "UI SCALE: 2X"
  Ref<UIText> worldLabel;        ///< "WORLD BOARDS: OFF" / "WORLD BOARDS: ON"
  /// Asks for the world boards' name (the on-screen keyboard); it turns them on.
  std::function<void()> askName;

  float SfxVol() const { return sfxVol; }
  /// Applies the sound-effects volume and keeps it under "SFXVol".
  void SfxVol(float v);
  float MusVol() const { return musVol; }
  /// Applies the music volume and keeps it under "MusVol".
  void MusVol(float v);

  void ToggleFullscreen();
  void ToggleVsync();
  /// Applies the screen-shake amount (0..1) and keeps it under "ScreenShake".
  void ScreenShake(float v);
  void ToggleReducedFlashing();
  void ToggleColourSafeShots();
  /// Automatic, 1x, 2x, 3x and round again.
  void CycleUiScale();
  /// Off: asks for a name, and OK on it turns the boards on. On: off.
  void ToggleWorldBoards();
  void ShowWorldBoards();

  void OnStart() override;
  /// Keeps the window switches' labels true when the window changes some other way (F11).
  void OnUpdate() override;

 private:
  AudioMixer* Mixer() const;
  void ShowWindowSettings();
  void ShowComfortSettings();
  bool shownFullscreen_ = false;
  char shakeText_[24] = {};
  char sfxText_[24] = {};
  char musText_[24] = {};
  char scaleText_[32] = {};
};

/// Keeps the window's fullscreen state stored when it changes some other way (F11,
/// Alt+Enter): one per scene.
class WindowSettingsKeeper : public Component {
  LF_COMPONENT(WindowSettingsKeeper)

 public:
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool fullscreen_ = false;
};

}  // namespace lf
