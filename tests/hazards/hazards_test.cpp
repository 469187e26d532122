// Pits, hot plates and destructible walls, built from the game's own templates.
#include <gtest/gtest.h>

#include <array>

#include "support/arena_fixture.h"
#include "content/templates/arena.h"
#include "effects/flash_for_damage.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite.h"
#include "engine/tilemap/wall_tile.h"
#include "hazards/hazards.h"
#include "hazards/wall_controller.h"

namespace lf::testing {
namespace {

class HazardTest : public ArenaTest {
 protected:
  void SetUp() override {
    content::RegisterArenaTemplates();
    ArenaTest::SetUp();  // the light warning tile and the counting debris replace the game's
  }
  // Placed before it wakes, as the board's copies are: tiles join their cell when enabled.
  GameObject& Place(std::string_view templateName, Vec2 at) {
    GameObject* o = nullptr;
    scene().Build([&] {
      o = scene().Instantiate(templateName);
      o->SetPosition(at);
    });
    return *o;
  }
  // A moving thing with a body, a round collider and a damage counter.
  GameObject& Mover(Vec2 at, std::string tag) {
    GameObject& o = scene().CreateObject("Mover");
    o.SetTag(tag);
    o.SetPosition(at);
    o.Add<Rigidbody>();
    CircleColliderDef def;
    def.radius = 0.3f;
    o.Add<CircleCollider>(def);
    o.Add<DamageProbe>();
    return o;
  }
  static DamageProbe& Probe(GameObject& o) { return *o.Get<DamageProbe>(); }
};

TEST_F(HazardTest, APitHidesTheCellOfItsTruncatedPositionAndShowsItWhenRemoved) {
  struct Case {
    Vec2 pit;
    int i, j;  // floorTiles index of the cell it hides
  };
  const std::vector<Case> cases = {
      {{-0.5f, 0.3f}, 20, 20},  // the fraction goes towards zero: cell 0, not -1
      {{0.9f, 0.0f}, 20, 20},
      {{-1.2f, -3.7f}, 19, 17},
      {{19.0f, -19.9f}, 39, 1},
  };
  GameBoard& board = MakeBoard({{0, 0}, {-1, -3}, {19, -19}});
  board.SetEnabled(false);
  for (const Case& c : cases) {
    GameObject& pit = Place("Pit", c.pit);
    SpriteRenderer* floor = board.floorTiles[c.i][c.j].Get();
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->enabled());
    Frame();
    EXPECT_FALSE(floor->enabled()) << c.pit.x << "," << c.pit.y;
    pit.Destroy();
    Frame();
    EXPECT_TRUE(floor->enabled()) << c.pit.x << "," << c.pit.y;
  }
}

TEST_F(HazardTest, APitRemovedAfterTheBoardLeftDoesNotReachIt) {
  GameBoard& board = MakeBoard({{2, 2}});
  board.SetEnabled(false);
  GameObject& pit = Place("Pit", {2.5f, 2.5f});
  Frame();
  SpriteRenderer* floor = board.floorTiles[22][22].Get();
  ASSERT_FALSE(floor->enabled());
  board.gameObject().Destroy();  // as in a scene unload: the board goes first
  pit.Destroy();
  Frame();
  EXPECT_EQ(GameBoard::current, nullptr);
  EXPECT_FALSE(floor->enabled());
  scene().Clear();  // and a whole unload with pits in it is quiet
}

TEST_F(HazardTest, APitSendsTheRemovalAmountToWhateverEntersIt) {
  MakeBoard().SetEnabled(false);
  Place("Pit", {0, 0});
  GameObject& enemy = Mover({-2.5f, 0.5f}, "Enemy");
  GameObject& player = Mover({3.5f, 0.5f}, "Player");
  enemy.Get<Rigidbody>()->SetVelocity({4, 0});
  player.Get<Rigidbody>()->SetVelocity({-4, 0});
  Frames(90);
  EXPECT_GE(Probe(enemy).hits, 1);
  EXPECT_EQ(Probe(enemy).lastAmount, 9999);
  EXPECT_GE(Probe(player).hits, 1);
  EXPECT_EQ(Probe(player).lastAmount, 9999);
  EXPECT_EQ(Probe(player).lastSource, "Pit");
  EXPECT_EQ(Probe(enemy).lastSource, "Pit");
}

TEST_F(HazardTest, AHotPlateBurnsThePlayerOnEntryAndOnItsOwnClockWhileItStays) {
  MakeBoard().SetEnabled(false);
  GameObject& plate = Place("HotPlate", {0, 0});
  GameObject& player = Mover({0.5f, 0.5f}, "Player");
  GameObject& enemy = Mover({0.5f, 0.6f}, "Enemy");

  // The plate's clock: a burn on each first frame past the last burn + 0.3 s, from its first frame.
  // The game clock sums frame times in double and is read as a float.
  double sum = 0;
  float t = 0, last = 0;
  int entryFrame = -1, expected = 0;
  for (int f = 1; f <= 120; f++) {
    Frame();
    sum += double(kDt);
    t = float(sum);
    const bool burn = t > last + 0.3f;
    if (burn) last = t;
    if (entryFrame < 0 && Probe(player).hits > 0) {
      entryFrame = f;
      expected = 1;
    }
    if (entryFrame > 0 && burn) expected++;
    EXPECT_EQ(Probe(player).hits, expected) << "frame " << f;
  }
  ASSERT_GT(entryFrame, 0);
  EXPECT_LE(entryFrame, 2);
  EXPECT_EQ(Probe(player).lastAmount, 1);
  EXPECT_EQ(Probe(player).lastSource, "HotPlate");
  EXPECT_EQ(Probe(enemy).hits, 0);  // enemies walk over plates unharmed
  EXPECT_EQ(plate.Get<HotPlateController>()->objectsToDamage.size(), 1u);

  // Leaving ends the burns.
  player.Get<CircleCollider>()->SetEnabled(false);
  const int before = Probe(player).hits;
  Frames(60);
  EXPECT_EQ(Probe(player).hits, before);
  EXPECT_TRUE(plate.Get<HotPlateController>()->objectsToDamage.empty());
}

// A picker that tells which neighbour mask a wall last picked its sprite for.
std::array<Sprite, 256> g_maskSprites;
const Sprite* PickByMask(uint8_t mask) { return &g_maskSprites[mask]; }
uint8_t MaskOf(const GameObject& wall) { return uint8_t(wall.Get<SpriteRenderer>()->sprite - &g_maskSprites[0]); }

class WallTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    oldPicker = WallTile::spritePicker();
    WallTile::SetSpritePicker(&PickByMask);
    MakeBoard().SetEnabled(false);
  }
  void TearDown() override {
    WallTile::SetSpritePicker(oldPicker);
    HazardTest::TearDown();
  }
  /// A wall past its first frame and grace.
  GameObject& StandingWall(Vec2 cell) {
    GameObject& w = Place("Wall", cell);
    Frames(8);  // its first frame, then past the 0.1 s grace (6 frames reach it, 7 pass it)
    return w;
  }
  static WallController& Wall(GameObject& o) { return *o.Get<WallController>(); }
  WallTile::SpritePicker oldPicker = nullptr;
};

TEST_F(WallTest, HitsWithinTheFirstTenthOfASecondAreIgnored) {
  struct Case {
    int framesAfterFirst;  // frames after the wall's first frame
    int health;
  };
  // 3 frames: 0.05 s; 6 frames: 0.1 s, not past it; 7 frames: past it; 12 frames: 0.2 s.
  const std::vector<Case> cases = {{3, 5}, {6, 5}, {7, 4}, {12, 4}};
  for (const Case& c : cases) {
    GameObject& w = Place("Wall", {0, 0});
    Send(&w, "TakeDamage", int32_t(1));  // before its first frame: ignored as well
    EXPECT_EQ(Wall(w).health, 5);
    Frame();  // its first frame
    Frames(c.framesAfterFirst);
    Send(&w, "TakeDamage", int32_t(1));
    EXPECT_EQ(Wall(w).health, c.health) << c.framesAfterFirst << " frames after the first";
    w.Destroy();
    Frame();
  }
}

TEST_F(WallTest, FiveHitsBreakAWallAndItsNeighboursRepickWithoutIt) {
  GameObject& east = Place("Wall", {1, 0});
  GameObject& north = Place("Wall", {0, 1});
  GameObject& w = StandingWall({0, 0});
  EXPECT_EQ(MaskOf(east) & kWest, kWest);
  EXPECT_EQ(MaskOf(north) & kSouth, kSouth);
  const ObjectHandle h = w.handle();
  DebrisProbe::taken = 0;
  for (int i = 0; i < 4; i++) Send(&w, "TakeDamage", int32_t(1));
  EXPECT_FALSE(Wall(w).isDead);
  EXPECT_EQ(DebrisProbe::taken, 0);
  Send(&w, "TakeDamage", int32_t(1));
  EXPECT_TRUE(Wall(w).isDead);
  EXPECT_EQ(DebrisProbe::taken, 1);
  EXPECT_EQ(MaskOf(east) & kWest, 0);
  EXPECT_EQ(MaskOf(north) & kSouth, 0);
  Frame();
  EXPECT_FALSE(h.Valid());
}

TEST_F(WallTest, AmountsAreTakenAsTheyComeAndTheRemovalAmountBreaksAWallPastItsGrace) {
  struct Case {
    int amount;
    int health;
    bool dead;
  };
  const std::vector<Case> cases = {{0, 5, false}, {-3, 8, false}, {4, 1, false}, {5, 0, true}, {9999, 5 - 9999, true}};
  for (const Case& c : cases) {
    GameObject& w = StandingWall({5, 5});
    Send(&w, "TakeDamage", int32_t(c.amount));
    EXPECT_EQ(Wall(w).health, c.health) << c.amount;
    EXPECT_EQ(Wall(w).isDead, c.dead) << c.amount;
    if (!c.dead) {
      EXPECT_EQ(w.Get<SpriteRenderer>()->color, Color::Lerp(kFlashColor, Color::White(), 2 * kDt)) << c.amount;
    }
    // A destroyed wall ignores what comes after.
    Send(&w, "TakeDamage", int32_t(1));
    EXPECT_EQ(Wall(w).health, c.dead ? c.health : c.health - 1);
    w.Destroy();
    Frame();
  }
}

TEST_F(WallTest, TheHitFlashBlendsFromRedToWhiteInHalfASecondAndEachHitRestartsIt) {
  GameObject& w = StandingWall({0, 0});
  SpriteRenderer& sr = *w.Get<SpriteRenderer>();
  // The first step runs with the hit: red, then the first blend of the frame time.
  const Color firstStep = Color::Lerp(kFlashColor, Color::White(), 2 * kDt);
  Send(&w, "TakeDamage", int32_t(1));
  EXPECT_EQ(sr.color, firstStep);
  Frames(14);  // 15 steps: t = 15 × 2/60 = 0.5
  EXPECT_NEAR(sr.color.g, 0.5f, 1e-4f);
  EXPECT_EQ(sr.color.r, 1.0f);
  Send(&w, "TakeDamage", int32_t(1));  // restarts from red
  EXPECT_EQ(sr.color, firstStep);
  Frames(28);
  EXPECT_FALSE(sr.color == Color::White());
  Frame();  // the 30th step: 0.5 s after the hit
  EXPECT_EQ(sr.color, Color::White());
  EXPECT_TRUE(Wall(w).IsRoutineRunning(kFlashForDamage));
  Frame();
  EXPECT_FALSE(Wall(w).IsRoutineRunning(kFlashForDamage));
}

}  // namespace
}  // namespace lf::testing
