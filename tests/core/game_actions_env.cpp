// Every test runs with the game's own input actions from data/input.toml, as the game does.
#include <gtest/gtest.h>

#include "core/input_actions.h"
#include "engine/files.h"

namespace lf {
namespace {

class GameActionsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    std::optional<std::string> text = Files::ReadFile(LAYERFALL_TEST_DIR "/../data/input.toml", &error);
    ASSERT_TRUE(text) << error;
    std::optional<std::vector<ActionInfo>> actions = ParseGameActions(*text, "input.toml", error);
    ASSERT_TRUE(actions) << error;
    ASSERT_TRUE(Input::DefineActions(std::move(*actions), &error)) << error;
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GameActionsEnvironment);

}  // namespace
}  // namespace lf
