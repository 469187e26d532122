#pragma once
// The game's input actions: the names the vehicle and the menus read, in the order of the
// table the input mapping is given (ids 0..5), with their labels and default bindings
// from data/input.toml.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace lf {

enum class Actions : int16_t {
  LeftStickHorizontal,
  LeftStickVertical,
  RightStickHorizontal,
  RightStickVertical,
  Fire,
  Pause,
  Count
};
inline constexpr int kGameActionCount = int(Actions::Count);
constexpr ActionId ToId(Actions a) { return ActionId{int16_t(a)}; }

/// Reads the actions from the text of an input file, in the order of `Actions` (every one
/// of them present). Nothing, with `error` naming the file and line, when it is broken.
std::optional<std::vector<ActionInfo>> ParseGameActions(std::string_view text, std::string_view sourceName,
                                                        std::string& error);
/// Reads data/input.toml and gives its actions to the input mapping. False with `error`
/// set (and the table unchanged) when the file cannot be read or is broken.
bool LoadGameActions(std::string& error);

}  // namespace lf
