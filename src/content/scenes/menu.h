#pragma once
// The main menu scene (index 0 of the scene list) and the menu pieces the game scene
// carries: the pause panel's ways out, the remapping screen, the pause on focus loss and
// the demo mode's title.
#include "engine/math.h"

namespace lf {
class Scene;
class GameObject;
}  // namespace lf

namespace lf::content {

/// The main menu: the arena's floor behind a dark veil, the logo with its animation, the
/// pulsing text, the main panel (Play, Options, Quit) and the options panel (volumes,
/// window, controls), the remapping screen, the menu's music.
void BuildMenuScene(Scene& scene);

/// Adds to the game scene's pause menu (`pauseRoot` carries the PauseMenuController and
/// its "PauseMenu" panel): the "BindingsButton" and "QuitToMenuButton", the remapping
/// screen "BindingsScreen", the pause on focus loss or an unplugged controller with its
/// reconnect prompt, and, in a demo game, the demo's title.
void AddPauseMenuExits(Scene& scene, GameObject& pauseRoot);

/// The pause menu's column: its buttons' size and the centre of row `row` (0 RESUME, 1
/// OPTIONS, 2 CONTROLS, 3 QUIT TO MENU) from the panel's middle; -1 is the title's.
Vec2 PauseMenuButtonSize();
float PauseMenuRowY(int row);

}  // namespace lf::content
