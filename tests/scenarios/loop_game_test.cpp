// A whole seeded game driven by the autopilot, from the first layer to game over and the
// restart, checked through the trace: the score is the sum of what was added, and the
// best score is stored and read back by the next game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arena/layer_file.h"
#include "content/scenes/main.h"
#include "core/launch_options.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "support/whole_game.h"
#include "engine/trace.h"
#include "player/player_controller.h"

namespace lf {
namespace {

struct TraceLog {
  std::vector<std::string> lines;
  static void Capture(void* self, const char* line, size_t n) {
    static_cast<TraceLog*>(self)->lines.emplace_back(line, n);
  }
  std::vector<const std::string*> Events(const char* name) const {
    std::string key = std::string("\"event\":\"") + name + "\"";
    std::vector<const std::string*> out;
    for (const std::string& l : lines)
      if (l.find(key) != std::string::npos) out.push_back(&l);
    return out;
  }
};

long Field(const std::string& line, const char* key) {
  std::string k = std::string("\"") + key + "\":";
  size_t at = line.find(k);
  return at == std::string::npos ? -1 : std::stol(line.substr(at + k.size()));
}

constexpr int kMaxSeconds = 900;

TEST(LoopGame, TheAutopilotPlaysToGameOverAndARestartKeepsTheBest) {
  // The vehicle must be able to die for a game to end.
  if (!PlayerController::StaticType().Find(MessageId::Hash("TakeDamage")))
    GTEST_SKIP() << "the vehicle takes no damage yet";
  SetQuietLog(true);
  std::string dir = (std::filesystem::temp_directory_path() / ("lf_loopgame_" + std::to_string(::getpid()))).string();
  std::string error;
  ASSERT_TRUE(testing::LoadWholeGame(dir, 1, error)) << error;
  bool enemies = false;
  for (const LayerTemplate* layer : LoadedLayerSet().boardLayers)
    for (const LayerItem& item : layer->items)
      enemies = enemies || item.templateName == "EnemyFodder" || item.templateName == "Spawner";
  if (!enemies) GTEST_SKIP() << "no layer brings enemies yet";
  LaunchOptions::current().bot = true;
  // A beginner at the wheel: the best autopilot can outlive the 15 minutes. (Not the very
  // worst: at skill 0 this seed's run is over in 25 s, before any pickup has dropped.)
  LaunchOptions::current().botSkill = 0.2f;
  Scene::SetSceneList({{"MainMenu", [](Scene&) {}}, {"Main", content::BuildMainScene}});
  TraceLog run;
  Trace::SetListener(&TraceLog::Capture, &run);
  {
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    Engine engine(o);
    ASSERT_TRUE(engine.scene().LoadSceneNow("Main"));
    // Up to 15 minutes of play, until the second game has begun.
    for (int f = 0; f < 60 * kMaxSeconds && run.Events("scene").size() < 2; f++) engine.Frame(1.0f / 60.0f);
  }
  Trace::SetListener(nullptr, nullptr);
  LaunchOptions::current().bot = false;
  LaunchOptions::current().botSkill = 1;

  if (const char* dump = std::getenv("LF_DUMP_TRACE")) {
    FILE* f = std::fopen(dump, "w");
    for (const std::string& l : run.lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
  }
  auto overs = run.Events("game_over");
  ASSERT_EQ(overs.size(), 1u) << "no game over within 15 minutes";
  EXPECT_EQ(run.Events("scene").size(), 2u);  // restarted
  EXPECT_FALSE(run.Events("kill").empty());
  EXPECT_FALSE(run.Events("pickup_drop").empty());
  long sum = 0;
  size_t overAt = 0;
  for (size_t i = 0; i < run.lines.size(); i++) {
    if (&run.lines[i] == overs[0]) overAt = i;
    if (!overAt && run.lines[i].find("\"event\":\"score\"") != std::string::npos) sum += Field(run.lines[i], "added");
  }
  long finalScore = Field(*overs[0], "score");
  EXPECT_EQ(finalScore, sum);
  EXPECT_EQ(Field(*overs[0], "best"), finalScore);  // the first game on this device
  Prefs::Reset();
  Prefs::Open(dir);
  EXPECT_EQ(Prefs::GetInt("HighScore", -1), finalScore);
  Prefs::Reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lf
