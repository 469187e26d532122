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
/// `rowsPerPage` lines a page (0: all of them, or on a touch screen as many as fit).
GameObject& BuildScoresPanel(GameObject& root, std::function<void()> back, int rowsPerPage = 0);
/// The daily screen under `root`: `play` starts today's game, `back` leaves it.
GameObject& BuildDailyPanel(GameObject& root, std::function<void()> play, std::function<void()> back);

}  // namespace lf::content
