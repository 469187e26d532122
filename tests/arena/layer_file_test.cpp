// The layer file format: what a good file turns into, and how a broken one is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "arena/layer_file.h"
#include "core/launch_options.h"
#include "engine/files.h"

namespace lf {
namespace {

// A row is 40 cells wide because the parser expects exactly that many; a '.' cell yields no item.
std::string EmptyRow() { return std::string(40, '.'); }

// A file with `rows` replacing the first grid rows (the rest empty).
std::string MakeFile(std::string header, std::vector<std::string> rows = {}, std::string tail = "") {
  std::string s = header + "grid:\n";
  // Missing rows are filled up to 40 and rows past the fortieth are dropped. The width of a given
  // row is not checked, which lets the tests below pass in rows that are too short or too long.
  for (int r = 0; r < 40; r++) s += (size_t(r) < rows.size() ? rows[size_t(r)] : EmptyRow()) + "\n";
  return s + tail;
}

TEST(LayerFile, GridCellsBecomeItemsInRowOrderAtTheirCellCorners) {
  std::string row0 = EmptyRow(), row39 = EmptyRow();
  // The cell at a zero-based row and column lands at x = column - 20, y = 19 - row, so the y axis
  // runs against the order of the rows: row 39, column 20 gives (0, -20).
  row0[0] = '#';    // top-left cell: x -20, y 19
  row0[39] = 'o';   // top-right: x 19, y 19
  row39[20] = '^';  // bottom row, column 20: x 0, y -20
  row39[21] = 'Y';  // a splitter too sits on its cell's corner
  std::vector<std::string> rows(40, EmptyRow());
  rows[0] = row0;
  rows[39] = row39;
  LayerTemplate t;
  std::string error;
  ASSERT_TRUE(ParseLayerFile(MakeFile("# a comment\nname: Corners\nboss: yes\n\n", rows), "layers/c.txt", t, error))
      << error;
  EXPECT_EQ(t.name, "Corners");
  EXPECT_TRUE(t.isBoss);
  // The size is asserted, not just expected, because the lines below index the list up to 3. Items
  // follow the rows downwards and each row from left to right, so '^' in column 20 comes before
  // 'Y' in column 21.
  ASSERT_EQ(t.items.size(), 4u);
  // Entries and items are different counts: these four items make five entries, so the one cannot
  // stand in for the other.
  EXPECT_EQ(t.EntryCount(), 5u);
  EXPECT_EQ(t.items[0].name, "Wall");
  EXPECT_EQ(t.items[0].position, Vec3(-20, 19, 0));
  EXPECT_EQ(t.items[1].name, "Pit");
  EXPECT_EQ(t.items[1].position, Vec3(19, 19, 0));
  EXPECT_EQ(t.items[2].name, "HotPlate");
  EXPECT_EQ(t.items[2].position, Vec3(0, -20, 0));
  EXPECT_EQ(t.items[3].templateName, "Tower");
  EXPECT_EQ(t.items[3].position, Vec3(1, -20, 0));
  EXPECT_EQ(t.items[0].line, 6);
  EXPECT_EQ(t.items[0].column, 1);
}

TEST(LayerFile, DigitsPlaceTheItemsListWithTheirParameters) {
  // One digit in two cells must give two separate items, both carrying the parameters of its
  // single line in the items list.
  std::string row = EmptyRow();
  row[3] = '1';
  row[5] = '1';
  LayerTemplate t;
  std::string error;
  ASSERT_TRUE(ParseLayerFile(
      MakeFile("name: Waves\n", {row}, "items:\n1: Spawner template=EnemyFodder interval=4.5 count=3 rotation=90\n"),
      "layers/w.txt", t, error))
      << error;
  ASSERT_EQ(t.items.size(), 2u);
  for (const LayerItem& i : t.items) {
    EXPECT_EQ(i.templateName, "Spawner");
    // The rotation is read from a field of the item itself, while template, interval and count are
    // looked up by key through Param.
    EXPECT_EQ(i.rotation, 90.0f);
    // Param hands back a pointer, so the assertion ends the test before the next line would
    // dereference null.
    ASSERT_NE(i.Param("template"), nullptr);
    EXPECT_EQ(i.Param("template")->text, "EnemyFodder");
    EXPECT_EQ(i.Param("interval")->number, 4.5);
    EXPECT_EQ(i.Param("count")->number, 3.0);
  }
  // The header has no "boss:" line, so this pins the default: a layer that does not say so is not
  // a boss layer.
  EXPECT_FALSE(t.isBoss);
}

// One broken file with the error it must give; `what` is printed only to tell which case failed.
struct Broken {
  const char* what;
  std::string text;
  const char* message;  // the whole expected message
};

std::string WithCell(int row, int col, char c) {
  std::vector<std::string> rows(40, EmptyRow());
  rows[size_t(row)][size_t(col)] = c;
  return MakeFile("name: X\n", rows);
}

TEST(LayerFile, BrokenFilesNameFileLineAndColumn) {
  // A wrong width is reported where the row goes wrong: a row of 39 cells at column 40, the first
  // one missing, and a row of 41 at column 41, the first one too many.
  std::string shortRow = EmptyRow().substr(0, 39);
  std::string grid39;
  for (int r = 0; r < 39; r++) grid39 += EmptyRow() + "\n";
  // Places item 1 in the grid, so the cases that define a "1:" entry fail on the fault in that
  // entry and not for leaving the item unplaced.
  std::string row1 = EmptyRow();
  row1[2] = '1';
  // The column tells which part of an item line is at fault. In "1: Spawner template=A interval=2
  // count=1 speed=3" the unknown key is reported where "speed" begins, column 42. A bad value is
  // reported at the value, not its key: "interval=" starts at column 23, so "soon" is at 32. A
  // missing parameter has no place of its own and is reported at column 1 of the entry.
  const std::vector<Broken> cases = {
      {"unknown symbol", WithCell(2, 7, 'Q'), "layers/bad.txt:5:8: unknown symbol 'Q'"},
      {"byte beyond ASCII", WithCell(2, 7, char(0xFF)), "layers/bad.txt:5:8: unknown symbol '\\xFF'"},
      {"control byte", WithCell(0, 0, char(0x01)), "layers/bad.txt:3:1: unknown symbol '\\x01'"},
      {"short row", MakeFile("name: X\n", {EmptyRow(), shortRow}),
       "layers/bad.txt:4:40: grid row 2 has 39 cells, expected 40"},
      {"long row", MakeFile("name: X\n", {EmptyRow() + "."}),
       "layers/bad.txt:3:41: grid row 1 has 41 cells, expected 40"},
      {"too few rows", "name: X\ngrid:\n" + grid39, "layers/bad.txt:42:1: the grid has 39 rows, expected 40"},
      {"no name", MakeFile("boss: no\n"), "layers/bad.txt:1:1: the file has no \"name:\""},
      {"no grid", "name: X\n", "layers/bad.txt:1:1: the file has no \"grid:\""},
      {"empty name", MakeFile("name:\n"), "layers/bad.txt:1:6: the name is empty"},
      {"bad boss", MakeFile("name: X\nboss: maybe\n"), "layers/bad.txt:2:7: boss must be yes or no, not \"maybe\""},
      {"unknown key", MakeFile("name: X\ncolour: red\n"), "layers/bad.txt:2:1: unknown key \"colour\""},
      {"name twice", MakeFile("name: X\nname: Y\n"), "layers/bad.txt:2:1: the name is given twice"},
      {"undefined digit", MakeFile("name: X\n", {row1}),
       "layers/bad.txt:3:3: item '1' is not defined in the items list"},
      {"unknown kind", MakeFile("name: X\n", {row1}, "items:\n1: Spawnr\n"),
       "layers/bad.txt:44:4: unknown item kind \"Spawnr\""},
      {"unknown parameter", MakeFile("name: X\n", {row1}, "items:\n1: Spawner template=A interval=2 count=1 speed=3\n"),
       "layers/bad.txt:44:42: Spawner has no parameter \"speed\""},
      {"bad number", MakeFile("name: X\n", {row1}, "items:\n1: Spawner template=A interval=soon count=1\n"),
       "layers/bad.txt:44:32: parameter \"interval\" of Spawner must be a number from 1 to 1e+06, not \"soon\""},
      {"fractional count", MakeFile("name: X\n", {row1}, "items:\n1: Spawner template=A interval=2 count=1.5\n"),
       "layers/bad.txt:44:40: parameter \"count\" of Spawner must be a whole number from 1 to 10, not \"1.5\""},
      {"missing parameter", MakeFile("name: X\n", {row1}, "items:\n1: Spawner template=A interval=2\n"),
       "layers/bad.txt:44:1: Spawner needs parameter \"count\""},
      {"not key=value", MakeFile("name: X\n", {row1}, "items:\n1: Spawner template\n"),
       "layers/bad.txt:44:12: expected key=value, not \"template\""},
      {"digit twice", MakeFile("name: X\n", {row1}, "items:\n1: DemonTurret\n1: DemonTurret\n"),
       "layers/bad.txt:45:1: item '1' is already defined on line 44"},
      {"defined, not placed", MakeFile("name: X\n", {}, "items:\n2: DemonTurret\n"),
       "layers/bad.txt:44:1: item '2' is defined but not placed in the grid"},
      {"bad item line", MakeFile("name: X\n", {}, "items:\nturret here\n"),
       "layers/bad.txt:44:1: expected \"<digit 1-9>: <kind> key=value ...\""},
      {"named like an item", MakeFile("name: Wall\n", {"#" + EmptyRow().substr(1)}),
       "layers/bad.txt:1:7: the layer may not bear the name of one of its items (\"Wall\")"},
  };
  for (const Broken& c : cases) {
    // A fresh template and error string for each case, so nothing left by one failure can make the
    // next one pass.
    LayerTemplate t;
    std::string error;
    EXPECT_FALSE(ParseLayerFile(c.text, "layers/bad.txt", t, error)) << c.what;
    // The whole text is compared, so rewording a message in the parser means changing it here too.
    EXPECT_EQ(error, c.message) << c.what;
  }
}

// A layer whose grid places each digit in as many cells as asked (row after row), with
// `items` as its items list (which starts on line 44).
std::string SpawnerLayer(std::vector<std::pair<char, int>> placed, const std::string& items) {
  std::vector<std::string> rows(40, EmptyRow());
  // The counter runs on from one digit to the next, so their cells never overlap: {'1', 2}, {'2',
  // 4} fills columns 0 and 1 with '1' and columns 2 to 5 with '2'. All the counts together must
  // stay within the grid's 1600 cells.
  size_t cell = 0;
  for (auto [digit, cells] : placed)
    for (int k = 0; k < cells; k++, cell++) rows[cell / 40][cell % 40] = digit;
  return MakeFile("name: X\n", rows, "items:\n" + items);
}

struct SpawnerCase {
  const char* what;
  std::string text;
  const char* message;  // "" for a layer that passes
};

// Spawners must leave a layer playable: a wave at least a second apart and at most ten
// copies, at most 3 copies a second and 24 at activation over the whole layer.
TEST(LayerFile, SpawnerSettingsMustLeaveTheLayerPlayable) {
  const std::vector<SpawnerCase> cases = {
      // Layers that pass.
      {"the busiest shipped layer",
       SpawnerLayer({{'1', 2}, {'2', 2}},
                    "1: Spawner template=EnemyFodder interval=6 count=3\n2: Spawner template=DoomGuy interval=12 "
                    "count=1\n"),
       ""},
      {"one spawner at the rate limit", SpawnerLayer({{'1', 1}}, "1: Spawner template=A interval=1 count=3\n"), ""},
      {"nine thirds of a copy a second add up to the limit",
       SpawnerLayer({{'1', 9}}, "1: Spawner template=A interval=3 count=1\n"), ""},
      {"24 copies at activation", SpawnerLayer({{'1', 3}}, "1: Spawner template=A interval=10 count=8\n"), ""},
      {"the largest wave, rarely", SpawnerLayer({{'1', 2}}, "1: Spawner template=A interval=1000000 count=10\n"), ""},
      {"one-time spawners up to the limit",
       SpawnerLayer({{'1', 2}, {'2', 4}},
                    "1: Spawner template=A interval=100 count=10\n2: OneTimeSpawner template=B\n"),
       ""},
      // Layers that cannot be played.
      {"ten waves of a hundred a second", SpawnerLayer({{'1', 1}}, "1: Spawner template=A interval=0.1 count=100\n"),
       "layers/bad.txt:44:32: parameter \"interval\" of Spawner must be a number from 1 to 1e+06, not \"0.1\""},
      {"waves under a second apart", SpawnerLayer({{'1', 1}}, "1: Spawner template=A interval=0.5 count=1\n"),
       "layers/bad.txt:44:32: parameter \"interval\" of Spawner must be a number from 1 to 1e+06, not \"0.5\""},
      {"a wave of eleven", SpawnerLayer({{'1', 1}}, "1: Spawner template=A interval=10 count=11\n"),
       "layers/bad.txt:44:41: parameter \"count\" of Spawner must be a whole number from 1 to 10, not \"11\""},
      {"one spawner over the rate", SpawnerLayer({{'1', 1}}, "1: Spawner template=A interval=1 count=4\n"),
       "layers/bad.txt:44:1: this layer's spawners release 4 copies a second, more than the 3 a layer may (item 1: 1 "
       "spawner, each 4 every 1 s)"},
      {"a shipped spawner placed in seven cells",
       SpawnerLayer({{'1', 7}}, "1: Spawner template=A interval=6 count=3\n"),
       "layers/bad.txt:44:1: this layer's spawners release 3.5 copies a second, more than the 3 a layer may (item 1: 7 "
       "spawners, each 3 every 6 s)"},
      {"two items together over the rate, the busier named",
       SpawnerLayer({{'1', 1}, {'2', 1}},
                    "1: Spawner template=A interval=2 count=3\n2: Spawner template=B interval=1 "
                    "count=2\n"),
       "layers/bad.txt:45:1: this layer's spawners release 3.5 copies a second, more than the 3 a layer may (item 2: 1 "
       "spawner, each 2 every 1 s)"},
      {"rare waves, too many at activation", SpawnerLayer({{'1', 3}}, "1: Spawner template=A interval=100 count=10\n"),
       "layers/bad.txt:44:1: this layer's spawners release 30 copies as it becomes active, more than the 24 a layer "
       "may (item 1: 3 spawners, each 10 every 100 s)"},
      {"one-time spawners count at activation",
       SpawnerLayer({{'1', 2}, {'2', 5}},
                    "1: Spawner template=A interval=100 count=10\n2: OneTimeSpawner template=B\n"),
       "layers/bad.txt:44:1: this layer's spawners release 25 copies as it becomes active, more than the 24 a layer "
       "may (item 1: 2 spawners, each 10 every 100 s)"},
      {"one-time spawners alone", SpawnerLayer({{'3', 25}}, "3: OneTimeSpawner template=B\n"),
       "layers/bad.txt:44:1: this layer's spawners release 25 copies as it becomes active, more than the 24 a layer "
       "may (item 3: 25 one-time spawners)"},
  };
  for (const SpawnerCase& c : cases) {
    LayerTemplate t;
    std::string error;
    // The expected message also says whether the file should load. For a good layer the comparison
    // below then checks that the error string stayed empty.
    const bool good = *c.message == '\0';
    EXPECT_EQ(ParseLayerFile(c.text, "layers/bad.txt", t, error), good) << c.what << ": " << error;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(LayerFile, ABinaryFileIsRefusedWithoutItsBytesInTheMessage) {
  std::string bytes;
  // Because 37 is odd, 256 steps in a row visit all 256 byte values once, so the 4096 bytes hold
  // each value 16 times, including zero bytes, newlines and colons.
  for (int i = 0; i < 4096; i++) bytes += char((i * 37 + 11) & 0xff);
  LayerTemplate t;
  std::string error;
  EXPECT_FALSE(ParseLayerFile("name: X\nkey" + bytes + ": 1\n", "layers/binary.txt", t, error));
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test. The line and column are left open.
  EXPECT_EQ(error.rfind("layers/binary.txt:", 0), 0u) << error;
  // Far below the 4096 bytes put in, so a message that echoes the whole input fails.
  EXPECT_LT(error.size(), 400u);
  // Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the lower
  // bound, as large ones the upper. Newlines and tabs are refused too.
  for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "a raw byte " << int(uint8_t(c));
}

TEST(LayerFile, AByteOrderMarkAtTheTopIsNotPartOfTheText) {
  LayerTemplate t;
  std::string error;
  EXPECT_TRUE(ParseLayerFile("\xEF\xBB\xBF" + MakeFile("name: Marked\n"), "layers/bom.txt", t, error)) << error;
  EXPECT_EQ(t.name, "Marked");
  // Anywhere else it is a stray character, reported at its place.
  EXPECT_FALSE(ParseLayerFile(MakeFile("name: X\n\xEF\xBB\xBF"), "layers/bom.txt", t, error));
  EXPECT_EQ(error.rfind("layers/bom.txt:2:1:", 0), 0u) << error;
}

TEST(LayerFile, CarriageReturnsAndAMissingFinalNewlineAreFine) {
  std::string text = MakeFile("name: Dos\n");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The last newline has become two characters, so cutting two removes the whole line ending. The
  // fortieth row then runs to the end of the file and must still count as a full row.
  crlf.resize(crlf.size() - 2);
  LayerTemplate t;
  std::string error;
  EXPECT_TRUE(ParseLayerFile(crlf, "layers/dos.txt", t, error)) << error;
}

// The set's requirements, checked on a data folder of its own.
class LayerSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders, and
    // the test name separates the tests within one process.
    dir = std::filesystem::temp_directory_path() /
          ("lf_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()));
    // Clears what a run that ended before its TearDown may have left under the same name; a stray
    // layer file would change the counts the tests expect.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "layers");
    // The data folder is a setting shared by the whole process, so the old one must be read before
    // it is replaced, for TearDown to put back.
    oldDir = Files::dataDir();
    Files::SetDataDir(dir.string());
    // -1 leaves the ordinary level cycle in force; the cases below show that 0 is refused and that
    // 1 makes every layer a boss layer.
    LaunchOptions::current().levelsBetweenBosses = -1;
  }
  // Runs even when an assertion ends the test body early, so later tests in the process get the
  // old folder and setting back. The folder is restored before the temporary one is deleted.
  void TearDown() override {
    Files::SetDataDir(oldDir);
    LaunchOptions::current().levelsBetweenBosses = -1;
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& file, const std::string& name, bool boss) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a test loads the set.
    std::ofstream(dir / "layers" / file) << MakeFile("name: " + name + "\nboss: " + (boss ? "yes" : "no") + "\n");
  }
  std::filesystem::path dir;
  std::string oldDir;
};

TEST_F(LayerSetTest, AGoodSetLoadsIntoBothLists) {
  Write("a.txt", "Alpha", false);
  Write("b.txt", "Beta", false);
  Write("c.txt", "Gamma", true);
  // A file without the .txt ending must be skipped: its text is no valid layer, so reading it
  // would make the load fail.
  std::ofstream(dir / "layers" / "notes.md") << "not a layer";
  std::string error;
  ASSERT_TRUE(LoadLayerSet(error)) << error;
  ASSERT_EQ(LoadedLayerSet().boardLayers.size(), 2u);
  ASSERT_EQ(LoadedLayerSet().bossLayers.size(), 1u);
  // The standard library leaves the order of a directory listing unspecified, so this index relies
  // on the set putting a.txt ahead of b.txt.
  EXPECT_EQ(LoadedLayerSet().boardLayers[0]->name, "Alpha");
  EXPECT_EQ(LoadedLayerSet().bossLayers[0]->name, "Gamma");
}

TEST_F(LayerSetTest, SetRequirementsAreReported) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> layers;
    int levelsBetweenBosses;
    const char* message;
  };
  // Each layer is written to a file named after its index, so in the last case the two layers
  // called A are 0.txt and 2.txt. The clash is reported in the later file at column 7, where the
  // value after "name: " begins, and it counts although one is a normal layer and the other a
  // boss.
  const std::vector<Case> cases = {
      {"one normal layer",
       {{"A", false}, {"B", true}},
       -1,
       "layers: the level cycle needs at least two normal layers, found 1"},
      {"no boss layer",
       {{"A", false}, {"B", false}},
       -1,
       "layers: the level cycle needs at least 1 boss layer, found 0"},
      {"every layer a boss with one boss layer",
       {{"A", false}, {"B", false}, {"C", true}},
       1,
       "layers: the level cycle needs at least 2 boss layers when every layer is a boss layer, found 1"},
      {"no layers between bosses",
       {{"A", false}, {"B", false}, {"C", true}},
       0,
       "layers: levelsBetweenBosses must be at least 1, not 0"},
      {"same name in both lists",
       {{"A", false}, {"B", false}, {"A", true}},
       -1,
       "layers/2.txt:1:7: the name \"A\" is already used by layers/0.txt"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the files of the case before must go first: a 2.txt left by a
    // set of three would join a following set of two.
    for (auto& e : std::filesystem::directory_iterator(dir / "layers")) std::filesystem::remove(e.path());
    for (size_t i = 0; i < c.layers.size(); i++)
      Write(std::to_string(i) + ".txt", c.layers[i].first, c.layers[i].second);
    // Must be set before the load, since the number of boss layers required depends on it.
    LaunchOptions::current().levelsBetweenBosses = c.levelsBetweenBosses;
    std::string error;
    EXPECT_FALSE(LoadLayerSet(error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST_F(LayerSetTest, ABrokenFileStopsTheLoadWithItsPosition) {
  Write("a.txt", "Alpha", false);
  // One good file beside it does not save the set: a single broken layer fails the whole load.
  std::ofstream(dir / "layers" / "b.txt") << WithCell(0, 0, '?');
  std::string error;
  EXPECT_FALSE(LoadLayerSet(error));
  // The path in the message is relative to the data folder, so it does not contain the temporary
  // directory's name.
  EXPECT_EQ(error, "layers/b.txt:3:1: unknown symbol '?'");
}

// The layers that ship with the game load and meet the cycle's needs.
TEST(ShippedLayers, LoadAndHaveEnoughOfEach) {
  // This test runs without the fixture above, so it saves the data folder and sets the boss
  // spacing itself.
  std::string old = Files::dataDir();
  Files::SetDataDir(std::string(LAYERFALL_TEST_DIR) + "/../data");
  LaunchOptions::current().levelsBetweenBosses = -1;
  std::string error;
  ASSERT_TRUE(LoadLayerSet(error)) << error;
  // Lower bounds rather than exact counts, so adding layers to the game does not break the test.
  EXPECT_GE(LoadedLayerSet().boardLayers.size(), 12u);
  EXPECT_GE(LoadedLayerSet().bossLayers.size(), 3u);
  // Only the normal layers are required to hold items; boss layers are merely counted.
  for (const LayerTemplate* l : LoadedLayerSet().boardLayers) EXPECT_FALSE(l->items.empty()) << l->name;
  Files::SetDataDir(old);
}

}  // namespace
}  // namespace lf
