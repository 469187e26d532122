// The input script's lines: each good line becomes the step it says, comments and blank
// lines are skipped, and each bad line is refused with "file:line: why".
#include <gtest/gtest.h>

#include <string>

#include "app/input_script.h"

namespace lf {
namespace {

TEST(InputScriptParse, GoodLinesBecomeTheirSteps) {
  const std::string text =
      "# a comment line\n"
      "\n"
      "0.5 stick left -1 0.25   # and a comment after a line\n"
      "1 stick right 0 1\n"
      "1.5 press Fire\n"
      "2 key Escape\n"
      "2 any\n"
      "3 ui PlayButton\n"
      "4 down Space\n"
      "4.25 up Space\n"
      "5 pointer 640 360\n";
  // Parse gets no name check here, so the names in the text are tested only for landing in their
  // steps.
  std::string error;
  std::optional<InputScript> s = InputScript::Parse(text, "s.in", error);
  ASSERT_TRUE(s) << error;
  const auto& l = s->lines();
  // Eleven lines of text less the comment and the blank one leave nine steps. A wrong count has to
  // stop the test, because the checks below index up to l[8].
  ASSERT_EQ(l.size(), 9u);
  using K = ScriptLine::Kind;
  EXPECT_EQ(l[0].kind, K::Stick);
  EXPECT_EQ(l[0].time, 0.5);
  // Left is stick 0 and right is stick 1.
  EXPECT_EQ(l[0].stick, 0);
  // The numbers in this script, such as -1, 0.25 and 4.25, are exact in binary, so plain equality
  // holds for them.
  EXPECT_EQ(l[0].x, -1.0f);
  EXPECT_EQ(l[0].y, 0.25f);
  EXPECT_EQ(l[0].lineNumber, 3);  // lines count from the top of the file, comments included
  EXPECT_EQ(l[1].stick, 1);
  EXPECT_EQ(l[2].kind, K::Press);
  EXPECT_EQ(l[2].name, "Fire");
  EXPECT_EQ(l[3].kind, K::Key);
  EXPECT_EQ(l[4].kind, K::Any);
  EXPECT_EQ(l[5].kind, K::Ui);
  EXPECT_EQ(l[5].name, "PlayButton");
  EXPECT_EQ(l[6].kind, K::Down);
  EXPECT_EQ(l[7].kind, K::Up);
  EXPECT_EQ(l[7].time, 4.25);
  EXPECT_EQ(l[8].kind, K::Pointer);
  EXPECT_EQ(l[8].x, 640.0f);
  EXPECT_EQ(l[8].y, 360.0f);
}

// One refused script. `name` ends up in the test's name, so it may hold only letters, digits and
// underscores and must not repeat.
struct BadLine {
  const char* name;
  const char* text;
  const char* error;  // the whole message's start
};

class BadScriptLines : public testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLines, AreRefusedNamingTheFileAndLine) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse(GetParam().text, "s.in", error));
  // rfind with position 0 matches only at the very start, so a message with anything before the
  // file name fails.
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

const BadLine kBadLines[] = {
    {"NoTime", "press Fire", "s.in:1: expected a time in seconds, got \"press\""},
    {"NegativeTime", "-1 any", "s.in:1: expected a time in seconds"},
    {"TimeNaN", "nan any", "s.in:1: expected a time in seconds"},
    {"TimeInfinite", "inf any", "s.in:1: expected a time in seconds"},
    {"NothingAfterTheTime", "1", "s.in:1: expected what to do after the time"},
    {"StickWithoutValues", "1 stick left", "s.in:1: expected: stick left|right X Y"},
    {"StickNeitherSide", "1 stick up 0 1", "s.in:1: a stick is left or right, not \"up\""},
    {"StickValueNotANumber", "1 stick left a 1", "s.in:1: bad stick value"},
    {"StickValueNaN", "1 stick left nan 1", "s.in:1: bad stick value"},
    {"PressWithoutAName", "1 press", "s.in:1: expected: press NAME"},
    {"KeyWithTwoNames", "1 key A B", "s.in:1: expected: key NAME"},
    {"AnyWithMore", "1 any key", "s.in:1: \"any\" takes nothing more"},
    {"PointerNaN", "1 pointer nan 3", "s.in:1: bad pointer position"},
    {"UnknownInput", "1 jump", "s.in:1: unknown input \"jump\""},
    {"BadLineAfterGoodOnes", "0 any\n# fine\n2 stick left 0", "s.in:3: expected: stick left|right X Y"},
};

// The generator turns each entry's `name` into the test's suffix; without it the tests would be
// numbered 0, 1, 2 and so on.
INSTANTIATE_TEST_SUITE_P(InputScriptParse, BadScriptLines, testing::ValuesIn(kBadLines),
                         [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lf
