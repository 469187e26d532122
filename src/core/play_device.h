#pragma once
// Which kind of controls the player is using, for the words of a prompt or a hint: a
// finger on a touch screen or once the screen has been touched, else a controller while one is connected,
// else the keyboard and mouse.
#include "engine/input/input.h"
#include "engine/platform.h"

namespace lf {

enum class PlayDevice : uint8_t { Keys, Controller, Touch };

/// The game's pause guard asks once a frame, so that a touch between prompts is remembered.
inline PlayDevice CurrentPlayDevice() {
  static bool touched = platform::TouchScreen();  // a phone or tablet: fingers from the start
  Input* in = Input::current();
  if (!in) return PlayDevice::Keys;
  if (in->touchActive()) touched = true;
  if (touched) return PlayDevice::Touch;
  return in->controllerCount() > 0 ? PlayDevice::Controller : PlayDevice::Keys;
}

}  // namespace lf
