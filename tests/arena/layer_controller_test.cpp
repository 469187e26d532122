// Staging, activation and retirement of a running layer, on a board whose own cycle is
// held still so that the layer's messages can be sent by hand.
#include "support/arena_fixture.h"
#include "engine/tilemap/wall_tile.h"

namespace lf::testing {
namespace {

// Drives a running layer by hand through StageForActivation, BecomeActive and BecomeInactive, sent
// in that order. SetUp parks 64 warning tiles far off the board, MakeLayer builds a layer whose
// items start switched off, and Loose adds bystanders that belong to no layer. Results are read
// from tile positions, DamageProbe hit counts and DebrisProbe::taken. Retirement spreads over
// several frames, so those tests step it with Frame() and hold handles to notice when objects are
// gone.
class LayerControllerTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    Templates::Register("ProbeBox", [](GameObject& t) {
      t.Add<DamageProbe>();
      BoxColliderDef def;
      // A 0.8 box offset by 0.5 sits in the middle of its cell: placed at (5, 5) it spans 5.1 to
      // 5.9 on both axes and stays clear of the neighbouring cells.
      def.size = Vec2(0.8f, 0.8f);
      def.offset = Vec2(0.5f, 0.5f);
      t.Add<BoxCollider>(def);
    });
    Templates::Register("TileItem", [](GameObject& t) {
      t.Add<WallTile>();
      t.Add<DamageProbe>();
    });
    board = &MakeBoard();
    board->SetEnabled(false);  // no cycle of its own
    GameObject* container = board->SpawnEffectContainer.Get();
    for (int i = 0; i < 64; i++) {
      GameObject* tile = scene().Instantiate("TileSpawnEffect", container);
      tile->SetPosition(Vec3(9999, 9999, 0));
      board->warningTiles.push_back(tile->Get<SpriteRenderer>());
    }
  }

  /// A running layer built the board's way: items copied under it and switched off.
  GameObject& MakeLayer(std::string name, std::vector<std::pair<std::string, Vec2>> items) {
    LayerTemplate& l = layers.emplace_back();
    l.name = std::move(name);
    for (auto& [templateName, cell] : items) {
      LayerItem& it = l.items.emplace_back();
      it.name = templateName;
      it.templateName = templateName;
      it.position = Vec3(cell, 0);
    }
    // The items must be complete before this call, and the call must come before the loop below,
    // which instantiates the recipe that nothing above fills in.
    FinishLayerTemplate(l);
    GameObject& layer = scene().CreateObject(l.name);
    layer.Add<LayerController>();
    // Children are created in item order, so child(k) in the tests is the k-th entry of the list
    // passed in.
    for (const LayerItem& it : l.items) scene().Instantiate(it.recipe, &layer)->SetActive(false);
    return layer;
  }
  GameObject& Loose(std::string name, Vec2 at, std::string tag = "") {
    GameObject* o = scene().Instantiate("ProbeBox");
    o->SetName(name);
    o->SetPosition(at);
    if (!tag.empty()) o->SetTag(tag);
    return *o;
  }
  static int Hits(GameObject& o) { return o.Get<DamageProbe>()->hits; }

  GameBoard* board = nullptr;
};

TEST_F(LayerControllerTest, StagingMarksEachItemsCellAndActivationParksTheTilesAgain) {
  GameObject& layer = MakeLayer("L", {{"Probe", {3, 4}}, {"Probe", {-7, 0}}, {"Probe", {0, -20}}});
  Send(&layer, "StageForActivation", {}, Receiver::Required);
  const std::vector<Vec3> marked = {{3, 4, 0}, {-7, 0, 0}, {0, -20, 0}};
  for (size_t k = 0; k < marked.size(); k++) {
    SpriteRenderer* tile = board->warningTiles[k].Get();
    EXPECT_EQ(tile->gameObject().position(), marked[k]);
    EXPECT_EQ(tile->order, 0);
  }
  EXPECT_EQ(board->warningTiles[3]->gameObject().position(), Vec3(9999, 9999, 0));
  EXPECT_EQ(layer.Get<LayerController>()->numberOfObjectsToDisable, 3);

  Send(&layer, "BecomeActive", {}, Receiver::Required);
  for (size_t k = 0; k < 3; k++) {
    EXPECT_EQ(board->warningTiles[k]->gameObject().position(), Vec3(9999, 9999, 0));
    EXPECT_EQ(board->warningTiles[k]->order, -32768);
  }
  for (size_t k = 0; k < layer.childCount(); k++) EXPECT_TRUE(layer.child(k)->activeSelf());
  EXPECT_EQ(layer.Get<LayerController>()->numberOfObjectsToDisable, 3);
}

TEST_F(LayerControllerTest, ActivationClearsMarkedCellsButSparesTurretsUnmarkedCellsAndItsOwnItems) {
  GameObject& previous = MakeLayer("Old", {{"ProbeBox", {5, 5}}});
  previous.child(0)->SetActive(true);  // a leftover of the running layer, standing in a new cell
  GameObject& layer =
      MakeLayer("New", {{"ProbeBox", {0, 0}}, {"ProbeBox", {5, 5}}, {"Probe", {-6, 2}}, {"Probe", {8, -3}}});
  // Loose objects stand on cell centres, so their boxes reach into the next cells: at (0.5, 0.5)
  // the box spans 0.6 to 1.4 and overlaps marked cell (0, 0), while Outside spans 1.6 to 2.4 in x
  // and misses it.
  GameObject& enemy = Loose("Enemy", {0.5f, 0.5f});
  GameObject& turret = Loose("Turret", {-5.5f, 2.5f}, "Turret");
  GameObject& outside = Loose("Outside", {1.5f, 0.5f});  // the neighbouring cell, not marked
  GameObject& twoBoxes = Loose("TwoBoxes", {8.5f, -2.5f});
  BoxColliderDef second;
  second.size = Vec2(0.2f, 0.2f);
  twoBoxes.Add<BoxCollider>(second);

  Send(&layer, "StageForActivation", {}, Receiver::Required);
  Send(&layer, "BecomeActive", {}, Receiver::Required);

  EXPECT_EQ(Hits(enemy), 1);
  EXPECT_EQ(enemy.Get<DamageProbe>()->lastAmount, 9999);
  EXPECT_EQ(enemy.Get<DamageProbe>()->lastSource, "LayerActivation");
  EXPECT_EQ(Hits(turret), 0);
  EXPECT_EQ(Hits(outside), 0);
  EXPECT_EQ(Hits(twoBoxes), 2);  // once per overlapping collider
  // The leftover shares cell (5, 5) with the new layer's child(1), so these checks show that
  // position alone does not decide what is cleared.
  EXPECT_EQ(Hits(*previous.child(0)), 1);
  EXPECT_EQ(Hits(*layer.child(0)), 0);  // the layer's own items arrive; they are not cleared
  EXPECT_EQ(Hits(*layer.child(1)), 0);
}

TEST_F(LayerControllerTest, AnEmptyLayerMarksNothingAndLeavesInItsFirstRetirementStep) {
  GameObject& layer = MakeLayer("Empty", {});
  GameObject& bystander = Loose("Bystander", {0.5f, 0.5f});
  Send(&layer, "StageForActivation", {}, Receiver::Required);
  Send(&layer, "BecomeActive", {}, Receiver::Required);
  EXPECT_EQ(Hits(bystander), 0);
  EXPECT_EQ(board->warningTiles[0]->gameObject().position(), Vec3(9999, 9999, 0));
  // Taken while the layer exists, because the plain reference cannot tell that the object has
  // gone.
  const ObjectHandle h = layer.handle();
  Send(&layer, "BecomeInactive", {}, Receiver::Required);
  Frame();
  EXPECT_FALSE(h.Valid());
}

TEST_F(LayerControllerTest, RetirementRemovesAtMostTenItemsPerFrameWithDebrisForEachPick) {
  std::vector<std::pair<std::string, Vec2>> items;
  // Ten cells to a row through integer division: i = 23 lands on (3, 2). With the TileItem below,
  // the layer has 25 children and the tile is child(24).
  for (int i = 0; i < 24; i++) items.push_back({"Probe", {float(i % 10), float(i / 10)}});
  items.push_back({"TileItem", {-10, -10}});
  GameObject& layer = MakeLayer("L", items);
  Send(&layer, "StageForActivation", {}, Receiver::Required);
  Send(&layer, "BecomeActive", {}, Receiver::Required);
  const ObjectHandle h = layer.handle();
  const ObjectHandle tile = layer.child(24)->handle();
  Frame();

  DebrisProbe::taken = 0;
  Send(&layer, "BecomeInactive", {}, Receiver::Required);  // the first step runs now
  size_t marked = 0;
  for (size_t k = 0; k < layer.childCount(); k++) marked += layer.child(k)->markedForRemoval() ? 1 : 0;
  EXPECT_GE(marked, 1u);
  EXPECT_LE(marked, 10u);
  // Counting from 25 would charge the next frame with up to 20 losses, ten marked here and ten
  // from its own step.
  size_t before = 25 - marked;  // those leave with the next frame's own removals
  int steps = 1;
  EXPECT_EQ(DebrisProbe::taken, 10);
  while (h.Valid()) {
    Frame();
    if (!h.Valid()) break;
    const size_t now = layer.childCount();
    EXPECT_LE(before - now, 10u);
    before = now;
    steps++;
    ASSERT_LT(steps, 200);
  }
  EXPECT_GE(steps, 4);  // at least three steps of removals, then one for the layer object
  // A step takes ten debris even when fewer than ten children are left, so the total stays a
  // multiple of ten.
  EXPECT_EQ(DebrisProbe::taken % 10, 0);
  EXPECT_FALSE(tile.Valid());  // went through the kit's "DestroyTile"
}

TEST_F(LayerControllerTest, PitsAreSentDestroyTileWithDebrisInEveryStepUntilPicked) {
  std::vector<std::pair<std::string, Vec2>> items = {{"Probe", {2, 2}}};
  for (int i = 0; i < 30; i++) items.push_back({"Probe", {float(i), 0}});
  GameObject& layer = MakeLayer("L", items);
  // The child comes from the same Probe template as the other 30, so only its name sets it apart.
  layer.child(0)->SetName("Pits(Clone)");
  Send(&layer, "StageForActivation", {}, Receiver::Required);
  Send(&layer, "BecomeActive", {}, Receiver::Required);
  DamageProbe* pits = layer.child(0)->Get<DamageProbe>();
  const ObjectHandle pitsHandle = layer.child(0)->handle();
  const ObjectHandle h = layer.handle();

  DebrisProbe::taken = 0;
  int stepsWithPits = 0;
  bool pitsAtStart = true;
  size_t childrenAtStart = layer.childCount();
  Send(&layer, "BecomeInactive", {}, Receiver::Required);  // the first step runs now
  for (int step = 1; step < 200; step++) {
    // A step that starts with children takes 10 debris, 11 while Pits is among them, and one that
    // starts with none takes 0.
    EXPECT_EQ(DebrisProbe::taken, childrenAtStart > 0 ? 10 + (pitsAtStart ? 1 : 0) : 0) << "step " << step;
    DebrisProbe::taken = 0;
    if (pitsAtStart) {
      stepsWithPits++;
      // `pits` is a raw pointer into the child, so it may be read only while the handle is valid.
      if (pitsHandle.Valid()) {
        EXPECT_EQ(pits->destroyTiles, stepsWithPits);
      }
    }
    if (!h.Valid()) break;
    // Recorded before Frame() because the next check judges that frame's step by what was there
    // when it began.
    pitsAtStart = pitsHandle.Valid();
    childrenAtStart = layer.childCount();
    Frame();
  }
  EXPECT_GE(stepsWithPits, 1);
  EXPECT_FALSE(h.Valid());
}

}  // namespace
}  // namespace lf::testing
