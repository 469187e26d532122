#pragma once
// The game's version. A replay is the input of a game, not its picture: under other rules
// the same input plays another game, so a replay plays only on the version that made it.
// Raise it with every change of what happens in a game.
namespace lf {
inline constexpr const char* kGameVersion = "0.9.0";
}  // namespace lf
