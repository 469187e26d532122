#include "menus/options_controller.h"

#include <cmath>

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

bool settingsApplied = false;

AudioMixer* RunningMixer(AudioMixer* given) { return given ? given : AudioMixer::current; }

Renderer* RunningRenderer() {
  Engine* e = Engine::current();
  return e ? &e->renderer() : nullptr;
}

}  // namespace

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

void ApplyStoredSettings() {
  if (settingsApplied) return;
  settingsApplied = true;
  ApplyStoredVolumes();
  if (Renderer* r = RunningRenderer()) {
    // A fullscreen asked for on the command line stays; otherwise the stored choice.
    if (!r->fullscreen() && Prefs::GetInt(kFullscreenKey, 0) != 0) r->SetFullscreen(true);
    if (Prefs::HasKey(kVsyncKey)) r->SetVsync(Prefs::GetInt(kVsyncKey, 1) != 0);
  }
}

void ResetStoredSettingsForTests() { settingsApplied = false; }

void SaveSettings() { Prefs::Save(); }

// ---- OptionsController -----------------------------------------------------------------

AudioMixer* OptionsController::Mixer() const { return RunningMixer(mixer); }

void OptionsController::OnStart() {
  sfxVol = Prefs::GetFloat(kSfxKey, 1);
  musVol = Prefs::GetFloat(kMusKey, 1);
  // Setting a slider notifies its listeners when the value changes, so the bound setters
  // may store the same values again.
  if (UISlider* s = sfxSlider.Get()) s->SetValue(sfxVol);
  if (UISlider* s = musSlider.Get()) s->SetValue(musVol);
  if (AudioMixer* m = Mixer()) {
    m->SetLevel("SoundVolume", VolumeToDb(sfxVol));
    m->SetLevel("MusicVolume", VolumeToDb(musVol));
  }
  ShowWindowSettings();
}

void OptionsController::SfxVol(float v) {
  sfxVol = v;
  if (AudioMixer* m = Mixer()) m->SetLevel("SoundVolume", VolumeToDb(v));
  Prefs::SetFloat(kSfxKey, sfxVol);
}

void OptionsController::MusVol(float v) {
  musVol = v;
  if (AudioMixer* m = Mixer()) m->SetLevel("MusicVolume", VolumeToDb(v));
  Prefs::SetFloat(kMusKey, musVol);
}

void OptionsController::ToggleFullscreen() {
  if (Renderer* r = RunningRenderer()) {
    r->SetFullscreen(!r->fullscreen());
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
  if (UIText* t = fullscreenLabel.Get()) t->SetText(r->fullscreen() ? "FULLSCREEN: ON" : "FULLSCREEN: OFF");
  if (UIText* t = vsyncLabel.Get()) t->SetText(r->vsync() ? "VSYNC: ON" : "VSYNC: OFF");
}

// ---- WindowSettingsKeeper ----------------------------------------------------------------

void WindowSettingsKeeper::OnStart() {
  if (Renderer* r = RunningRenderer()) fullscreen_ = r->fullscreen();
}

void WindowSettingsKeeper::OnUpdate() {
  Renderer* r = RunningRenderer();
  if (!r || r->fullscreen() == fullscreen_) return;
  fullscreen_ = r->fullscreen();
  Prefs::SetInt(kFullscreenKey, fullscreen_ ? 1 : 0);
  Prefs::Save();
}

}  // namespace lf
