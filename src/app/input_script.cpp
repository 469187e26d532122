/*
 * Turns script text into a list of timed lines, then plays that list into callbacks as the clock
 * moves. Parse checks form, numbers and held names up front; Advance, called before each frame,
 * walks the list from next_, which only moves forward. A line's time is the earliest it may run,
 * and a ui line can hold up those behind it until its button takes the press.
 */
#include "app/input_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/chars.h"
#include "engine/log.h"

namespace lf {

namespace {
// The whole word as one finite number: a NaN time would run at once and a NaN stick
// value would reach the vehicle's motion.
bool Number(const std::string& s, double& out) {
  // The end pointer must reach the end of the word, so "1.5s" is refused instead of being read as
  // 1.5.
  auto r = FromChars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
bool Number(const std::string& s, float& out) {
  auto r = FromChars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

// The first bad line ends the parse and drops the lines read before it. validHold must hold a
// callable, since calling an empty std::function throws. Text with no lines gives a script that is
// finished from the start.
std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& fileName, std::string& error,
                                              const std::function<bool(const std::string&)>& validHold) {
  InputScript script;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so the number in a message matches the one an editor
    // shows.
    number++;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    ScriptLine line;
    line.lineNumber = number;
    // NaN would hold every later line back for ever; an infinity never comes.
    if (!Number(w[0], line.time) || !std::isfinite(line.time) || line.time < 0)
      return fail("expected a time in seconds, got \"" + w[0] + "\"");
    if (w.size() < 2) return fail("expected what to do after the time");
    const std::string& what = w[1];
    if (what == "stick") {
      if (w.size() != 5) return fail("expected: stick left|right X Y");
      if (w[2] == "left") line.stick = 0;
      else if (w[2] == "right") line.stick = 1;
      else return fail("a stick is left or right, not \"" + w[2] + "\"");
      // The limits are per axis and include both ends: 1 and 1 pass together, though that stick is
      // about 1.41 long.
      if (!Number(w[3], line.x) || !Number(w[4], line.y) || !(std::fabs(line.x) <= 1) || !(std::fabs(line.y) <= 1))
        return fail("bad stick value \"" + w[3] + " " + w[4] + "\" (each a number from -1 to 1)");
      line.kind = ScriptLine::Kind::Stick;
    } else if (what == "press" || what == "key" || what == "ui" || what == "down" || what == "up") {
      if (w.size() != 3) return fail("expected: " + what + " NAME");
      line.kind = what == "press"  ? ScriptLine::Kind::Press
                  : what == "key"  ? ScriptLine::Kind::Key
                  : what == "ui"   ? ScriptLine::Kind::Ui
                  : what == "down" ? ScriptLine::Kind::Down
                                   : ScriptLine::Kind::Up;
      line.name = w[2];
      // Held names are checked here, press and key names later in RunApp; a ui name is tried when
      // its turn comes.
      if ((line.kind == ScriptLine::Kind::Down || line.kind == ScriptLine::Kind::Up) && !validHold(line.name))
        return fail("\"" + line.name +
                    "\" is neither a key name (Space, LeftShift, A) nor MouseLeft, MouseRight, "
                    "MouseMiddle");
    } else if (what == "pointer") {
      if (w.size() != 4) return fail("expected: pointer X Y (window pixels)");
      if (!Number(w[2], line.x) || !Number(w[3], line.y)) return fail("bad pointer position");
      line.kind = ScriptLine::Kind::Pointer;
    } else if (what == "any") {
      if (w.size() != 2) return fail("\"any\" takes nothing more");
      line.kind = ScriptLine::Kind::Any;
    } else {
      return fail("unknown input \"" + what + "\" (stick, press, key, any, ui, down, up, pointer)");
    }
    script.lines_.push_back(std::move(line));
  }
  return script;
}

void InputScript::Advance(double now, const ScriptTarget& target) {
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_];
    // The margin absorbs rounding in the clock: at 0.9999999995 a line for 1.0 already runs. Times
    // may go backwards: after a press at 5, a line for 2 runs in the same call.
    if (now + 1e-9 < line.time) return;
    switch (line.kind) {
      case ScriptLine::Kind::Stick:
        if (target.stick) target.stick(line.stick, line.x, line.y);
        break;
      case ScriptLine::Kind::Press:
        if (target.press) target.press(line.name);
        break;
      case ScriptLine::Kind::Key:
        if (target.key) target.key(line.name);
        break;
      case ScriptLine::Kind::Any:
        if (target.any) target.any();
        break;
      case ScriptLine::Kind::Down:
      case ScriptLine::Kind::Up:
        if (target.hold) target.hold(line.name, line.kind == ScriptLine::Kind::Down);
        break;
      case ScriptLine::Kind::Pointer:
        if (target.pointer) target.pointer(line.x, line.y);
        break;
      case ScriptLine::Kind::Ui: {
        // The wait counts from the first try, not from the line's time: a ui line for 3 reached at
        // 7 gives up at 17.
        if (waitingSince_ < 0) waitingSince_ = now;
        // With no ui callback this stays false, so the line times out and the script goes on to
        // the next one.
        bool pressed = target.ui && target.ui(line.name);
        if (!pressed) {
          if (now - waitingSince_ < 10.0) return;  // try again next frame
          LF_ERROR("input script line %d: button \"%s\" was not shown within 10 s", line.lineNumber, line.name.c_str());
        }
        // Clearing this gives the next ui line its own ten seconds.
        waitingSince_ = -1;
        // A pressed button acts in this frame; the next line comes no sooner than the next.
        next_++;
        previousDone_ = now;
        return;
      }
    }
    next_++;
    previousDone_ = now;
  }
}

}  // namespace lf
