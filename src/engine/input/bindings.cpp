// Bindings: the defaults, conflicts, their text forms ("+key:W|-key:S") as stored in the
// preferences, and the short readable forms the remapping screen shows.
#include "engine/input/input_internal.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace lf {

using namespace input_detail;

namespace {
// Indexed by InputDevice. The names are part of the stored preference keys, so renaming one leaves
// bindings saved under the old name unread.
constexpr const char* kDeviceNames[kDeviceCount] = {"keyboard", "controller"};
// Indexed by SDL's mouse button number minus 1: left is 1, middle 2, right 3. SourceName subtracts
// the 1 and ParseSource adds it back.
constexpr const char* kMouseNames[5] = {"left", "middle", "right", "x1", "x2"};
}  // namespace

// Changes only the bindings in memory; the preferences keep their old text until StoreBinding runs
// for this action.
void Input::ResetBinding(ActionId a, InputDevice d) {
  if (!a.Valid() || a.index >= actionCount()) return;
  for (int slot = 0; slot < kBindingSlots; slot++) bindings_[Slot(a, d, slot)] = DefaultBinding(a, d, slot);
}

void Input::ResetAllBindings() {
  for (int i = 0; i < actionCount(); i++)
    for (int d = 0; d < kDeviceCount; d++) ResetBinding(ActionId{int16_t(i)}, InputDevice(d));
}

bool Input::HasConflict(ActionId a, InputDevice d) const {
  for (int slot = 0; slot < kBindingSlots; slot++)
    if (HasConflict(a, d, slot)) return true;
  return false;
}

// Compares one slot with both slots of every other remappable action on the same device. The
// action's own other slot is not compared, and an input shared with a fixed action does not count
// as a conflict. A slot out of range has none.
bool Input::HasConflict(ActionId a, InputDevice d, int ms) const {
  if (!Info(a).remappable || ms < 0 || ms >= kBindingSlots) return false;
  for (int other = 0; other < actionCount(); other++) {
    if (other == a.index || !Info(ActionId{int16_t(other)}).remappable) continue;
    for (int ts = 0; ts < kBindingSlots; ts++) {
      const ActionBinding& mine = GetBinding(a, d, ms);
      const ActionBinding& theirs = GetBinding(ActionId{int16_t(other)}, d, ts);
      for (int i = 0; i < mine.count; i++)
        for (int j = 0; j < theirs.count; j++)
          if (mine.sources[size_t(i)].SameInput(theirs.sources[size_t(j)])) return true;
    }
  }
  return false;
}

// An action named "Jump" gives "bind.Jump.keyboard". Using the name and not the index lets a saved
// binding find its action after the table is reordered.
std::string Input::PrefsKey(ActionId a, InputDevice d) {
  std::string key = "bind.";
  key += Info(a).name;
  key += '.';
  key += kDeviceNames[int(d)];
  return key;
}

// Leaves out the sign, which FormatBinding puts in front. The prefixes here are the ones
// ParseSource looks for, so the two must change together.
std::string Input::SourceName(const InputSource& s) {
  std::string out;
  switch (s.kind) {
    case InputSource::Kind::Key: {
      const char* n = SDL_GetScancodeName(SDL_Scancode(s.code));
      out = "key:";
      out += n ? n : "";
      break;
    }
    case InputSource::Kind::MouseButton:
      out = "mouse:";
      out += s.code >= 1 && s.code <= 5 ? kMouseNames[s.code - 1] : "?";
      break;
    case InputSource::Kind::MouseAimX: out = "mouse:aimx"; break;
    case InputSource::Kind::MouseAimY: out = "mouse:aimy"; break;
    case InputSource::Kind::PadButton: {
      const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(s.code));
      out = "pad:";
      out += n ? n : "?";
      break;
    }
    case InputSource::Kind::PadAxis: {
      const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(s.code));
      out = "axis:";
      out += n ? n : "?";
      break;
    }
    case InputSource::Kind::None: out = "none"; break;
  }
  return out;
}

// Splits at the first colon: "mouse:right" becomes kind "mouse", name "right" and code 3. The sign
// is left for ParseBinding to set. A false return may come after `out` was reset.
bool Input::ParseSource(std::string_view text, InputSource& out) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view kind = text.substr(0, colon);
  std::string name(text.substr(colon + 1));
  if (name.empty()) return false;
  out = InputSource{};
  if (kind == "key") {
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    // SDL answers SDL_SCANCODE_UNKNOWN for a name it does not know; codes from kKeys up are
    // refused as well.
    if (sc == SDL_SCANCODE_UNKNOWN || int(sc) >= kKeys) return false;
    out.kind = InputSource::Kind::Key;
    out.code = int16_t(sc);
    return true;
  }
  if (kind == "mouse") {
    if (name == "aimx") return out.kind = InputSource::Kind::MouseAimX, true;
    if (name == "aimy") return out.kind = InputSource::Kind::MouseAimY, true;
    for (int i = 0; i < 5; i++)
      if (name == kMouseNames[i]) {
        out.kind = InputSource::Kind::MouseButton;
        out.code = int16_t(i + 1);
        return true;
      }
    return false;
  }
  if (kind == "pad") {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    out.kind = InputSource::Kind::PadButton;
    out.code = int16_t(b);
    return true;
  }
  if (kind == "axis") {
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    out.kind = InputSource::Kind::PadAxis;
    out.code = int16_t(a);
    return true;
  }
  return false;
}

std::string Input::FormatBinding(const ActionBinding& b) {
  // An empty binding needs a text of its own: LoadBindings takes a missing key as "use the
  // default", while a stored "none" keeps the binding empty.
  if (b.empty()) return "none";
  std::string out;
  for (int i = 0; i < b.count; i++) {
    if (i) out += '|';
    out += b.sources[size_t(i)].sign < 0 ? '-' : '+';
    out += SourceName(b.sources[size_t(i)]);
  }
  return out;
}

// Accepts "none" as an empty binding but refuses an empty text. On failure `out` may already hold
// the pieces read so far, so callers must use it only after true.
bool Input::ParseBinding(std::string_view text, ActionBinding& out) {
  text = Trim(text);
  out = ActionBinding{};
  if (text == "none") return true;
  if (text.empty()) return false;
  while (true) {
    size_t bar = text.find('|');
    // Without a bar the count is npos, and substr then takes all the rest.
    std::string_view piece = Trim(text.substr(0, bar));
    // A piece needs its sign and at least one more character. This also refuses a trailing bar:
    // "+key:W|" leaves an empty last piece.
    if (piece.size() < 2 || (piece[0] != '+' && piece[0] != '-')) return false;
    InputSource s;
    if (!ParseSource(piece.substr(1), s)) return false;
    s.sign = piece[0] == '-' ? -1 : 1;
    if (!out.Add(s)) return false;
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return true;
}

// A filled slot 1 behind an empty slot 0 gives "none;+key:W", so it keeps its place. With slot 1
// empty no semicolon is written, and ParseBindings reads that text as a flat list.
std::string Input::FormatBindings(const std::array<ActionBinding, kBindingSlots>& slots) {
  std::string out = FormatBinding(slots[0]);
  if (!slots[1].empty()) {
    out += ';';
    out += FormatBinding(slots[1]);
  }
  return out;
}

// `axis` matters only for the flat form, where it decides whether inputs are paired by sign. For a
// button, "+key:W|+key:Up" puts W in slot 0 and Up in slot 1. Inputs left over once both slots are
// full are dropped, and the result is still true.
bool Input::ParseBindings(std::string_view text, bool axis, std::array<ActionBinding, kBindingSlots>& out) {
  out = {};
  text = Trim(text);
  if (size_t semi = text.find(';'); semi != std::string_view::npos) {
    if (text.find(';', semi + 1) != std::string_view::npos) return false;
    return ParseBinding(text.substr(0, semi), out[0]) && ParseBinding(text.substr(semi + 1), out[1]);
  }
  // One binding, or the older flat list of every input: grouped in order into bindings, a
  // button or a whole axis each, or for an axis action a positive and a negative half.
  ActionBinding flat;
  if (!ParseBinding(text, flat)) return false;
  int slot = 0;
  for (int i = 0; i < flat.count && slot < kBindingSlots; i++) {
    const InputSource& src = flat.sources[size_t(i)];
    if (src.kind == InputSource::Kind::MouseAimX || src.kind == InputSource::Kind::MouseAimY) continue;
    ActionBinding& b = out[size_t(slot)];
    bool whole = !axis || src.kind == InputSource::Kind::PadAxis;
    if (whole) {
      // A half may already sit in this slot, and a whole input must not join it. For an axis
      // action, "+pad:dpright|+axis:leftx" keeps the d-pad in slot 0 and puts the stick in slot 1.
      if (!b.empty()) slot++;
      if (slot >= kBindingSlots) break;
      // Indexed afresh because `b` still refers to the slot before the step.
      out[size_t(slot)].Add(src);
      slot++;
      continue;
    }
    // A half: a binding takes one positive and one negative.
    bool taken = false;
    for (int j = 0; j < b.count; j++) taken = taken || b.sources[size_t(j)].sign == src.sign;
    // Two inputs of the same sign cannot share a slot: for an axis, "+key:W|+key:Up" becomes two
    // positive halves in slots 0 and 1.
    if (taken) {
      if (++slot >= kBindingSlots) break;
    }
    out[size_t(slot)].Add(src);
    // A positive and a negative make the slot complete, so the next input starts a new one.
    if (out[size_t(slot)].count == 2) slot++;
  }
  return true;
}

namespace {
// For display only: ParseSource does not read these names, so they can be reworded without
// touching saved bindings.
std::string ShortName(const InputSource& s) {
  switch (s.kind) {
    case InputSource::Kind::Key: {
      const char* n = SDL_GetScancodeName(SDL_Scancode(s.code));
      return n && *n ? n : "?";
    }
    case InputSource::Kind::MouseButton:
      return s.code == 1   ? "Left click"
             : s.code == 2 ? "Middle click"
             : s.code == 3 ? "Right click"
                           : "Mouse " + std::to_string(s.code);
    case InputSource::Kind::MouseAimX:
    case InputSource::Kind::MouseAimY: return "Mouse";
    case InputSource::Kind::PadButton: {
      // In the order of SDL_GameControllerButton, from A at 0 to d-pad right at 14; later buttons
      // fall back to SDL's own name.
      static constexpr const char* kNames[] = {"A",       "B",  "X",  "Y",  "Back", "Guide", "Start", "L stick",
                                               "R stick", "LB", "RB", "Up", "Down", "Left",  "Right"};
      if (s.code >= 0 && s.code < int(sizeof kNames / sizeof kNames[0])) return kNames[s.code];
      const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(s.code));
      return n ? n : "?";
    }
    case InputSource::Kind::PadAxis: {
      static constexpr const char* kNames[] = {"L stick X", "L stick Y", "R stick X", "R stick Y", "LT", "RT"};
      std::string n = s.code >= 0 && s.code < 6 ? kNames[s.code] : "?";
      return n;
    }
    case InputSource::Kind::None: break;
  }
  return "?";
}
}  // namespace

// For an axis, W and S read "W / S", and W alone reads "W / -". A whole axis comes first: "L stick
// X, Right / Left". For a button the names are joined by spaces and signs are not shown.
std::string Input::DescribeBinding(const ActionBinding& b, bool axis) {
  if (b.empty()) return "-";
  std::string out;
  if (!axis) {
    for (int i = 0; i < b.count; i++) {
      if (i) out += " ";
      out += ShortName(b.sources[size_t(i)]);
    }
    return out;
  }
  // An axis reads "positive / negative"; a whole axis stands on its own.
  std::string pos, neg, whole;
  for (int i = 0; i < b.count; i++) {
    const InputSource& s = b.sources[size_t(i)];
    bool full = s.kind == InputSource::Kind::PadAxis;
    std::string& to = full ? whole : (s.sign > 0 ? pos : neg);
    if (!to.empty()) to += " ";
    to += ShortName(s);
    // Codes 1 and 3 are the sticks' Y axes. SDL counts down as positive there, so a negative sign
    // is the usual way to make up positive and gets no mark. Left stick X with sign -1 does read
    // "L stick X (inv)".
    if (s.kind == InputSource::Kind::PadAxis && s.sign < 0 && s.code != 1 && s.code != 3) to += " (inv)";
  }
  out = whole;
  if (!pos.empty() || !neg.empty()) {
    if (!out.empty()) out += ", ";
    out += (pos.empty() ? "-" : pos) + " / " + (neg.empty() ? "-" : neg);
  }
  return out;
}

// Fixed actions are not stored, matching LoadBindings, which does not look for them.
void Input::StoreBinding(ActionId a, InputDevice d) const {
  if (!Info(a).remappable) return;
  Prefs::SetString(PrefsKey(a, d), FormatBindings({GetBinding(a, d, 0), GetBinding(a, d, 1)}));
}

// Sets every value first and saves the preferences once; the result is that of the save.
bool Input::SaveBindings() const {
  for (int i = 0; i < actionCount(); i++)
    for (int d = 0; d < kDeviceCount; d++) StoreBinding(ActionId{int16_t(i)}, InputDevice(d));
  return Prefs::Save();
}

// Resets first, so fixed actions, actions with no saved key and unreadable texts all end up on
// their defaults. The action table must be in place before this runs, which is why DefineActions
// calls it last.
void Input::LoadBindings() {
  ResetAllBindings();
  for (int i = 0; i < actionCount(); i++)
    for (int d = 0; d < kDeviceCount; d++) {
      ActionId a{int16_t(i)};
      if (!Info(a).remappable) continue;
      std::string key = PrefsKey(a, InputDevice(d));
      if (!Prefs::HasKey(key)) continue;
      std::string text = Prefs::GetString(key);
      // Parsed into a local so that a binding is taken whole or not at all: if the second half of
      // the text is bad, both slots keep their defaults.
      std::array<ActionBinding, kBindingSlots> b;
      if (ParseBindings(text, Info(a).axis, b))
        for (int slot = 0; slot < kBindingSlots; slot++) bindings_[Slot(a, InputDevice(d), slot)] = b[size_t(slot)];
      else LF_WARN("preferences: binding %s = \"%s\" is not readable; using the default", key.c_str(), text.c_str());
    }
}

}  // namespace lf
