// Scripted input: held keys and buttons and the pointer, and clear errors for bad lines.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace lf {
namespace {

// The name check handed to Parse, which makes an unknown key or button in a `down` line an error
// at parsing, before the script runs.
auto Known = [](const std::string& name) { return Input::IsHoldName(name); };

TEST(InputScript, HoldsReleasesAndThePointerRunInOrder) {
  std::string error;
  auto script = InputScript::Parse("0.5 pointer 640 200\n1 down Space\n1 down MouseLeft\n2 up Space\n2 up LeftShift\n",
                                   "s.in", error, Known);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> seen;
  ScriptTarget target;
  // The script has only pointer, down and up lines, so only these two callbacks are set. Both
  // write to one list, which shows the order across them.
  target.hold = [&](const std::string& name, bool down) { seen.push_back((down ? "down " : "up ") + name); };
  target.pointer = [&](float x, float y) {
    seen.push_back("pointer " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  };
  // Only the line at 0.5 is due by now; the two holds at 1 have to wait.
  script->Advance(0.9, target);
  EXPECT_EQ(seen, (std::vector<std::string>{"pointer 640 200"}));
  script->Advance(1.0, target);
  script->Advance(2.0, target);
  // Lines with the same time run in the order they are written. LeftShift is released though
  // nothing pressed it: a release is passed on without a matching press.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"pointer 640 200", "down Space", "down MouseLeft", "up Space", "up LeftShift"}));
  EXPECT_TRUE(script->finished());
}

TEST(InputScript, BadHoldAndPointerLinesNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {{"1 down Spaceship", "s.in:1: \"Spaceship\" is neither a key name"},
                        {"0 any\n1 up", "s.in:2: expected: up NAME"},
                        {"1 pointer 3", "s.in:1: expected: pointer X Y"},
                        {"1 pointer x 3", "s.in:1: bad pointer position"},
                        {"1 hold A", "unknown input \"hold\""}};
  for (const Case& c : cases) {
    // A fresh string for each case, so an earlier message cannot satisfy a later check.
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, "s.in", error, Known)) << c.text;
    // The message is looked for anywhere, because the last case gives only its middle part,
    // without file and line.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lf
