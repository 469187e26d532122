#pragma once
// The pause state: pausing stops game time (time scale 0), pauses the sound effects'
// bus (the music plays on) and shows the "PauseMenu" panel; resuming undoes all three.
// Work that advances once per frame goes on while paused.
#include "engine/audio/audio_mixer.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class PauseMenuController : public Component {
  LF_COMPONENT(PauseMenuController)

 public:
  static void RegisterMessages(MessageTable<PauseMenuController>& m) {
    m.On("PauseGame", &PauseMenuController::PauseGame);
    m.On("UnpauseGame", &PauseMenuController::UnpauseGame);
  }

  AudioMixer* mix = nullptr;       ///< the mixer whose sound bus pauses; the running one when unset
  ObjectHandle resumeButton;       ///< the panel's resume button (scene binding)
  static PauseMenuController* pauseMenu;
  bool isPaused = false;
  bool rightStickFollowMouse = false;
  ObjectHandle pausePanel;         ///< the direct child "PauseMenu", found at the first run

  void PauseGame();
  void UnpauseGame();

  void OnStart() override;
  void OnDestroy() override;

 private:
  AudioMixer* Mixer() const { return mix ? mix : AudioMixer::current; }
};

/// The on-screen pause button: flips the pause state.
class PauseButton : public Component {
  LF_COMPONENT(PauseButton)

 public:
  static void RegisterMessages(MessageTable<PauseButton>& m) { m.On("PauseGame", &PauseButton::PauseGame); }
  void PauseGame();
};

}  // namespace lf
