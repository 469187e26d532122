#pragma once
// Demo mode: a menu left idle for 30 s loads the game with the autopilot at the wheel and
// the menu's title over it; any key, button or touch (or the demo's game ending) brings
// the menu back. A demo game never counts: the best score is put back as it was.
#include "engine/component.h"

namespace lf {

class DemoMode {
 public:
  static constexpr float kIdleSeconds = 30;

  static bool active() { return active_; }
  /// Loads "Main" with the autopilot driving, at the end of this frame.
  static void Begin();
  /// Back to the menu (scene 0) at the end of this frame; the player's own settings and
  /// best score as they were before the demo.
  static void End();
  /// Forgets a demo in progress without loading anything (tests).
  static void Reset();

 private:
  static bool active_;
  static bool savedBot_;
  static float savedSkill_;
  static bool fromMenu_;  // begun on the menu (not the title): it ends there too
};

/// On the title or the menu: starts the demo after kIdleSeconds of unscaled time without
/// input. Never over another screen (SCORES being read, the options, the daily screen).
class MenuIdleWatcher : public Component {
  LF_COMPONENT(MenuIdleWatcher)

 public:
  float idleSeconds = DemoMode::kIdleSeconds;

  /// Something happened on the menu that was not read from the input (a scripted press).
  static void NoteActivity() { activity_ = true; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  static bool activity_;
  float idleSince_ = 0;
};

/// In a demo game: any input, or the game ending, ends the demo.
class DemoModeController : public Component {
  LF_COMPONENT(DemoModeController)

 public:
  void OnUpdate() override;

 private:
  bool ending_ = false;
};

}  // namespace lf
