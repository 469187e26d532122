// The game's actions file: the shipped one reads, and a broken one says where and why.
#include "core/input_actions.h"

#include <gtest/gtest.h>

#include "engine/files.h"

namespace lf {
namespace {

// Parses the shipped actions file once as it is, then once per case with a single edit that must
// make it fail. The helper reads the file afresh for each test, so an edit never reaches another
// case. Because the broken inputs come from the real file, each differs from a valid one in just
// one spot, and the error can be pinned to that spot.
std::string Shipped() { return Files::ReadFile(LAYERFALL_TEST_DIR "/../data/input.toml").value_or(""); }

TEST(GameActions, TheShippedFileGivesEveryActionInOrderWithItsSticks) {
  std::string error;
  auto actions = ParseGameActions(Shipped(), "input.toml", error);
  ASSERT_TRUE(actions) << error;
  // The lookups below use the enum value as the index, so a short list has to stop the test here
  // before they read past its end.
  ASSERT_EQ(actions->size(), size_t(kGameActionCount));
  EXPECT_EQ((*actions)[size_t(Actions::Fire)].name, "Fire");
  EXPECT_EQ((*actions)[size_t(Actions::RightStickVertical)].stick, StickAxis::RightY);
  EXPECT_EQ((*actions)[size_t(Actions::Pause)].stick, StickAxis::None);
  EXPECT_TRUE((*actions)[size_t(Actions::LeftStickHorizontal)].axis);
  for (const ActionInfo& a : *actions) {
    EXPECT_TRUE(a.remappable) << a.name;
    for (const auto& device : a.defaults) EXPECT_FALSE(device[0].empty()) << a.name;
  }
}

struct Broken {
  const char* name;
  // This text must occur in the shipped file. Rewording that file can therefore fail a case at its
  // first assertion, before anything is parsed.
  std::string from, to;  // replaced in the shipped file
  const char* message;
};

class BrokenActions : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenActions, NameTheLineAndTheFault) {
  std::string text = Shipped();
  // Only the first match is replaced. With "[[action]]", which opens each entry, one header breaks
  // and the rest stay intact.
  size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, GetParam().from.size(), GetParam().to);
  std::string error;
  EXPECT_FALSE(ParseGameActions(text, "input.toml", error));
  EXPECT_NE(error.find("input.toml:"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// MissingAction and Twice edit the same line to reach different checks: "Jump" is a name the game
// does not have, while a second "Fire" is a known name used again. In NotUtf8 the hex escape ends
// at the "r", which is not a hex digit, so exactly one bad byte lands in the label.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenActions,
    ::testing::Values(Broken{"UnknownKey", "+key:Escape", "+key:NoSuchKey", "is not a binding"},
                      Broken{"UnknownStick", "stick = \"left x\"", "stick = \"middle\"", "\"stick\" is one of"},
                      Broken{"MissingAction", "name = \"Pause\"", "name = \"Jump\"", "no action \"Jump\""},
                      Broken{"Twice", "name = \"Pause\"", "name = \"Fire\"", "defined twice"},
                      Broken{"NoLabel", "label = \"Fire\"", "", "missing \"label\""},
                      Broken{"NotToml", "[[action]]", "[[action", ""},
                      Broken{"NotUtf8", "label = \"Fire\"", "label = \"F\xFFre\"", "byte \\xFF is not UTF-8 text"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lf
