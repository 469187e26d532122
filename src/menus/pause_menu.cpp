#include "menus/pause_menu.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"
#include "menus/options_controller.h"

namespace lf {

PauseMenuController* PauseMenuController::pauseMenu = nullptr;

void PauseMenuController::OnStart() {
  pauseMenu = this;
  GameObject* panel = gameObject().FindChild("PauseMenu");
  pausePanel = panel ? panel->handle() : ObjectHandle{};
  if (panel) panel->SetActive(false);
}

void PauseMenuController::OnDestroy() {
  // Leaving the game while paused must not leave the next scene's sound effects silent.
  if (isPaused)
    if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, false);
  if (pauseMenu == this) pauseMenu = nullptr;
}

void PauseMenuController::PauseGame() {
  bool was = isPaused;
  isPaused = true;
  Time::SetTimeScale(0);
  // A continuous weapon sound must not loop through the pause.
  if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, true);
  if (GameObject* p = pausePanel.Get()) p->SetActive(true);
  if (!was) Trace::Event("pause");
}

void PauseMenuController::UnpauseGame() {
  // The remapping screen takes the player's input while it is open: a press of the
  // pause control (or a tap on the HUD's button) there must not resume the game.
  if (BindingsScreen::IsOpen() || (bindingsClosedFrame_ != 0 && bindingsClosedFrame_ == Time::frameCount())) return;
  bool was = isPaused;
  isPaused = false;
  Time::SetTimeScale(1);
  if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, false);
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  if (was) Trace::Event("unpause");
}

void PauseMenuController::QuitGame() {
  Scene& scene = gameObject().scene();
  if (GameObject* music = scene.Find("MainMusicLoop")) music->Destroy();
  // As the restart after a game over does: the effects come back at the player's level.
  RestoreSoundVolume(Mixer());
  scene.LoadScene(0);
}

void PauseMenuController::OpenBindingsScreen() {
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  Scene& scene = gameObject().scene();
  scene.Send(scene.Find("BindingsScreen"), "Open", {}, Receiver::Required);
}

void PauseMenuController::CloseBindingsScreen() {
  if (GameObject* p = pausePanel.Get()) p->SetActive(true);
  Scene& scene = gameObject().scene();
  scene.Send(scene.Find("BindingsScreen"), "Close", false, Receiver::Required);
  bindingsClosedFrame_ = Time::frameCount();
  // Keyboard and controller players carry on from the resume button.
  if (EventSystem* es = EventSystem::current())
    if (GameObject* b = resumeButton.Get()) es->SetSelected(b->Get<UIButton>());
}

void PauseButton::PauseGame() {
  PauseMenuController* menu = PauseMenuController::pauseMenu;
  if (!menu) return;
  if (menu->isPaused)
    menu->UnpauseGame();
  else
    menu->PauseGame();
}

}  // namespace lf
