/*
 * Turns the input file's TOML text into the action table that the input mapping takes.
 * ParseGameActions checks each entry in turn and files it in the slot of its name, then empties
 * the slots in order, so the entries may stand in any order in the file. The first problem ends
 * the parse with a message and no partial result. LoadGameActions therefore reaches
 * Input::DefineActions only with a complete table.
 */
#include "core/input_actions.h"

#include <toml++/toml.h>

#include <array>

#include "core/toml_text.h"
#include "engine/files.h"

namespace lf {

namespace {

// A name's index here becomes its ActionId, so the order must match the Actions enum.
constexpr std::array<std::string_view, kGameActionCount> kNames = {
    "LeftStickHorizontal", "LeftStickVertical", "RightStickHorizontal", "RightStickVertical", "Fire", "Pause"};

// The index is cast straight to StickAxis, so this order must match that enum's.
constexpr std::array<std::string_view, 4> kSticks = {"left x", "left y", "right x", "right y"};

std::string At(std::string_view source, const toml::node& n) {
  return std::string(source) + ":" + std::to_string(n.source().begin.line) + ": ";
}

}  // namespace

std::optional<std::vector<ActionInfo>> ParseGameActions(std::string_view text, std::string_view sourceName,
                                                        std::string& error) {
  std::optional<toml::table> parsed = ParseTomlText(text, sourceName, error);
  if (!parsed) return std::nullopt;
  toml::table& root = *parsed;
  // Null both when the key is absent and when it is not an array; an empty array passes and fails
  // later as a missing action.
  const toml::array* list = root["action"].as_array();
  if (!list) {
    error = std::string(sourceName) + ":1: no [[action]] entries";
    return std::nullopt;
  }
  std::array<std::optional<ActionInfo>, kGameActionCount> found;
  for (const toml::node& node : *list) {
    const toml::table* t = node.as_table();
    if (!t) {
      error = At(sourceName, node) + "an action must be a table";
      return std::nullopt;
    }
    // False means an error has been written. An absent optional key returns true and leaves `out`
    // as it was.
    auto text = [&](std::string_view key, std::string& out, bool required) {
      const toml::node* n = t->get(key);
      if (!n) {
        if (required) error = At(sourceName, *t) + "missing \"" + std::string(key) + "\"";
        return !required;
      }
      if (!n->is_string()) {
        error = At(sourceName, *n) + "\"" + std::string(key) + "\" must be a string";
        return false;
      }
      out = n->as_string()->get();
      return true;
    };
    ActionInfo info;
    info.remappable = true;
    if (!text("name", info.name, true) || !text("label", info.displayName, true) ||
        !text("positive", info.positiveName, false) || !text("negative", info.negativeName, false) ||
        !text("touch", info.touchName, false))
      return std::nullopt;
    if (const toml::node* n = t->get("axis")) {
      if (!n->is_boolean()) {
        error = At(sourceName, *n) + "\"axis\" must be true or false";
        return std::nullopt;
      }
      info.axis = n->as_boolean()->get();
    }
    std::string stick;
    if (!text("stick", stick, false)) return std::nullopt;
    // An empty string counts the same as no key, here and for "holds" below.
    if (!stick.empty()) {
      size_t i = 0;
      while (i < kSticks.size() && kSticks[i] != stick) i++;
      if (i == kSticks.size()) {
        error = At(sourceName, *t) + "\"stick\" is one of \"left x\", \"left y\", \"right x\", \"right y\", not \"" +
                stick + "\"";
        return std::nullopt;
      }
      info.stick = StickAxis(i);
    }
    std::string holds;
    if (!text("holds", holds, false)) return std::nullopt;
    if (!holds.empty()) {
      if (holds != "left" && holds != "right") {
        error = At(sourceName, *t) + "\"holds\" is \"left\" or \"right\", not \"" + holds + "\"";
        return std::nullopt;
      }
      info.holdsStick = holds == "left" ? 0 : 1;
    }
    for (int d = 0; d < kDeviceCount; d++) {
      const char* key = d == 0 ? "keyboard" : "controller";
      std::string binding;
      if (!text(key, binding, true)) return std::nullopt;
      // How a binding is parsed depends on info.axis, so "axis" has to be read before this loop.
      if (!Input::ParseBindings(binding, info.axis, info.defaults[size_t(d)])) {
        error = At(sourceName, *t->get(key)) + "\"" + binding + "\" is not a binding";
        return std::nullopt;
      }
    }
    size_t slot = 0;
    while (slot < kNames.size() && kNames[slot] != info.name) slot++;
    if (slot == kNames.size()) {
      error = At(sourceName, *t) + "the game has no action \"" + info.name + "\"";
      return std::nullopt;
    }
    // The optional slots reveal duplicates here and gaps in the loop after: an entry repeating
    // "Fire" finds slot 4 filled and is refused.
    if (found[slot]) {
      error = At(sourceName, *t) + "the action \"" + info.name + "\" is defined twice";
      return std::nullopt;
    }
    found[slot] = std::move(info);
  }
  std::vector<ActionInfo> out;
  // Walking the slots in order makes each action's position in `out` equal its id; the first empty
  // slot is the one reported.
  for (size_t i = 0; i < found.size(); i++) {
    if (!found[i]) {
      error = std::string(sourceName) + ":1: the action \"" + std::string(kNames[i]) + "\" is missing";
      return std::nullopt;
    }
    out.push_back(std::move(*found[i]));
  }
  return out;
}

bool LoadGameActions(std::string& error) {
  std::optional<std::string> text = Files::ReadData("input.toml", &error);
  if (!text) return false;
  std::optional<std::vector<ActionInfo>> actions = ParseGameActions(*text, "input.toml", error);
  return actions && Input::DefineActions(std::move(*actions), &error);
}

}  // namespace lf
