#pragma once
// Scripted input for headless runs: one line per change, "<unscaled seconds> <what> <args>":
//   stick left|right X Y   press ACTION   key NAME   any   ui BUTTON-NAME
//   down NAME   up NAME (a key by its SDL name without spaces, "Space", "LeftShift", or a
//   mouse button, "MouseLeft", "MouseRight", "MouseMiddle", held and released through the
//   bindings like a real one)   pointer X Y (the mouse pointer, window pixels)
// Lines run in order, each at its time or right after the line before it, whichever is
// later. A ui line waits (up to 10 s) until its button is shown and can be pressed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lf {

struct ScriptLine {
  enum class Kind { Stick, Press, Key, Any, Ui, Down, Up, Pointer };
  double time = 0;
  Kind kind = Kind::Any;
  int stick = 0;  // 0 left, 1 right
  float x = 0, y = 0;
  std::string name;
  int lineNumber = 0;
};

/// Where a script's lines go: the input mapping and the UI.
struct ScriptTarget {
  std::function<void(int stick, float x, float y)> stick;
  std::function<void(const std::string& action)> press;
  std::function<void(const std::string& key)> key;
  std::function<void()> any;
  std::function<bool(const std::string& button)> ui;  // false: not pressable yet
  std::function<void(const std::string& name, bool down)> hold;
  std::function<void(float x, float y)> pointer;
};

class InputScript {
 public:
  /// Parses a script; on a bad line returns nothing and sets `error` ("file:line: ...").
  /// `validHold` says whether a down/up name is known (the input mapping's names); by
  /// default every name is accepted.
  static std::optional<InputScript> Parse(
      const std::string& text, const std::string& fileName, std::string& error,
      const std::function<bool(const std::string&)>& validHold = [](const std::string&) { return true; });
  /// Runs every line that is due at unscaled time `now`.
  void Advance(double now, const ScriptTarget& target);
  bool finished() const { return next_ >= lines_.size(); }
  const std::vector<ScriptLine>& lines() const { return lines_; }

 private:
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  double previousDone_ = 0;  // when the line before the next one ran
  double waitingSince_ = -1;
};

}  // namespace lf
