#include "menus/demo_mode.h"

#include <cmath>

#include "core/launch_options.h"
#include "core/input_actions.h"
#include "engine/input/input.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/bindings_screen.h"
#include "menus/screens.h"
#include "score/game_over_controller.h"

namespace lf {

bool DemoMode::active_ = false;
bool DemoMode::savedBot_ = false;
float DemoMode::savedSkill_ = 1;
bool DemoMode::fromMenu_ = false;
bool MenuIdleWatcher::activity_ = false;

namespace {

bool PlayerTouchedAnything(const Input& in) {
  if (in.AnyKeyOrButtonDown() || in.pointerPressed() || in.pointerMoved() || in.touchActive()) return true;
  // A stick pushed on a controller counts too (the menu is driven by it).
  for (Actions a : {Actions::LeftStickHorizontal, Actions::LeftStickVertical, Actions::RightStickHorizontal,
                    Actions::RightStickVertical})
    if (std::fabs(in.GetAxis(ToId(a))) > 0.5f) return true;
  return false;
}

}  // namespace

void DemoMode::Begin() {
  if (active_) return;
  Scene* scene = Scene::current();
  if (!scene) return;
  active_ = true;
  fromMenu_ = Screens::current() == Screen::Menu;
  Screens::ReturnTo(Screen::None);  // the demo game is nobody's: it leaves for no screen of its own
  LaunchOptions& launch = LaunchOptions::current();
  savedBot_ = launch.bot;
  savedSkill_ = launch.botSkill;
  launch.bot = true;    // read when "Main" is built
  launch.botSkill = 1;  // the shop window shows the best play
  // Nothing the autopilot does in the demo game is the player's: its best score stays in
  // memory and never reaches the disk, even if the game is killed before the demo ends.
  Prefs::BeginScratch();
  scene->LoadScene("Main");
}

void DemoMode::End() {
  if (!active_) return;
  active_ = false;
  LaunchOptions::current().bot = savedBot_;
  LaunchOptions::current().botSkill = savedSkill_;
  Prefs::EndScratch();
  Screens::ReturnTo(fromMenu_ ? Screen::Menu : Screen::None);
  // The autopilot holds the sticks through the input until told otherwise.
  if (Input* in = Input::current()) {
    in->InjectStick(0, Vec2());
    in->InjectStick(1, Vec2());
  }
  if (Scene* scene = Scene::current()) {
    // The menu plays its own music; the game's loop would survive the load and play over it.
    if (GameObject* music = scene->Find("MainMusicLoop")) music->Destroy();
    scene->LoadScene(0);
  }
}

void DemoMode::Reset() {
  if (active_) {
    LaunchOptions::current().bot = savedBot_;
    LaunchOptions::current().botSkill = savedSkill_;
    Prefs::EndScratch();
  }
  active_ = false;
}

// ---- MenuIdleWatcher -------------------------------------------------------------------

void MenuIdleWatcher::OnStart() {
  idleSince_ = Time::unscaledTime();
  activity_ = false;
}

void MenuIdleWatcher::OnUpdate() {
  Input* in = Input::current();
  // Somebody reading the controls screen, SCORES or the options is not idle.
  const Screen on = Screens::current();
  if (activity_ || (on != Screen::Title && on != Screen::Menu) || BindingsScreen::IsOpen() ||
      (in && PlayerTouchedAnything(*in))) {
    activity_ = false;
    idleSince_ = Time::unscaledTime();
    return;
  }
  if (Time::unscaledTime() - idleSince_ >= idleSeconds) {
    idleSince_ = Time::unscaledTime();
    DemoMode::Begin();
  }
}

// ---- DemoModeController ----------------------------------------------------------------

void DemoModeController::OnUpdate() {
  if (ending_ || !DemoMode::active()) return;
  Input* in = Input::current();
  GameOverController* over = GameOverController::current;
  // The autopilot's own key press on the game-over screen would start another game: the
  // demo ends as soon as the game does.
  bool pressed = in && (in->AnyKeyOrButtonDown() || in->pointerPressed());
  if (pressed || (over && over->ended)) {
    ending_ = true;
    DemoMode::End();
  }
}

}  // namespace lf
