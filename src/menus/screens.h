#pragma once
// Which screen the player is looking at, and where the menu opens when a game or a
// replay ends. Every screen or panel names itself here as it is shown; the trace gets a
// "screen" event (name) whenever that changes. A game started from a screen of the menu
// (PLAY from the menu, the daily screen's PLAY, WATCH in SCORES) brings the player back
// to that screen when it ends or is left, not to the title.
#include <cstdint>

namespace lf {

enum class Screen : uint8_t {
  None,  ///< the game itself, nothing over it
  Title,
  Menu,
  Options,
  Controls,
  Scores,
  Daily,
  Pause,
  GameOver,
  Replay,
};

class Screens {
 public:
  /// The trace's name of a screen ("title", "menu", "scores", ...; "" for None).
  static const char* Name(Screen s);
  /// The screen now shown; traced when it differs from the one before.
  static void Show(Screen s);
  static Screen current() { return current_; }
  /// Where the menu opens next (Menu, Scores or Daily; None opens on the title).
  static void ReturnTo(Screen s) { returnTo_ = s; }
  static Screen returnTo() { return returnTo_; }
  /// Forgets both (tests, a new process).
  static void Reset() { current_ = returnTo_ = Screen::None; }

 private:
  static Screen current_;
  static Screen returnTo_;
};

}  // namespace lf
