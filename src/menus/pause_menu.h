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
    m.On("QuitGame", &PauseMenuController::QuitGame);
    m.On("OpenBindingsScreen", &PauseMenuController::OpenBindingsScreen);
    m.On("CloseBindingsScreen", &PauseMenuController::CloseBindingsScreen);
  }

  AudioMixer* mix = nullptr;       ///< the mixer whose sound bus pauses; the running one when unset
  ObjectHandle resumeButton;       ///< the panel's resume button (scene binding)
  static PauseMenuController* pauseMenu;
  bool isPaused = false;
  bool rightStickFollowMouse = false;
  ObjectHandle pausePanel;         ///< the direct child "PauseMenu", found at the first run

  void PauseGame();
  /// Resumes; ignored while the remapping screen is open (and in the frame it closes), so
  /// the button bound to "Pause" does not resume the game behind the screen.
  void UnpauseGame();
  /// Leaves for the main menu: removes "MainMusicLoop" (a new game starts its own music),
  /// gives the sound effects the player's level back (the game over may have silenced
  /// them) and loads scene 0. The time scale stays 0 until the menu starts it.
  void QuitGame();
  /// Hides the pause panel and sends "Open" to "BindingsScreen".
  void OpenBindingsScreen();
  /// Shows the pause panel and sends "Close" (false) to "BindingsScreen"; still paused.
  void CloseBindingsScreen();

  void OnStart() override;
  void OnDestroy() override;

 private:
  AudioMixer* Mixer() const { return mix ? mix : AudioMixer::current; }
  uint64_t bindingsClosedFrame_ = 0;
};

/// The on-screen pause button: flips the pause state.
class PauseButton : public Component {
  LF_COMPONENT(PauseButton)

 public:
  static void RegisterMessages(MessageTable<PauseButton>& m) { m.On("PauseGame", &PauseButton::PauseGame); }
  void PauseGame();
};

}  // namespace lf
