#include "menus/pause_menu.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"
#include "menus/options_controller.h"
#include "menus/screens.h"
#include "score/game_over_controller.h"
#include "core/messages.h"

namespace lf {

PauseMenuController* PauseMenuController::current = nullptr;

void PauseMenuController::OnStart() {
  current = this;
  GameObject* panel = gameObject().FindChild("PauseMenu");
  pausePanel = panel ? panel->handle() : ObjectHandle{};
  if (panel) panel->SetActive(false);
}

void PauseMenuController::OnDestroy() {
  // Leaving the game while paused must not leave the next scene's sound effects silent.
  if (isPaused)
    if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, false);
  if (current == this) current = nullptr;
}

bool PauseMenuController::OptionsOpen() const {
  GameObject* o = optionsPanel.Get();
  return o && o->activeSelf();
}

void PauseMenuController::FocusResume() {
  if (EventSystem* es = EventSystem::current())
    if (GameObject* b = resumeButton.Get()) es->SetSelected(b->Get<UIButton>());
}

void PauseMenuController::PauseGame() {
  // Over the game-over sequence there is no game to pause: its any-key restart keeps the
  // screen, and a resume there would only start a new game.
  if (GameOverController* over = GameOverController::current; over && over->ended) return;
  bool was = isPaused;
  isPaused = true;
  Time::SetTimeScale(0);
  // A continuous weapon sound must not loop through the pause.
  if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, true);
  if (GameObject* p = pausePanel.Get()) p->SetActive(true);
  if (!was) {
    FocusResume();  // keyboard and controller players start on the resume button
    Trace::Event("pause");
    Screens::Show(Screen::Pause);
  }
}

void PauseMenuController::UnpauseGame() {
  // The remapping screen takes the player's input while it is open: a press of the
  // pause control (or a tap on the HUD's button) there must not resume the game.
  if (BindingsScreen::IsOpen() || (bindingsClosedFrame_ != 0 && bindingsClosedFrame_ == Time::frameCount())) return;
  if (optionsClosedFrame_ != 0 && optionsClosedFrame_ == Time::frameCount()) return;
  if (OptionsOpen()) {
    CloseOptions();
    return;
  }
  bool was = isPaused;
  isPaused = false;
  Time::SetTimeScale(1);
  if (AudioMixer* m = Mixer()) m->SetBusPaused(Bus::Sound, false);
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  if (GameObject* o = optionsPanel.Get()) o->SetActive(false);
  if (was) {
    Trace::Event("unpause");
    Screens::Show(Screen::None);
  }
}

void PauseMenuController::OpenOptions() {
  GameObject* o = optionsPanel.Get();
  if (!o) return;
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  o->SetActive(true);
  Screens::Show(Screen::Options);
  if (EventSystem* es = EventSystem::current())
    if (UISelectable* first = optionsFirst.Get()) es->SetSelected(first);
}

void PauseMenuController::CloseOptions() {
  GameObject* o = optionsPanel.Get();
  if (!o || !o->activeSelf()) return;
  o->SetActive(false);
  SaveSettings();  // as the main menu's options do: a phone may never exit cleanly
  optionsClosedFrame_ = Time::frameCount();
  if (GameObject* p = pausePanel.Get()) p->SetActive(true);
  Screens::Show(Screen::Pause);
  FocusResume();
}

void PauseMenuController::QuitGame() {
  Scene& scene = gameObject().scene();
  // To the screen the game was started from; a game begun without the menu leaves to the menu.
  if (Screens::returnTo() == Screen::None) Screens::ReturnTo(Screen::Menu);
  if (GameObject* music = scene.Find("MainMusicLoop")) music->Destroy();
  // As the restart after a game over does: the effects come back at the player's level.
  RestoreSoundVolume(Mixer());
  scene.LoadScene(0);
}

void PauseMenuController::OpenBindingsScreen() {
  if (GameObject* p = pausePanel.Get()) p->SetActive(false);
  Scene& scene = gameObject().scene();
  scene.Send(scene.Find("BindingsScreen"), msg::kOpen, {}, Receiver::Required);
  Screens::Show(Screen::Controls);
}

void PauseMenuController::CloseBindingsScreen() {
  if (GameObject* p = pausePanel.Get()) p->SetActive(true);
  Scene& scene = gameObject().scene();
  scene.Send(scene.Find("BindingsScreen"), msg::kClose, false, Receiver::Required);
  bindingsClosedFrame_ = Time::frameCount();
  Screens::Show(Screen::Pause);
  // Keyboard and controller players carry on from the button that opened the screen.
  GameObject* p = pausePanel.Get();
  GameObject* opener = p ? p->FindChild("BindingsButton") : nullptr;
  if (EventSystem* es = EventSystem::current(); es && opener && opener->Get<UIButton>())
    es->SetSelected(opener->Get<UIButton>());
  else FocusResume();
}

void PauseButton::PauseGame() {
  PauseMenuController* menu = PauseMenuController::current;
  if (!menu) return;
  if (menu->isPaused) menu->UnpauseGame();
  else menu->PauseGame();
}

}  // namespace lf
