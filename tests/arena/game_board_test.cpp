// The level cycle: which layer comes when, how long each phase lasts in frames, and what
// building and changing layers costs per frame.
#include <cmath>

#include "support/arena_fixture.h"
#include "arena/level_text_controller.h"

namespace lf::testing {
namespace {

using BoardTest = ArenaTest;

TEST_F(BoardTest, BossLayersComeFifthTenthFifteenthAndNoNameRepeats) {
  AddLayer("A", false, 2);
  AddLayer("B", false, 2);
  AddLayer("C", false, 2);
  AddLayer("X", true, 2);
  AddLayer("Y", true, 2);
  // The choice does not depend on the timing: short layers keep the test quick.
  GameBoard& board = MakeBoard();
  board.timeToKeepLayer = 1;
  board.timeToWaitBetweenNewLayers = 0.5f;
  ASSERT_TRUE(RunUntil([&] { return Events("layer_active").size() >= 16; }, 60 * 60 * 16));
  const auto active = Events("layer_active");
  for (size_t i = 0; i < active.size(); i++) {
    const bool boss = (i + 1) % 5 == 0;
    EXPECT_EQ(active[i].boss, boss) << "layer " << i + 1;
    EXPECT_EQ(active[i].name == "X" || active[i].name == "Y", boss) << "layer " << i + 1;
    if (i > 0) {
      EXPECT_NE(active[i].name, active[i - 1].name) << "layer " << i + 1;
    }
  }
  // The report's list is the same order.
  const auto names = GameBoard::ActivatedLayerNames();
  ASSERT_EQ(names.size(), active.size());
  for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(names[i], active[i].name);
  // Every retirement after the first layer, one per warning.
  EXPECT_EQ(Events("layer_retired").size(), Events("layer_staged").size() - 1);
}

TEST_F(BoardTest, EveryLayerFromTheBossListWhenTheCommandLineSaysOne) {
  AddLayer("A", false, 1);
  AddLayer("B", false, 1);
  AddLayer("X", true, 1);
  AddLayer("Y", true, 1);
  LaunchOptions::current().levelsBetweenBosses = 1;
  GameBoard& board = MakeBoard();
  board.timeToKeepLayer = 1;
  board.timeToWaitBetweenNewLayers = 0.5f;
  EXPECT_EQ(board.levelsBetweenBosses, 1);
  ASSERT_TRUE(RunUntil([&] { return Events("layer_active").size() >= 4; }, 60 * 60 * 4));
  const auto active = Events("layer_active");
  for (size_t i = 0; i < active.size(); i++) {
    EXPECT_TRUE(active[i].boss);
    if (i > 0) {
      EXPECT_NE(active[i].name, active[i - 1].name);
    }
  }
}

// Game time as the engine adds it up, frame by frame, in 32-bit floats.
// The game clock as the engine keeps it: frame times summed in double, read as a float.
struct Clock {
  uint64_t frame = 0;
  double sum = 0;
  float t = 0;
  void Tick() {
    frame++;
    sum += double(kDt);
    t = float(sum);
  }
};

TEST_F(BoardTest, WarningAndRunLastSixAndFortyFiveSecondsCountedInFrames) {
  AddLayer("A", false, 3);
  AddLayer("B", false, 3);
  AddLayer("X", true, 3);
  GameBoard& board = MakeBoard();
  Frame();
  EXPECT_EQ(board.PercentageToNextLevel(), 1.0f);
  ASSERT_TRUE(RunUntil([&] { return Events("layer_staged").size() >= 3; }, 60 * 120));

  // The first warning: as soon as the 1600 tiles exist, 64 frames after the board's first run.
  const auto staged = Events("layer_staged");
  const auto active = Events("layer_active");
  EXPECT_EQ(staged[0].frame, 1u + 64u);
  EXPECT_TRUE(Events("layer_retired").empty() || Events("layer_retired")[0].frame > staged[0].frame);

  // The warning ends on the first frame at or past 6 s; the activation is the next frame.
  Clock c;
  while (c.frame < staged[0].frame) c.Tick();
  const float alert = c.t;
  while (c.t < alert + 6.0f) c.Tick();
  c.Tick();
  EXPECT_EQ(active[0].frame, c.frame);
  // The next warning: the first frame strictly past 45 s of running.
  const float start = c.t;
  while (!(c.t > start + 45.0f)) c.Tick();
  EXPECT_EQ(staged[1].frame, c.frame);
  // The cycle repeats: 6 s, then 45 s again.
  const float alert2 = c.t;
  while (c.t < alert2 + 6.0f) c.Tick();
  c.Tick();
  EXPECT_EQ(active[1].frame, c.frame);
}

TEST_F(BoardTest, TimerIsFullBeforeTheFirstLayerEmptyAtActivationAndFullThroughTheWarning) {
  AddLayer("A", false, 1);
  AddLayer("B", false, 1);
  AddLayer("X", true, 1);
  GameBoard& board = MakeBoard();
  Scene& s = scene();
  GameObject& bar = s.CreateObject("TimerBar");
  bar.Add<LevelTimer>();
  Frame();
  EXPECT_EQ(bar.localScale().x, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return !Events("layer_active").empty(); }, 60 * 10));
  EXPECT_EQ(board.PercentageToNextLevel(), 0.0f);
  Frames(60 * 15);
  EXPECT_NEAR(board.PercentageToNextLevel(), 15.0f / 45.0f, 1e-3f);
  EXPECT_NEAR(bar.localScale().x, 15.0f / 45.0f, 1e-3f);
  ASSERT_TRUE(RunUntil([&] { return Events("layer_staged").size() >= 2; }, 60 * 40));
  for (int i = 0; i < 60 * 5; i++) {
    Frame();
    EXPECT_EQ(board.PercentageToNextLevel(), 1.0f);
  }
}

TEST_F(BoardTest, WarningTilesAreMadeTwentyFivePerFrameAndParked) {
  AddLayer("A", false, 1);
  AddLayer("B", false, 1);
  AddLayer("X", true, 1);
  GameBoard& board = MakeBoard();
  for (int f = 1; f <= 64; f++) {
    Frame();
    ASSERT_EQ(board.warningTiles.size(), size_t(25 * f)) << "frame " << f;
    EXPECT_FALSE(board.warningTilesSpawned);
  }
  Frame();
  EXPECT_TRUE(board.warningTilesSpawned);
  EXPECT_EQ(board.warningTiles.size(), 1600u);
  GameObject* container = board.SpawnEffectContainer.Get();
  for (size_t i = 1; i < 1600; i++) {  // tile 0 marks the first layer's item by now
    SpriteRenderer* sr = board.warningTiles[i].Get();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->gameObject().parent(), container);
    EXPECT_EQ(sr->gameObject().position(), Vec3(9999, 9999, 0));
    EXPECT_EQ(sr->order, -32768);
  }
}

TEST_F(BoardTest, LayersAreBuiltFiveEntriesPerFrameDisabledAndNamedAsClones) {
  // 12 items and the root: 13 entries, copied 4, 5 and 3 per frame; done a frame later.
  const LayerTemplate* l = AddLayer("A", false, 12);
  AddLayer("B", false, 12);
  AddLayer("X", true, 12);
  GameBoard& board = MakeBoard();
  const std::vector<size_t> childrenAfterFrame = {4, 9, 12, 12};
  for (size_t f = 0; f < childrenAfterFrame.size(); f++) {
    Frame();
    GameObject* next = board.NextLevel.Get();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->childCount(), childrenAfterFrame[f]) << "frame " << f + 1;
    EXPECT_EQ(board.levelLoadingFinished, f == 3) << "frame " << f + 1;
  }
  GameObject* next = board.NextLevel.Get();
  EXPECT_EQ(next->name(), board.LevelInMemory->name);
  EXPECT_NE(next->Get<LayerController>(), nullptr);
  for (size_t i = 0; i < next->childCount(); i++) {
    GameObject* copy = next->child(i);
    EXPECT_EQ(copy->name(), "Probe(Clone)");
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->position(), l->items[i].position);
  }
}

TEST_F(BoardTest, ItemsNamedLikeTheLayerAndDisabledItemsAreNotCopied) {
  LayerTemplate& odd = layers.emplace_back();
  odd.name = "Odd";
  for (int i = 0; i < 6; i++) {
    LayerItem& it = odd.items.emplace_back();
    it.name = i == 1 ? "Odd" : "Probe";
    it.templateName = "Probe";
    it.enabled = i != 3;
  }
  FinishLayerTemplate(odd);
  // Entries: the root and five enabled items; item 1 counts but is not copied.
  AddLayer("X", true, 1);
  GameBoard& board = MakeBoard();
  board.boardLayers = {&odd};  // the first layer comes from this list
  Frame();
  while (!board.levelLoadingFinished) Frame();
  GameObject* next = board.NextLevel.Get();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->childCount(), 4u);
}

TEST_F(BoardTest, TheFirstWarningWaitsForALargeLayerToBeBuilt) {
  // 400 items: 401 entries, copied over 81 frames, finished in the 82nd; the cycle sees
  // it in the frame after.
  AddLayer("Big", false, 400);
  AddLayer("Big2", false, 400);
  AddLayer("X", true, 1);
  MakeBoard();
  ASSERT_TRUE(RunUntil([&] { return !Events("layer_staged").empty(); }, 200));
  EXPECT_EQ(Events("layer_staged")[0].frame, 83u);
}

TEST_F(BoardTest, FloorCellsAreFoundByTheirTruncatedPositionAndHiddenOrShown) {
  AddLayer("A", false, 1);
  AddLayer("B", false, 1);
  AddLayer("X", true, 1);
  // Two sprites in cell (0, 0): the later one in depth-first order is the cell's.
  GameBoard& board = MakeBoard({{0, 0}, {0.5f, 0.5f}, {-3, 4}, {19, -20}});
  SpriteRenderer* a = board.floorTiles[20][20].Get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().localPosition(), Vec3(0.5f, 0.5f, 0));
  ASSERT_NE(board.floorTiles[17][24].Get(), nullptr);
  ASSERT_NE(board.floorTiles[39][0].Get(), nullptr);

  board.HideTileAtPosition(-3, 4);
  EXPECT_FALSE(board.floorTiles[17][24]->enabled());
  board.ShowTileAtPosition(-3, 4);
  EXPECT_TRUE(board.floorTiles[17][24]->enabled());
  // An empty cell and cells off the grid are left alone.
  board.HideTileAtPosition(5, 5);
  board.HideTileAtPosition(20, 0);
  board.HideTileAtPosition(-21, 0);
  EXPECT_TRUE(a->enabled());
}

TEST_F(BoardTest, TheBoardClearsItsInstanceWhenItLeaves) {
  AddLayer("A", false, 1);
  AddLayer("B", false, 1);
  AddLayer("X", true, 1);
  GameBoard& board = MakeBoard();
  EXPECT_EQ(GameBoard::current, &board);
  Frame();
  board.gameObject().Destroy();
  Frame();
  EXPECT_EQ(GameBoard::current, nullptr);
}

}  // namespace
}  // namespace lf::testing
