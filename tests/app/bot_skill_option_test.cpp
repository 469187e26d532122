// --bot-skill: a number from 0 to 1; anything else is a usage error that names the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace lf {
namespace {

// Puts a program name before `args`, since argv[0] is not read as an option, and passes
// ParseOptions pointers into its own by-value copies of the strings, which last only until it
// returns.
std::optional<AppOptions> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(int(argv.size()), argv.data(), error);
}

TEST(BotSkillOption, TakesZeroToOneAndDefaultsToTheBest) {
  std::string error;
  std::optional<AppOptions> o = Parse({"--bot"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->botSkill, 1.0f);
  for (const char* value : {"0", "0.3", "1"}) {
    o = Parse({"--bot", "--bot-skill", value}, error);
    ASSERT_TRUE(o) << value << ": " << error;
    // 0.3 has no exact binary form, so the expected value goes through stof too: comparing the
    // float field with the double 0.3 would fail.
    EXPECT_EQ(o->botSkill, std::stof(value));
  }
}

TEST(BotSkillOption, RefusesValuesOutsideTheRangeOrNotFinite) {
  // "0.5x" opens with a good number, so the whole text has to be read.
  for (const char* value : {"1.5", "-0.1", "nan", "inf", "-inf", "high", "0.5x", ""}) {
    std::string error;
    EXPECT_FALSE(Parse({"--bot-skill", value}, error)) << value;
    EXPECT_NE(error.find("--bot-skill"), std::string::npos) << value << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(Parse({"--bot-skill"}, error));
  EXPECT_NE(error.find("needs"), std::string::npos) << error;
}

}  // namespace
}  // namespace lf
