/*
 * Pauses the game when the window loses focus or a controller disappears, and picks the pointer's
 * shape during play. PauseGuard compares the controller count with that of the previous check, so
 * it reacts to changes and not to the number itself. ArenaPointer works separately, reading the
 * pause and game-over state afresh on each update.
 */
#include "menus/pause_guard.h"

#include "core/play_device.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "menus/demo_mode.h"
#include "menus/pause_menu.h"
#include "score/game_over_controller.h"

namespace lf {

void PauseGuard::OnStart() {
  // Controllers connected from the beginning are the baseline, so the first check does not take
  // them for newly plugged in.
  if (Input* in = Input::current()) controllers_ = in->controllerCount();
  ShowPrompt(false);
}

void PauseGuard::OnUpdate() {
  CurrentPlayDevice();  // remembers a touch for the prompts' words
  if (Input* in = Input::current()) Check(in->focusLostThisFrame(), in->controllerCount());
}

bool PauseGuard::promptShown() const {
  GameObject* p = reconnectPrompt.Get();
  return p && p->activeSelf();
}

void PauseGuard::ShowPrompt(bool on) {
  if (GameObject* p = reconnectPrompt.Get()) p->SetActive(on);
}

void PauseGuard::Check(bool focusLost, int controllers) {
  const bool unplugged = controllers_ >= 0 && controllers < controllers_;
  const bool plugged = controllers_ >= 0 && controllers > controllers_;
  // Updated before the early return, so a controller lost during the demo does not cause a pause
  // later.
  controllers_ = controllers;
  PauseMenuController* menu = PauseMenuController::current;
  if (!menu || DemoMode::active()) return;  // the demo ends on input, it does not pause
  if ((focusLost || unplugged) && !menu->isPaused) menu->PauseGame();
  // Going from 2 controllers to 1 shows the prompt; going back to 2, or resuming without it, hides
  // the prompt. Plugging in does not resume the game.
  if (unplugged) ShowPrompt(true);
  else if (promptShown() && (plugged || !menu->isPaused)) ShowPrompt(false);
}

}  // namespace lf

namespace lf {

void ArenaPointer::OnUpdate() {
  Engine* e = Engine::current();
  Input* in = Input::current();
  if (!e || !in) return;
  PauseMenuController* menu = PauseMenuController::current;
  GameOverController* over = GameOverController::current;
  // A missing pause menu or game-over controller counts as still playing.
  bool playing = !(menu && menu->isPaused) && !(over && over->ended);
  bool aiming = playing && !EventSystem::HitTest(in->pointerCanvasPosition());
  e->renderer().SetPointerShape(aiming ? Renderer::PointerShape::Crosshair : Renderer::PointerShape::Arrow);
}

// Nothing updates the shape once this is disabled, so the crosshair would otherwise stay.
void ArenaPointer::OnDisable() {
  if (Engine* e = Engine::current()) e->renderer().SetPointerShape(Renderer::PointerShape::Arrow);
}

}  // namespace lf
