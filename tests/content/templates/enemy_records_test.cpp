// The enemy kinds' records, and what is read from them: each record's template makes its
// kind, the layer files place every placed kind by its letter and its items-list line, and
// a kind handed over in its record alone is known to the layer files, the SCORES words and
// the pools.
#include "core/enemy_record.h"

#include <set>
#include <sstream>
#include <string>

#include "arena/layer_file.h"
#include "content/game_content.h"
#include "content/templates/pools.h"
#include "engine/component.h"
#include "engine/log.h"
#include "runs/score_table.h"
#include "support/loop_fixture.h"

namespace lf {
namespace {

// The component of exactly that type on the object or under it.
const Component* Find(const GameObject& o, const ComponentType& type) {
  for (Component* c : o.components())
    if (&c->Type() == &type) return c;
  for (ObjectHandle h : o.children())
    if (const GameObject* child = h.Get())
      if (const Component* c = Find(*child, type)) return c;
  return nullptr;
}

std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

class EnemyRecordsTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    SetQuietLog(true);
    content::RegisterGame();
  }
};

TEST_F(EnemyRecordsTest, EachTemplateMakesItsKindAndItsHitsAndKillsGoByItsRecord) {
  ASSERT_FALSE(EnemyRecords().empty());
  std::set<std::string_view> kinds;
  for (const EnemyRecord* r : EnemyRecords()) {
    EXPECT_TRUE(kinds.insert(r->kind).second) << r->kind << " twice";
    GameObject* o = scene().Instantiate(std::string(r->kind));
    ASSERT_NE(o, nullptr) << r->kind;
    if (!r->component) continue;  // a group: its members bite and die
    const Component* made = Find(*o, r->component());
    ASSERT_NE(made, nullptr) << r->kind << " has no " << r->component().name;
    EXPECT_EQ(&EnemyRecordOf(*made), r) << r->kind;
    EXPECT_EQ(std::string(r->Reward().kind), r->component().name);
    EXPECT_FALSE(r->words.empty()) << r->kind;
    EXPECT_NE(CauseText(r->Name()), r->Name()) << r->kind;
  }
}

// A grid of one cell's item and an items list, as the layer files are written.
std::string LayerWith(char cell, const std::string& items) {
  std::string text = "name: Records\ngrid:\n";
  for (int row = 0; row < kLayerGridSize; row++) {
    std::string line(kLayerGridSize, '.');
    if (row == 20) line[20] = cell;
    text += line + "\n";
  }
  return text + (items.empty() ? "" : "items:\n" + items + "\n");
}

TEST_F(EnemyRecordsTest, TheLayerFilesPlaceEveryPlacedKindByLetterAndByItemsLine) {
  for (const EnemyRecord* r : EnemyRecords()) {
    if (!r->placed) continue;
    LayerTemplate layer;
    std::string error;
    if (r->symbol) {
      ASSERT_TRUE(ParseLayerFile(LayerWith(r->symbol, ""), "letter.txt", layer, error)) << r->kind << ": " << error;
      ASSERT_EQ(layer.items.size(), 1u) << r->kind;
      EXPECT_EQ(layer.items[0].templateName, r->kind);
    }
    // Every parameter at its lowest, as one items-list line.
    std::string line = "1: " + std::string(r->kind);
    for (const LayerParamRule& p : r->params)
      if (p.type != LayerParamType::Name) line += " " + std::string(p.key) + "=" + Number(p.min);
    layer = {};
    ASSERT_TRUE(ParseLayerFile(LayerWith('1', line), "items.txt", layer, error)) << line << ": " << error;
    ASSERT_EQ(layer.items.size(), 1u) << line;
    EXPECT_EQ(layer.items[0].params.size(), r->params.size()) << line;
    // Below its lowest, refused with the file's line.
    for (const LayerParamRule& p : r->params) {
      if (p.type == LayerParamType::Name) continue;
      const std::string low = "1: " + std::string(r->kind) + " " + std::string(p.key) + "=" + Number(p.min - 1);
      layer = {};
      EXPECT_FALSE(ParseLayerFile(LayerWith('1', low), "low.txt", layer, error)) << low;
      EXPECT_NE(error.find("low.txt:"), std::string::npos) << error;
    }
  }
}

// A chaser of a test's own, in its record alone.
void BuildChaser(GameObject&) {}
constexpr LayerParamRule kChaserParams[] = {{"speed", LayerParamType::Number, 1, 9, false}};
constexpr EnemyRecord kChaser{.kind = "RecordsTestChaser",
                              .component = nullptr,
                              .build = BuildChaser,
                              .words = "a test chaser",
                              .placed = true,
                              .symbol = '~',
                              .meaning = "a test's chaser",
                              .params = kChaserParams,
                              .pool = {.pooled = true, .prefill = 3}};

TEST_F(EnemyRecordsTest, AKindHandedOverInItsRecordIsKnownEverywhereTheRecordsAreRead) {
  LayerTemplate layer;
  std::string error;
  EXPECT_FALSE(ParseLayerFile(LayerWith('1', "1: RecordsTestChaser speed=2"), "before.txt", layer, error));
  EXPECT_NE(error.find("unknown item kind"), std::string::npos) << error;

  struct Handed {
    Handed() { AddEnemyRecord(kChaser); }
    ~Handed() { RemoveEnemyRecord(kChaser); }  // the other tests' game has no such kind
  } handed;
  AddEnemyRecord(kChaser);  // once is enough
  size_t copies = 0;
  for (const EnemyRecord* r : EnemyRecords()) copies += r == &kChaser;
  EXPECT_EQ(copies, 1u);
  layer = {};
  EXPECT_TRUE(ParseLayerFile(LayerWith('~', ""), "letter.txt", layer, error)) << error;
  ASSERT_EQ(layer.items.size(), 1u);
  EXPECT_EQ(layer.items[0].templateName, "RecordsTestChaser");
  layer = {};
  EXPECT_TRUE(ParseLayerFile(LayerWith('1', "1: RecordsTestChaser speed=2"), "after.txt", layer, error)) << error;
  layer = {};
  EXPECT_FALSE(ParseLayerFile(LayerWith('1', "1: RecordsTestChaser speed=20"), "fast.txt", layer, error));
  EXPECT_EQ(CauseText("RecordsTestChaser"), "a test chaser");
  EXPECT_EQ(content::PoolPrefill("RecordsTestChaser"), 3);
  bool pooled = false;
  content::ForEachObjectPoolName([&pooled](std::string_view n) { pooled = pooled || n == "RecordsTestChaser"; });
  EXPECT_TRUE(pooled);
}

}  // namespace
}  // namespace lf
