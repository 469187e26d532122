/*
 * Carries each setting between three places: the stored preferences, the running mixer, camera or
 * renderer, and the panel's labels. ApplyStoredSettings pushes the stored values out once per run,
 * and the controller's setters then change the running value and the preference together. The
 * labels for volume and shake are composed from the preferences and those for the window from the
 * renderer, so a setter has to store or apply its value before it refreshes them.
 * WindowSettingsKeeper covers fullscreen changes that do not come through the panel.
 */
#include "menus/options_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boards/boards.h"
#include "core/comfort_options.h"
#include "engine/audio/audio_mixer.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"

namespace lf {

namespace {

constexpr const char* kSfxKey = "SFXVol";
constexpr const char* kMusKey = "MusVol";
constexpr const char* kFullscreenKey = "Fullscreen";
constexpr const char* kVsyncKey = "VSync";
constexpr const char* kShakeKey = "ScreenShake";
constexpr const char* kFlashingKey = "ReducedFlashing";
constexpr const char* kShotsKey = "ColourSafeShots";
constexpr const char* kUiScaleKey = "UIScale";

// Shared by the whole process, so a later call to ApplyStoredSettings cannot undo what the player
// has changed since.
bool settingsApplied = false;

// An explicitly given mixer wins over the running one. The result can still be null, so callers
// check it.
AudioMixer* RunningMixer(AudioMixer* given) { return given ? given : AudioMixer::current; }

Renderer* RunningRenderer() {
  Engine* e = Engine::current();
  return e ? &e->renderer() : nullptr;
}

}  // namespace

// The test is written as !(value > 0) so that NaN, which fails every comparison, also ends at the
// floor. Small positive values are held there too: 0.001 works out at -60 dB and is raised if the
// floor is higher.
float VolumeToDb(float value) {
  // log10(0) is negative infinity; the mixer's floor already means silence.
  if (!(value > 0)) return AudioMixer::kSilenceDb;
  float dB = 20.0f * std::log10(value);
  return dB < AudioMixer::kSilenceDb ? AudioMixer::kSilenceDb : dB;
}

void ApplyStoredVolumes(AudioMixer* mixer) {
  AudioMixer* m = RunningMixer(mixer);
  if (!m) return;
  m->SetLevel("SoundVolume", VolumeToDb(Prefs::GetFloat(kSfxKey, 1)));
  m->SetLevel("MusicVolume", VolumeToDb(Prefs::GetFloat(kMusKey, 1)));
}

void RestoreSoundVolume(AudioMixer* mixer) {
  if (AudioMixer* m = RunningMixer(mixer)) m->SetLevel("SoundVolume", VolumeToDb(Prefs::GetFloat(kSfxKey, 1)));
}

void ApplyStoredComfortSettings() {
  ComfortOptions::reducedFlashing = Prefs::GetInt(kFlashingKey, 0) != 0;
  ComfortOptions::colourSafeShots = Prefs::GetInt(kShotsKey, 0) != 0;
  if (Engine* e = Engine::current()) {
    float shake = Prefs::GetFloat(kShakeKey, 1);
    e->camera().SetShakeAmount(shake == shake ? shake : 1);  // a stored NaN means the default
    e->renderer().SetUiScaleChoice(Prefs::GetInt(kUiScaleKey, 0));
  }
}

void ApplyStoredSettings() {
  if (settingsApplied) return;
  settingsApplied = true;
  ApplyStoredVolumes();
  ApplyStoredComfortSettings();
  if (Renderer* r = RunningRenderer()) {
    // A fullscreen asked for on the command line stays; otherwise the stored choice.
    if (!r->fullscreen() && Prefs::GetInt(kFullscreenKey, 0) != 0) r->SetFullscreen(true);
    // Without a stored choice the renderer keeps the vsync state it already has, so the fallback
    // of 1 is not a default that gets applied.
    if (Prefs::HasKey(kVsyncKey)) r->SetVsync(Prefs::GetInt(kVsyncKey, 1) != 0);
  }
}

void ResetStoredSettingsForTests() { settingsApplied = false; }

void SaveSettings() { Prefs::Save(); }

void DeclareStoredSettings() {
  Prefs::Limit(kSfxKey, 0, 1);
  Prefs::Limit(kMusKey, 0, 1);
  Prefs::Limit(kFullscreenKey, 0, 1);
  Prefs::Limit(kVsyncKey, 0, 1);
}

// ---- OptionsController -----------------------------------------------------------------

AudioMixer* OptionsController::Mixer() const { return RunningMixer(mixer); }

void OptionsController::OnStart() {
  sfxVol = Prefs::GetFloat(kSfxKey, 1);
  musVol = Prefs::GetFloat(kMusKey, 1);
  // Setting a slider notifies its listeners when the value changes, so the bound setters
  // may store the same values again.
  if (UISlider* s = sfxSlider.Get()) s->SetValue(sfxVol);
  if (UISlider* s = musSlider.Get()) s->SetValue(musVol);
  // The levels are set here as well because a slider that already stands at the stored value
  // notifies nobody, and the mixer would then keep its old level.
  if (AudioMixer* m = Mixer()) {
    m->SetLevel("SoundVolume", VolumeToDb(sfxVol));
    m->SetLevel("MusicVolume", VolumeToDb(musVol));
  }
  // No listener runs here, so showing the stored shake does not store it again.
  if (UISlider* s = shakeSlider.Get()) s->SetValueWithoutNotify(Prefs::GetFloat(kShakeKey, 1));
  ShowWindowSettings();
  ShowComfortSettings();
  ShowWorldBoards();
}

void OptionsController::ToggleWorldBoards() {
  if (Boards::optionOn()) {
    Boards::SetOn(false);
  } else if (askName) {
    askName();
    // The label is left alone because nothing has changed yet; the name keyboard calls
    // ShowWorldBoards itself when it closes.
    return;
  } else {
    std::string error;
    // With no way to ask, the name already held is submitted again, and the boards stay off if it
    // is refused.
    if (Boards::ChooseName(Boards::name(), error)) Boards::SetOn(true);
  }
  ShowWorldBoards();
}

void OptionsController::ShowWorldBoards() {
  if (UIText* t = worldLabel.Get()) t->SetText(Boards::optionOn() ? "WORLD BOARDS: ON" : "WORLD BOARDS: OFF");
}

void OptionsController::OnUpdate() {
  Renderer* r = RunningRenderer();
  // The labels are rewritten only when the window's state differs from the one last shown, not on
  // every frame.
  if (r && r->fullscreen() != shownFullscreen_) ShowWindowSettings();
}

void OptionsController::ScreenShake(float v) {
  Prefs::SetFloat(kShakeKey, v);
  if (Engine* e = Engine::current()) e->camera().SetShakeAmount(v);
  ShowComfortSettings();
}

void OptionsController::ToggleReducedFlashing() {
  ComfortOptions::reducedFlashing = !ComfortOptions::reducedFlashing;
  Prefs::SetInt(kFlashingKey, ComfortOptions::reducedFlashing ? 1 : 0);
  ShowComfortSettings();
}

void OptionsController::ToggleColourSafeShots() {
  ComfortOptions::colourSafeShots = !ComfortOptions::colourSafeShots;
  Prefs::SetInt(kShotsKey, ComfortOptions::colourSafeShots ? 1 : 0);
  ShowComfortSettings();
}

void OptionsController::CycleUiScale() {
  // Only the scales this window can show: each press is a step the player sees.
  Renderer* renderer = RunningRenderer();
  const int largest = renderer ? renderer->largestUiScale() : 3;
  int next = Prefs::GetInt(kUiScaleKey, 0) + 1;
  // If the window can show at most 2x, the choices run 0, 1, 2, 0. A stored 3 from a larger window
  // becomes 4 and also wraps to 0.
  if (next > std::min(3, largest)) next = 0;
  Prefs::SetInt(kUiScaleKey, next);
  if (Renderer* r = RunningRenderer()) r->SetUiScaleChoice(next);
  ShowComfortSettings();
}

void OptionsController::ShowComfortSettings() {
  if (UIText* t = shakeLabel.Get()) {
    // Rounded rather than cut off: 0.996 shows as 100%, not 99%.
    std::snprintf(shakeText_, sizeof shakeText_, "SHAKE %d%%", int(std::lround(Prefs::GetFloat(kShakeKey, 1) * 100)));
    t->SetText(shakeText_);
  }
  if (UIText* t = flashingLabel.Get())
    t->SetText(ComfortOptions::reducedFlashing ? "FLASHING: REDUCED" : "FLASHING: FULL");
  if (UIText* t = shotsLabel.Get())
    t->SetText(ComfortOptions::colourSafeShots ? "SHOTS: COLOUR-SAFE" : "SHOTS: STANDARD");
  if (UIText* t = uiScaleLabel.Get()) {
    // Out-of-range stored values are read as the nearest choice: -1 counts as automatic and 7 as
    // 3.
    const int choice = std::clamp(Prefs::GetInt(kUiScaleKey, 0), 0, 3);
    Renderer* r = RunningRenderer();
    // Automatic says what it chose; a choice the window cannot show says what it shows.
    if (choice == 0) std::snprintf(scaleText_, sizeof scaleText_, "UI SCALE: AUTO %dX", r ? r->uiScale() : 1);
    else std::snprintf(scaleText_, sizeof scaleText_, "UI SCALE: %dX", r ? r->uiScale() : choice);
    t->SetText(scaleText_);
  }
  if (UIText* t = sfxLabel.Get()) {
    std::snprintf(sfxText_, sizeof sfxText_, "SOUND %d%%", int(std::lround(Prefs::GetFloat(kSfxKey, 1) * 100)));
    t->SetText(sfxText_);
  }
  if (UIText* t = musLabel.Get()) {
    std::snprintf(musText_, sizeof musText_, "MUSIC %d%%", int(std::lround(Prefs::GetFloat(kMusKey, 1) * 100)));
    t->SetText(musText_);
  }
}

void OptionsController::SfxVol(float v) {
  sfxVol = v;
  if (AudioMixer* m = Mixer()) m->SetLevel("SoundVolume", VolumeToDb(v));
  // Stored before the refresh below, because the label reads the volume back from the preferences
  // and would otherwise show the previous one.
  Prefs::SetFloat(kSfxKey, sfxVol);
  ShowComfortSettings();
}

void OptionsController::MusVol(float v) {
  musVol = v;
  if (AudioMixer* m = Mixer()) m->SetLevel("MusicVolume", VolumeToDb(v));
  Prefs::SetFloat(kMusKey, musVol);
  ShowComfortSettings();
}

void OptionsController::ToggleFullscreen() {
  if (Renderer* r = RunningRenderer()) {
    r->SetFullscreen(!r->fullscreen());
    // The state is read back from the renderer after the request, so the preference holds what the
    // window actually did, even if the switch did not take effect.
    Prefs::SetInt(kFullscreenKey, r->fullscreen() ? 1 : 0);
  }
  ShowWindowSettings();
}

void OptionsController::ToggleVsync() {
  if (Renderer* r = RunningRenderer()) {
    r->SetVsync(!r->vsync());
    Prefs::SetInt(kVsyncKey, r->vsync() ? 1 : 0);
  }
  ShowWindowSettings();
}

void OptionsController::ShowWindowSettings() {
  Renderer* r = RunningRenderer();
  if (!r) return;
  // Remembered even when there are no labels; otherwise OnUpdate would see a difference on every
  // frame after a change.
  shownFullscreen_ = r->fullscreen();
  if (UIText* t = fullscreenLabel.Get()) t->SetText(r->fullscreen() ? "FULLSCREEN: ON" : "FULLSCREEN: OFF");
  if (UIText* t = vsyncLabel.Get()) t->SetText(r->vsync() ? "VSYNC: ON" : "VSYNC: OFF");
}

// ---- WindowSettingsKeeper ----------------------------------------------------------------

void WindowSettingsKeeper::OnStart() {
  // The state at the start is only a baseline and is not stored, so a fullscreen asked for on the
  // command line does not become the player's saved choice by itself.
  if (Renderer* r = RunningRenderer()) fullscreen_ = r->fullscreen();
}

void WindowSettingsKeeper::OnUpdate() {
  Renderer* r = RunningRenderer();
  if (!r || r->fullscreen() == fullscreen_) return;
  fullscreen_ = r->fullscreen();
  Prefs::SetInt(kFullscreenKey, fullscreen_ ? 1 : 0);
  // Written out at once, since a change made outside the options panel has no closing panel to
  // save it.
  Prefs::Save();
}

}  // namespace lf
