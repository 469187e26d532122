// The action table: the game's actions (given by the game) followed by the menus' own.
// One table serves every Input of the process, like the scene list.
#include <cstdio>

#include "engine/input/input_internal.h"
#include "engine/log.h"

namespace lf {

using namespace input_detail;

namespace {

// Fills slot 0 of each device and leaves slot 1 as ActionInfo sets it up. The first index of
// defaults is the InputDevice value that DefaultBinding passes: keyboard 0, controller 1.
ActionInfo MenuAction(const char* name, const char* displayName, ActionBinding keyboard, ActionBinding controller) {
  ActionInfo info;
  info.name = name;
  info.displayName = displayName;
  info.defaults[0][0] = keyboard;
  info.defaults[1][0] = controller;
  return info;
}

// Menu navigation belongs to the UI kit: arrows and WASD, Return or Space, Escape; the
// d-pad or the left stick, A and B.
std::vector<ActionInfo> MenuActions() {
  // The order must follow UIAction, because UI() adds the enum's value to gameCount. Up takes the
  // left stick's Y with sign -1 because SDL's Y axis grows downward.
  return {
      MenuAction("UIUp", "Menu up", Make({Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_W)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), Axis(SDL_CONTROLLER_AXIS_LEFTY, -1)})),
      MenuAction("UIDown", "Menu down", Make({Key(SDL_SCANCODE_DOWN), Key(SDL_SCANCODE_S)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Axis(SDL_CONTROLLER_AXIS_LEFTY)})),
      MenuAction("UILeft", "Menu left", Make({Key(SDL_SCANCODE_LEFT), Key(SDL_SCANCODE_A)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Axis(SDL_CONTROLLER_AXIS_LEFTX, -1)})),
      MenuAction("UIRight", "Menu right", Make({Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_D)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Axis(SDL_CONTROLLER_AXIS_LEFTX)})),
      MenuAction("UISubmit", "Menu select",
                 Make({Key(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_SPACE), Key(SDL_SCANCODE_KP_ENTER)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_A)})),
      // Escape, and a phone's back gesture (Android reports it as the AC Back key).
      MenuAction("UICancel", "Menu back", Make({Key(SDL_SCANCODE_ESCAPE), Key(SDL_SCANCODE_AC_BACK)}),
                 Make({PadButton(SDL_CONTROLLER_BUTTON_B)})),
  };
}

// Starts with the menu actions alone and gameCount 0, so UI() already finds them before the game
// defines its own.
struct Table {
  std::vector<ActionInfo> actions = MenuActions();
  int gameCount = 0;
};

Table& TheTable() {
  static Table t;
  return t;
}

}  // namespace

// Builds and checks the whole list in a local and replaces the table only at the end, so a refused
// list leaves the old one in force. Success replaces the vector: references from Info() or
// ActionTable() dangle, and an ActionId kept from before may name another action.
bool Input::DefineActions(std::vector<ActionInfo> gameActions, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (int(gameActions.size()) + kUIActionCount > kMaxActions)
    return fail("too many actions (at most " + std::to_string(kMaxActions - kUIActionCount) + ")");
  std::vector<ActionInfo> all = std::move(gameActions);
  int gameCount = int(all.size());
  for (ActionInfo& m : MenuActions()) all.push_back(std::move(m));
  for (size_t i = 0; i < all.size(); i++) {
    if (all[i].name.empty()) return fail("an action has no name");
    // The menu names are already in the list, so a game action called "UIUp" is refused too.
    // Action() stops at the first match and PrefsKey builds keys from names, so both need them
    // unique.
    for (size_t j = 0; j < i; j++)
      if (all[i].name == all[j].name) return fail("the action \"" + all[i].name + "\" is defined twice");
  }
  Table& t = TheTable();
  t.actions = std::move(all);
  t.gameCount = gameCount;
  // bindings_ is addressed by action index, so its contents belong to the old table until they are
  // loaded again.
  if (current_) current_->LoadBindings();
  return true;
}

int Input::actionCount() { return int(TheTable().actions.size()); }

const std::vector<ActionInfo>& Input::ActionTable() { return TheTable().actions; }

ActionId Input::Action(std::string_view name) {
  const Table& t = TheTable();
  for (size_t i = 0; i < t.actions.size(); i++)
    if (name == t.actions[i].name) return ActionId{int16_t(i)};
  return {};
}

// With 3 game actions, "UIUp" sits at index 3 and "UIDown" at 4.
ActionId Input::UI(UIAction a) { return ActionId{int16_t(TheTable().gameCount + int(a))}; }

// An id outside the table gets a shared blank entry, so the returned reference can be read without
// a check.
const ActionInfo& Input::Info(ActionId a) {
  static const ActionInfo none;
  const Table& t = TheTable();
  return a.Valid() && a.index < int(t.actions.size()) ? t.actions[size_t(a.index)] : none;
}

// Searches the game's actions only; the first one marked with this stick axis wins.
ActionId Input::StickAction(StickAxis axis) {
  const Table& t = TheTable();
  for (int i = 0; i < t.gameCount; i++)
    if (t.actions[size_t(i)].stick == axis) return ActionId{int16_t(i)};
  return {};
}

// The mask keeps the slot within 0..1, so slot 2 reads slot 0.
ActionBinding Input::DefaultBinding(ActionId a, InputDevice d, int slot) {
  return Info(a).defaults[size_t(d)][size_t(slot & 1)];
}

}  // namespace lf
