#pragma once
// The menu's two score screens, built in code: SCORES (a panel of tabs over a table) and
// the daily challenge's screen. Their places and sizes come from the kit's metrics.
#include <functional>

namespace lf {
class GameObject;
class MainMenuController;
}  // namespace lf

namespace lf::content {

/// SCORES under `root` with its THIS DEVICE tab; `back` leaves it (BACK and backing out).
GameObject& BuildScoresPanel(GameObject& root, std::function<void()> back);
/// The daily screen under `root`: `play` starts today's game, `back` leaves it.
GameObject& BuildDailyPanel(GameObject& root, std::function<void()> play, std::function<void()> back);

}  // namespace lf::content
