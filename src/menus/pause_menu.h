#pragma once
// The pause state: pausing stops game time (time scale 0), pauses the sound effects'
// bus (the music plays on) and shows the "PauseMenu" panel; resuming undoes all three.
// Work that advances once per frame goes on while paused.
#include "engine/audio/audio_mixer.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "core/messages.h"

namespace lf {

class UISelectable;

class PauseMenuController : public Component {
  LF_COMPONENT(PauseMenuController)

 public:
  static void RegisterMessages(MessageTable<PauseMenuController>& m) {
    m.On(msg::kPauseGame, &PauseMenuController::PauseGame);
    m.On(msg::kUnpauseGame, &PauseMenuController::UnpauseGame);
    m.On(msg::kQuitGame, &PauseMenuController::QuitGame);
    m.On(msg::kOpenBindingsScreen, &PauseMenuController::OpenBindingsScreen);
    m.On(msg::kCloseBindingsScreen, &PauseMenuController::CloseBindingsScreen);
    m.On(msg::kOpenOptions, &PauseMenuController::OpenOptions);
    m.On(msg::kCloseOptions, &PauseMenuController::CloseOptions);
  }

  AudioMixer* mix = nullptr;  ///< the mixer whose sound bus pauses; the running one when unset
  ObjectHandle resumeButton;  ///< the panel's resume button (scene binding)
  static PauseMenuController* current;
  bool isPaused = false;
  bool rightStickFollowMouse = false;
  ObjectHandle pausePanel;         ///< the direct child "PauseMenu", found at the first run
  ObjectHandle optionsPanel;       ///< the options over the paused game (scene binding, optional)
  Ref<UISelectable> optionsFirst;  ///< focused when the options open

  /// Pauses and shows the panel with the focus on its resume button. Not while the game
  /// is over: the game-over sequence and its any-key restart keep the screen.
  void PauseGame();
  /// Resumes; ignored while the remapping screen is open (and in the frame it closes), so
  /// the button bound to "Pause" does not resume the game behind the screen. With the
  /// options open it closes them instead (the pause control backs out).
  void UnpauseGame();
  /// Hides the pause panel and shows the options; still paused.
  void OpenOptions();
  /// Back from the options to the pause panel (its resume button focused).
  void CloseOptions();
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
  bool OptionsOpen() const;
  void FocusResume();
  uint64_t bindingsClosedFrame_ = 0;
  uint64_t optionsClosedFrame_ = 0;
};

/// The on-screen pause button: flips the pause state.
class PauseButton : public Component {
  LF_COMPONENT(PauseButton)

 public:
  static void RegisterMessages(MessageTable<PauseButton>& m) { m.On(msg::kPauseGame, &PauseButton::PauseGame); }
  void PauseGame();
};

}  // namespace lf
