// Every test runs with the enemy kinds' records handed over, as the game is at start: the
// layer files' letters and item kinds, the words of what ended a run and the kills' rewards
// are read from them.
#include <gtest/gtest.h>

#include "content/game_content.h"

namespace {

class EnemyRecordsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { lf::content::AddEnemyRecords(); }
};

[[maybe_unused]] ::testing::Environment* const kEnemyRecords =
    ::testing::AddGlobalTestEnvironment(new EnemyRecordsEnvironment);

}  // namespace
