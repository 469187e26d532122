// The command line: every option with a good value lands in its field, and every bad
// command line is refused with a message that names the option and the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace lf {
namespace {

// Turns a list of words into the argc and argv that ParseOptions takes. The strings belong to this
// call, so the pointers to them end with it.
std::optional<AppOptions> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  // The pointers are taken only after the insertion above, which may move the strings to new
  // memory.
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(int(argv.size()), argv.data(), error);
}

TEST(Options, NoArgumentsGiveTheDefaults) {
  std::string error;
  // An empty list still gives an argc of 1, the program name alone.
  std::optional<AppOptions> o = Parse({}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->headless);
  EXPECT_TRUE(o->scene.empty());
  EXPECT_EQ(o->seconds, 0);
  EXPECT_FLOAT_EQ(o->dt, 1.0f / 60.0f);
  // A flag of its own tells "no seed" from a seed that happens to equal the field's default.
  EXPECT_FALSE(o->seedGiven);
  // -1 cannot be a number of levels, so it can mark the option as not given.
  EXPECT_EQ(o->levelsBetweenBosses, -1);
  EXPECT_EQ(o->width, 1280);
  EXPECT_EQ(o->height, 720);
}

TEST(Options, EveryOptionLandsInItsField) {
  std::string error;
  // All the options share one command line, so an option that took too many or too few words would
  // upset those after it. The values differ from the defaults checked above, such as 800x600
  // against 1280x720, so a field left unset shows. `--headless` has to be here because `--layer`
  // is refused without it.
  std::optional<AppOptions> o = Parse({"--headless",
                                       "--scene",
                                       "Range",
                                       "--seconds",
                                       "12.5",
                                       "--dt",
                                       "0.02",
                                       "--seed",
                                       "77",
                                       "--input",
                                       "s.in",
                                       "--bot",
                                       "--bot-skill",
                                       "0.25",
                                       "--screenshot",
                                       "last.png",
                                       "--report",
                                       "-",
                                       "--trace",
                                       "run.jsonl",
                                       "--prefs",
                                       "p",
                                       "--data",
                                       "d",
                                       "--give",
                                       "Laser",
                                       "--levels-between-bosses",
                                       "3",
                                       "--layer",
                                       "moat",
                                       "--window",
                                       "800x600",
                                       "--fullscreen",
                                       "--write-icons",
                                       "icons"},
                                      error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->scene, "Range");
  EXPECT_EQ(o->seconds, 12.5);
  // 0.02 has no exact binary form, so this comparison allows a few units in the last place, while
  // 12.5 above is exact and compared as such.
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->seed, 77u);
  EXPECT_TRUE(o->seedGiven);
  EXPECT_EQ(o->inputScript, "s.in");
  EXPECT_TRUE(o->bot);
  EXPECT_FLOAT_EQ(o->botSkill, 0.25f);
  EXPECT_EQ(o->screenshot, "last.png");
  // A lone dash is taken as the option's value and kept as it is, not read as another option.
  EXPECT_EQ(o->report, "-");
  EXPECT_EQ(o->trace, "run.jsonl");
  EXPECT_EQ(o->prefsDir, "p");
  EXPECT_EQ(o->dataDir, "d");
  EXPECT_EQ(o->give, "Laser");
  EXPECT_EQ(o->levelsBetweenBosses, 3);
  EXPECT_EQ(o->layer, "moat");
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_TRUE(o->fullscreen);
  EXPECT_EQ(o->iconsDir, "icons");
}

TEST(Options, HelpIsAskedForEitherWay) {
  for (const char* flag : {"--help", "-h"}) {
    std::string error;
    std::optional<AppOptions> o = Parse({flag}, error);
    // Asking for help is a successful parse with `help` set, so the caller can tell it from a
    // usage error.
    ASSERT_TRUE(o) << flag;
    EXPECT_TRUE(o->help) << flag;
  }
}

// One refused command line and how its message begins. Unlike a search for the flag alone, this
// also tells a missing value ("needs") from a bad one ("bad value for").
struct BadLine {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // the start of the message
};

class BadOptions : public testing::TestWithParam<BadLine> {};

TEST_P(BadOptions, AreRefusedWithAMessageNamingWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(Parse(GetParam().args, error));
  // Matches only at position 0, so the message has to open with the expected text, though it may
  // go on after it.
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

// Each line is meant to have a single fault. LayerWithoutAName therefore passes `--headless`, or
// the rule behind LayerInAWindow could answer instead. "5s" begins with a good number and is still
// refused, so the whole value has to be read. 0.5 is a valid positive number, so only the upper
// limit on the frame time refuses it. A seed of -3 needs a check of its own, since the C library's
// unsigned conversions accept a minus sign and wrap around to a huge number.
const BadLine kBadLines[] = {
    {"UnknownOption", {"--fast"}, "unknown option --fast"},
    {"SceneWithoutAName", {"--scene"}, "--scene needs a scene name"},
    {"SecondsNotANumber", {"--seconds", "ten"}, "bad value for --seconds: \"ten\""},
    {"NegativeSeconds", {"--seconds", "-1"}, "bad value for --seconds"},
    {"SecondsNaN", {"--seconds", "nan"}, "bad value for --seconds"},
    {"SecondsInfinite", {"--seconds", "inf"}, "bad value for --seconds"},
    {"SecondsWithTrailingText", {"--seconds", "5s"}, "bad value for --seconds: \"5s\""},
    {"ZeroFrameTime", {"--dt", "0"}, "bad value for --dt"},
    {"FrameTimeOverAQuarterSecond", {"--dt", "0.5"}, "bad value for --dt"},
    {"FrameTimeNaN", {"--dt", "nan"}, "bad value for --dt"},
    {"NegativeSeed", {"--seed", "-3"}, "bad value for --seed"},
    {"SeedWithoutANumber", {"--seed"}, "--seed needs a number"},
    {"ZeroLevelsBetweenBosses", {"--levels-between-bosses", "0"}, "bad value for --levels-between-bosses"},
    {"WindowWithoutTheX", {"--window", "800"}, "bad value for --window: \"800\""},
    {"WindowTooSmall", {"--window", "100x100"}, "bad value for --window"},
    {"WindowNotNumbers", {"--window", "wide x tall"}, "bad value for --window"},
    {"ReportWithoutAFile", {"--report"}, "--report needs a file or -"},
    {"LayerWithoutAName", {"--headless", "--layer"}, "--layer needs a layer file's name"},
    {"LayerInAWindow", {"--layer", "moat"}, "--layer needs --headless"},
};

// The names in the table become the test names, so a new entry needs one that is unique and free
// of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Options, BadOptions, testing::ValuesIn(kBadLines),
                         [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// --bot-skill: a number from 0 to 1; anything else is a usage error that names the value.
TEST(BotSkillOption, TakesZeroToOneAndDefaultsToTheBest) {
  std::string error;
  std::optional<AppOptions> o = Parse({"--bot"}, error);
  ASSERT_TRUE(o) << error;
  // With `--bot` alone the skill is 1, the top of the range.
  EXPECT_EQ(o->botSkill, 1.0f);
  // Both ends of the range belong to it, so 0 and 1 are tried along with a value between them.
  for (const char* value : {"0", "0.3", "1"}) {
    o = Parse({"--bot", "--bot-skill", value}, error);
    ASSERT_TRUE(o) << value << ": " << error;
    // stof rounds the same text to the nearest float, which makes exact equality fair even for
    // 0.3.
    EXPECT_EQ(o->botSkill, std::stof(value));
  }
}

TEST(BotSkillOption, RefusesValuesOutsideTheRangeOrNotFinite) {
  // NaN is false in every ordered comparison, so a test such as `v < 0 || v > 1` would let it
  // pass; it has to be refused in another way. The empty string is a value that is present but
  // holds no number, unlike the missing value below.
  for (const char* value : {"1.5", "-0.1", "nan", "inf", "-inf", "high", "0.5x", ""}) {
    std::string error;
    EXPECT_FALSE(Parse({"--bot-skill", value}, error)) << value;
    // The flag may stand anywhere in the message here, as only its presence matters.
    EXPECT_NE(error.find("--bot-skill"), std::string::npos) << value << ": " << error;
  }
  std::string error;
  // With nothing after the flag there is no value to quote, so the message says that one is
  // needed.
  EXPECT_FALSE(Parse({"--bot-skill"}, error));
  EXPECT_NE(error.find("needs"), std::string::npos) << error;
}

}  // namespace
}  // namespace lf
