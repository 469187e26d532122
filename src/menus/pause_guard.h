#pragma once
// Pauses the game when nobody can be playing it: the window lost the focus, or a
// controller was unplugged. An unplugged controller also shows a prompt to reconnect it,
// which stays until a controller comes back or the game is resumed.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class PauseGuard : public Component {
  LF_COMPONENT(PauseGuard)

 public:
  ObjectHandle reconnectPrompt;  ///< shown while the game waits for the controller

  /// One frame's look at the window and the controllers (OnUpdate passes the input's).
  void Check(bool focusLost, int controllers);
  bool promptShown() const;

  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowPrompt(bool on);
  int controllers_ = -1;
};

/// The mouse pointer is a crosshair over the arena while the game runs, and the arrow over
/// the HUD's buttons, in the menus, while paused and once the game is over.
class ArenaPointer : public Component {
  LF_COMPONENT(ArenaPointer)

 public:
  void OnUpdate() override;
  void OnDisable() override;
};

}  // namespace lf
