#pragma once
// Shared by the input mapping's own files (not part of its interface): SDL-side helpers
// and the pieces of Input that need SDL's types.
#include <SDL.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "engine/input/input.h"
#include "engine/render/draw_list.h"

namespace lf::input_detail {

// A controller axis counts as pressed (as a button, for capture and navigation) past this.
inline constexpr float kAxisPress = 0.5f;

inline InputSource Key(SDL_Scancode sc, int sign = 1) { return {InputSource::Kind::Key, int8_t(sign), int16_t(sc)}; }
inline InputSource PadButton(SDL_GameControllerButton b) { return {InputSource::Kind::PadButton, 1, int16_t(b)}; }
inline InputSource Axis(SDL_GameControllerAxis a, int sign = 1) {
  return {InputSource::Kind::PadAxis, int8_t(sign), int16_t(a)};
}

inline ActionBinding Make(std::initializer_list<InputSource> list) {
  ActionBinding b;
  for (const InputSource& s : list) b.Add(s);
  return b;
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace lf::input_detail

namespace lf {

struct Input::Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
};

// The floating sticks, drawn over everything while a finger holds them.
class Input::TouchDrawable : public Drawable {
 public:
  explicit TouchDrawable(Input& in) : input_(in) {}
  void Collect(DrawList& out, float) override;

 private:
  Input& input_;
};

}  // namespace lf
