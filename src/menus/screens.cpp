/*
 * Keeps the current screen and the menu's return screen in two statics shared by the whole
 * program, and traces changes of the former.
 */
#include "menus/screens.h"

#include "engine/trace.h"

namespace lf {

Screen Screens::current_ = Screen::None;
Screen Screens::returnTo_ = Screen::None;

const char* Screens::Name(Screen s) {
  switch (s) {
    case Screen::None: return "";
    case Screen::Title: return "title";
    case Screen::Menu: return "menu";
    case Screen::Options: return "options";
    case Screen::Controls: return "controls";
    case Screen::Scores: return "scores";
    case Screen::Daily: return "daily";
    case Screen::Pause: return "pause";
    case Screen::GameOver: return "game_over";
    case Screen::Replay: return "replay";
  }
  return "";
}

void Screens::Show(Screen s) {
  if (s == current_) return;
  current_ = s;
  // Returning to None is stored but not traced, so pausing again afterwards traces "pause" anew.
  if (s != Screen::None) Trace::Event("screen", {{"name", Name(s)}});
}

}  // namespace lf
