#pragma once
// The player's comfort options that the game's systems read as they draw: set from the
// preferences at start-up and by the options panel the moment they change.
namespace lf {

struct ComfortOptions {
  /// Warnings and pulses are steady or slow instead of flashing (the coming layer's
  /// tiles, the title prompt).
  static inline bool reducedFlashing = false;
  /// The player's and the enemies' shots in a pair of colours that colour-blind players
  /// tell apart (blue-white and orange), the enemies' also in a shape of their own.
  static inline bool colourSafeShots = false;
};

}  // namespace lf
