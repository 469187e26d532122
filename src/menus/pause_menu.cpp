#include "menus/pause_menu.h"

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/trace.h"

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
  bool was = isPaused;
  isPaused = false;
  Time::SetTimeScale(1);
  if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, false);
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  if (was) Trace::Event("unpause");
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
