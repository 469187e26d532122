// The score table keeps the ten best games in order, a day's table beside it for the
// daily challenge, and survives a corrupt file the way the preferences do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <unistd.h>

#include "core/enemy_record.h"
#include "core/damage_sources.h"
#include "engine/alloc_count.h"
#include "runs/score_table.h"

namespace lf {
namespace {

// Exercises ScoreTable from the outside: entries go in through Insert or straight into its lists,
// and the ranks, order and day tables that result are checked. The file tests write a table or raw
// text into a folder of their own, load it, and look at both the table and the files left beside
// it. LibraryText rebuilds the expected text with the JSON library, so the table's own writer is
// held to that layout. Folder tests create the folder before any path in it is used.
ScoreEntry Game(int score, const char* replay = "") {
  ScoreEntry e;
  e.score = score;
  e.replay = replay;
  e.date = "2026-01-05 10:00";
  return e;
}

// The process id keeps two test processes with the same name apart, and clearing the folder first
// means files left by an earlier run with the same id can't reach this one.
std::filesystem::path Dir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ScoreTable, KeepsTheTenBestHighestFirst) {
  ScoreTable t;
  // Thirteen games, out of order, so three must fall out: 50, 100 and 200. The lowest survivor is
  // 300.
  const int scores[] = {500, 100, 1200, 700, 50, 900, 300, 1100, 800, 200, 1000, 600, 400};
  for (int s : scores) t.Insert(Game(s));
  // An ASSERT, because the loop below indexes kKept entries and would read past the end of a
  // shorter list.
  ASSERT_EQ(t.best.size(), ScoreTable::kKept);
  const int expected[] = {1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300};
  for (size_t i = 0; i < ScoreTable::kKept; i++) EXPECT_EQ(t.best[i].score, expected[i]) << i;
}

TEST(ScoreTable, TheRankSaysWhereTheNewGameWentAndZeroOutsideTheTen) {
  ScoreTable t;
  for (int s = 1000; s >= 100; s -= 100) t.Insert(Game(s));  // full: 1000 .. 100
  struct Case {
    int score;
    int rank;
  };
  // Ranks count from 1. 950 fits between 1000 and 900, so it is second; 150 comes after 200 and
  // pushes out 100, so it is tenth; 50 is below all ten and gets 0.
  for (Case c : {Case{5000, 1}, Case{950, 2}, Case{150, 10}, Case{50, 0}}) {
    // Each case gets its own copy of the full table, or the 5000 of the first case would push the
    // later ones down a rank.
    ScoreTable fresh = t;
    EXPECT_EQ(fresh.Insert(Game(c.score)), c.rank) << c.score;
  }
  // A tie ranks below the older game with the same score.
  ScoreTable tie = t;
  // 1000, 900, 800 and the older 700 stay ahead, so the new 700 is fifth, at index 4. Only the
  // replay name tells the two 700s apart.
  EXPECT_EQ(tie.Insert(Game(700, "new.lfr")), 5);
  EXPECT_EQ(tie.best[4].replay, "new.lfr");
  EXPECT_EQ(tie.best[3].score, 700);
  EXPECT_EQ(tie.best[3].replay, "");
}

TEST(ScoreTable, RunsThatScoredNothingOrWereLeftNeverDisplaceRealOnes) {
  // The cause is what marks a run as ended by the game: an entry with points but an empty cause
  // counts as a game that was left. Entries straight from Game have no cause, so the tests above
  // compare like with like.
  auto ended = [](int score, const char* cause) {
    ScoreEntry e = Game(score);
    e.cause = cause;
    return e;
  };
  ScoreTable t;
  for (int s = 100; s <= 1000; s += 100) t.Insert(ended(s, "Pit"));  // full of real runs
  struct Case {
    const char* what;
    ScoreEntry entry;
    int rank;
  };
  const Case cases[] = {
      {"a game over with no points", ended(0, "Pit"), 0},
      {"a game left with points", ended(5000, ""), 0},
      {"a real run", ended(150, "Turret"), 10},
  };
  for (const Case& c : cases) {
    ScoreTable fresh = t;
    EXPECT_EQ(fresh.Insert(c.entry), c.rank) << c.what;
    EXPECT_EQ(fresh.best.size(), ScoreTable::kKept) << c.what;
  }
  // With room left the empty runs are kept, below every real one, and a real run passes them.
  ScoreTable some;
  some.Insert(ended(0, "Pit"));
  // 900 points without a cause still rank below the 10 points that come next with one. Among the
  // runs that don't count, score decides, so 900 stays ahead of 0.
  some.Insert(ended(900, ""));
  EXPECT_EQ(some.Insert(ended(10, "Pit")), 1);
  ASSERT_EQ(some.best.size(), 3u);
  EXPECT_EQ(some.best[1].score, 900);
  EXPECT_EQ(some.best[2].score, 0);
}

TEST(ScoreTable, ADailyGameGoesInItsDaysTableTooAndOnlyThirtyDaysAreKept) {
  ScoreTable t;
  // Starts at a value that is no rank, so the check below fails if Insert leaves it unwritten.
  int dailyRank = -1;
  // Insert reports two ranks: the return value is the place among the best, the third argument
  // receives the place within the day's table.
  EXPECT_EQ(t.Insert(Game(300), "2026-01-05", &dailyRank), 1);
  EXPECT_EQ(dailyRank, 1);
  t.Insert(Game(400), "2026-01-05", &dailyRank);
  EXPECT_EQ(dailyRank, 1);
  EXPECT_EQ(t.daily["2026-01-05"].size(), 2u);
  // 1 to 28 become February days and 29 to 31 become March 1 to 3, giving 31 different days. With
  // January 5 that is 32, more than the table keeps. The zero padding makes the order of the texts
  // the order of the dates.
  for (int d = 1; d <= 31; d++) {
    char date[24];  // room for any int, or GCC at -O1 warns of truncation
    std::snprintf(date, sizeof date, "2026-02-%02d", d > 28 ? 28 : d);
    if (d > 28) std::snprintf(date, sizeof date, "2026-03-%02d", d - 28);
    t.Insert(Game(d), date);
  }
  EXPECT_EQ(t.daily.size(), ScoreTable::kDailyDays);
  // Asked with count, since daily[...] adds an empty list for a day that isn't there and would
  // change the table being checked.
  EXPECT_EQ(t.daily.count("2026-01-05"), 0u) << "the oldest day goes first";
  EXPECT_EQ(t.daily.count("2026-03-03"), 1u);
}

TEST(ScoreTable, TodaysDailyIsKeptWhenTheTableHoldsDaysToCome) {
  // Any date can be played: thirty days after today fill the table first.
  ScoreTable t;
  for (int d = 1; d <= 30; d++) {
    char date[24];
    std::snprintf(date, sizeof date, "2099-01-%02d", d);
    t.Insert(Game(d), date);
  }
  int dailyRank = 0;
  // This date is older than all thirty days in a full table, so dropping simply the oldest day
  // would throw out the game just played. One of the 2099 days has to go instead.
  t.Insert(Game(50), "2026-01-05", &dailyRank);
  EXPECT_EQ(dailyRank, 1);
  EXPECT_EQ(t.daily.size(), ScoreTable::kDailyDays);
  ASSERT_EQ(t.daily.count("2026-01-05"), 1u);
  EXPECT_EQ(t.daily["2026-01-05"][0].score, 50);
}

TEST(ScoreTable, SavesAndLoadsEveryField) {
  auto dir = Dir("layerfall-scores-roundtrip");
  std::string path = ScoreTable::PathIn(dir.string());
  ScoreTable t;
  ScoreEntry e = Game(4321, "run-0000000000-abcdef012345.lfr");
  // Needs more than 32 bits, so a seed narrowed on the way to or from the file would not compare
  // equal.
  e.seed = 987654321012345ull;
  // 61.5 is exact in binary, which lets the loaded value be compared with plain equality.
  e.seconds = 61.5f;
  e.layers = 3;
  e.kills = 44;
  e.weapon = "Laser";
  e.cause = "Pit";
  t.Insert(e, "2026-01-05");
  ASSERT_TRUE(t.Save(path));
  ScoreTable back = ScoreTable::Load(path);
  ASSERT_EQ(back.best.size(), 1u);
  const ScoreEntry& b = back.best[0];
  EXPECT_EQ(b.score, 4321);
  EXPECT_EQ(b.seed, e.seed);
  EXPECT_EQ(b.seconds, 61.5f);
  EXPECT_EQ(b.layers, 3);
  EXPECT_EQ(b.kills, 44);
  EXPECT_EQ(b.weapon, "Laser");
  EXPECT_EQ(b.cause, "Pit");
  EXPECT_EQ(b.replay, e.replay);
  EXPECT_EQ(b.date, e.date);
  ASSERT_EQ(back.daily["2026-01-05"].size(), 1u);
  // The same game sits in the best list and in its day's table, and Replays names it once for each
  // place, without merging duplicates.
  EXPECT_EQ(back.Replays(), (std::vector<std::string>{e.replay, e.replay}));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::remove_all(dir);
}

class CorruptScores : public testing::TestWithParam<const char*> {};

TEST_P(CorruptScores, AreSetAsideAndAnEmptyTableUsed) {
  // One folder per case: the cases may run at once in separate processes.
  std::string name = "layerfall-scores-corrupt-" + std::to_string(std::hash<std::string>{}(GetParam()));
  auto dir = Dir(name.c_str());
  std::string path = ScoreTable::PathIn(dir.string());
  // The unnamed stream is closed at the end of the statement, so the whole text is on disk before
  // Load opens the file.
  std::ofstream(path) << GetParam();
  ScoreTable t = ScoreTable::Load(path);
  EXPECT_TRUE(t.best.empty());
  EXPECT_TRUE(t.daily.empty());
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The next game is stored as usual.
  t.Insert(Game(10));
  ASSERT_TRUE(t.Save(path));
  EXPECT_EQ(ScoreTable::Load(path).best.size(), 1u);
  std::filesystem::remove_all(dir);
}

// Being valid JSON is not enough: the list and the bare text parse, yet are set aside like the
// broken ones because the top level is no object.
INSTANTIATE_TEST_SUITE_P(Files, CorruptScores, testing::Values("", "{", "[1, 2, 3]", "\"a text\"", "\xff\xfe garbage"));

// A real entry as the game writes it, with one field replaced by `key: value` (a raw JSON
// value; an empty key leaves the entry whole).
std::string Entry(const std::string& key = "", const std::string& value = "", int score = 500) {
  nlohmann::json e = {{"score", score},
                      {"date", "2026-01-05 10:00"},
                      {"seed", 7},
                      {"seconds", 61.5},
                      {"layers", 3},
                      {"kills", 20},
                      {"weapon", "Laser"},
                      {"cause", "Pit"},
                      {"replay", "run-0000000000-0123456789ab.lfr"}};
  // "missing" is a marker, not JSON, so it must be caught before the parse, which would throw on
  // it. A key the entry lacks, such as "daily", is added by the assignment.
  if (value == "missing") e.erase(key);
  else if (!key.empty()) e[key] = nlohmann::json::parse(value);
  return e.dump();
}

// Each bad entry costs only itself: the table around it is read, the file is not set
// aside, and what is saved afterwards reads back whole (nothing changed silently on the way).
TEST(ScoreTable, ABadEntryCostsOnlyItselfAndTheTableWrittenReadsBack) {
  // The large numbers each break a conversion differently: 2147483648 is one more than a 32-bit
  // int holds, 1099511627776 is 2^40 and would be cut to 0, 18446744073709551615 would be cut to
  // -1, and 1e308 is beyond a float's range.
  const std::pair<const char*, const char*> bad[] = {
      {"score", "\"100\""},
      {"score", "missing"},
      {"score", "2147483648"},
      {"score", "1e308"},
      {"score", "18446744073709551615"},
      {"score", "1099511627776"},
      {"seconds", "1e308"},
      {"seconds", "-1"},
      {"seconds", "\"long\""},
      {"seed", "-1"},
      {"seed", "1.5"},
      {"kills", "2147483648"},
      {"layers", "null"},
      {"weapon", "7"},
      {"date", "missing"},
      {"replay", "\"../../../../../../../../dev/zero\""},
      {"replay", "\"/etc/passwd.lfr\""},
      {"replay", "\"runs/run-1.lfr\""},
      {"daily", "\"tomorrow\""},
  };
  auto dir = Dir("layerfall-scores-bad-entry");
  const std::string path = ScoreTable::PathIn(dir.string());
  for (const auto& [key, value] : bad) {
    // The bad entry lies between two good ones, and unless its score is the damaged part it has
    // 900 points, so it would show up first if it were accepted. It is also the only entry of its
    // day, and that day must still be there after loading.
    std::ofstream(path) << "{\"best\": {\"entries\": [" << Entry() << "," << Entry(key, value, 900) << ","
                        << Entry("", "", 300) << "]}, \"daily\": {\"2026-01-05\": {\"entries\": ["
                        << Entry(key, value, 900) << "]}}}";
    ScoreTable t = ScoreTable::Load(path);
    ASSERT_EQ(t.best.size(), 2u) << key << " = " << value;
    EXPECT_EQ(t.best[0].score, 500);
    EXPECT_EQ(t.best[1].score, 300);
    EXPECT_EQ(t.daily.count("2026-01-05"), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt")) << key << " = " << value;
    ASSERT_TRUE(t.Save(path));
    ScoreTable back = ScoreTable::Load(path);
    ASSERT_EQ(back.best.size(), 2u);
    EXPECT_EQ(back.best[0].seconds, 61.5f);
    EXPECT_EQ(back.best[0].replay, "run-0000000000-0123456789ab.lfr");
  }
  // Without a "daily" part, or with a "best" that is no list, the rest still reads.
  std::ofstream(path) << "{\"best\": {\"entries\": [" << Entry() << "]}}";
  EXPECT_EQ(ScoreTable::Load(path).best.size(), 1u);
  std::ofstream(path) << "{\"best\": 3, \"daily\": {\"2026-01-05\": {\"entries\": [" << Entry() << "]}}}";
  EXPECT_EQ(ScoreTable::Load(path).daily["2026-01-05"].size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
  std::filesystem::remove_all(dir);
}

TEST(ScoreTable, ASecondDamagedTableIsSetAsideBesideTheFirst) {
  auto dir = Dir("layerfall-scores-second-aside");
  const std::string path = ScoreTable::PathIn(dir.string());
  std::ofstream(path) << "{ the first";
  // Called only for its effect on disk: the damaged file is moved away, so the next write creates
  // a new file at the same path.
  ScoreTable::Load(path);
  std::ofstream(path) << "{ the second";
  ScoreTable::Load(path);
  std::ifstream first(path + ".corrupt"), second(path + ".corrupt-2");
  std::string a, b;
  std::getline(first, a), std::getline(second, b);
  EXPECT_EQ(a, "{ the first");
  EXPECT_EQ(b, "{ the second");
  first.close(), second.close();  // closed before the folder goes: Windows removes no open file
  std::filesystem::remove_all(dir);
}

TEST(ScoreTable, AMissingFileIsAnEmptyTable) {
  auto dir = Dir("layerfall-scores-missing");
  ScoreTable t = ScoreTable::Load(ScoreTable::PathIn(dir.string()));
  EXPECT_TRUE(t.best.empty());
  EXPECT_FALSE(std::filesystem::exists(ScoreTable::PathIn(dir.string()) + ".corrupt"));
}

TEST(ScoreTable, WhatEndedARunReadsAsWords) {
  EXPECT_EQ(CauseText("DoomGuyController"), "a shotgunner's blast");
  EXPECT_EQ(CauseText("Pit"), "a pit");
  EXPECT_EQ(CauseText("TankBossController"), "the tank");
  EXPECT_EQ(CauseText("FlameTurret"), "a flame thrower");
  EXPECT_EQ(CauseText("BoidFlocking"), "a flock");
  // Every source a hit can come from has words of its own, none of them its code name.
  std::set<std::string> seen;
  auto check = [&seen](const DamageSource& source) {
    std::string words = CauseText(source.name);
    EXPECT_NE(words, source.name);
    EXPECT_TRUE(seen.insert(words).second) << words << " for two sources";
  };
  for (const DamageSource& source : sources::kAll) check(source);
  // Records without a component are skipped; the others go through the same check, so their words
  // may not repeat those of the fixed sources either.
  for (const EnemyRecord* r : EnemyRecords())
    if (r->component) check(r->Source());
  EXPECT_EQ(CauseText(""), "");
  // A name with no words of its own comes back unchanged.
  EXPECT_EQ(CauseText("SomethingNew"), "SomethingNew");
}

// The table's text as the JSON library lays it out: the layout every table file has had.
std::string LibraryText(const ScoreTable& t) {
  using nlohmann::json;
  auto list = [](const std::vector<ScoreEntry>& entries) {
    // Made an array explicitly: a default json value is null, and an empty list would then be
    // written as null instead of []. The object for the days below needs the same care.
    json a = json::array();
    for (const ScoreEntry& e : entries)
      a.push_back({{"score", e.score},
                   {"date", e.date},
                   {"seed", e.seed},
                   {"seconds", e.seconds},
                   {"layers", e.layers},
                   {"kills", e.kills},
                   {"weapon", e.weapon},
                   {"cause", e.cause},
                   {"replay", e.replay}});
    // The "daily" key is written only for entries that carry a day, so unmarked entries keep to
    // nine fields.
    for (size_t i = 0; i < entries.size(); i++)
      if (!entries[i].daily.empty()) a[i]["daily"] = entries[i].daily;
    return json{{"entries", a}};
  };
  json daily = json::object();
  for (const auto& [day, entries] : t.daily) daily[day] = list(entries);
  return json{{"best", list(t.best)}, {"daily", daily}}.dump(2) + "\n";
}

// Builds values that strain number writing: the seed is the largest 64-bit unsigned value, and the
// kills come out negative for positive scores. A score of 10 gives 10 layers and -3 kills.
ScoreEntry Full(int score, float seconds, const char* weapon, const char* cause, const char* replay) {
  ScoreEntry e = Game(score, replay);
  e.seconds = seconds;
  e.seed = 18446744073709551615ull;
  e.layers = score % 13;
  e.kills = -score % 7;
  e.weapon = weapon;
  e.cause = cause;
  return e;
}

ScoreEntry Daily(ScoreEntry e) {
  e.daily = "2026-01-05";
  return e;
}

struct TextCase {
  const char* name;
  std::vector<ScoreEntry> best;
  std::vector<std::pair<std::string, std::vector<ScoreEntry>>> daily;
};

class ScoreTableText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScoreTableText, IsByteForByteTheLibrarysLayoutAndReadsBack) {
  ScoreTable t;
  // Set directly rather than through Insert, so the lists hold exactly what the case names,
  // including an empty day and scores of zero or less.
  t.best = GetParam().best;
  for (const auto& [day, list] : GetParam().daily) t.daily[day] = list;
  std::string text;
  t.Serialise(text);
  // The library stores seconds as a double, so 0.1f must be written as 0.10000000149011612, not as
  // 0.1.
  EXPECT_EQ(text, LibraryText(t));
  // A folder per case: the cases run side by side.
  auto dir = Dir((std::string("layerfall-score-text-") + GetParam().name).c_str());
  const std::string path = ScoreTable::PathIn(dir.string());
  ASSERT_TRUE(t.Save(path));
  ScoreTable back = ScoreTable::Load(path);
  ASSERT_EQ(back.best.size(), t.best.size());
  for (size_t i = 0; i < t.best.size(); i++) {
    EXPECT_EQ(back.best[i].seconds, t.best[i].seconds) << i;
    EXPECT_EQ(back.best[i].replay, t.best[i].replay) << i;
    EXPECT_EQ(back.best[i].weapon, t.best[i].weapon) << i;
    EXPECT_EQ(back.best[i].daily, t.best[i].daily) << i;
  }
  // A day with no entries counts too: 2026-01-04 in DailyDays has to survive the round trip.
  EXPECT_EQ(back.daily.size(), t.daily.size());
  std::filesystem::remove_all(dir);
}

// The last argument names each test after its case, so a case name must be unique and made of
// characters a test name allows.
INSTANTIATE_TEST_SUITE_P(
    Tables, ScoreTableText,
    ::testing::Values(
        TextCase{"Empty", {}, {}},
        TextCase{"BestOnly",
                 {Full(90210, 612.25f, "BasicGun", "DoomGuyController", "run-0000000001-0123456789ab.lfr"),
                  Full(9, 16.0f, "BasicGun", "Pit", ""), Full(8, 3e9f, "BasicGun", "Pit", ""),
                  Full(7, 123456.79f, "BasicGun", "Pit", ""), Full(5, 0.1f, "Shotgun", "", ""),
                  Full(0, 0, "BasicGun", "Pit", ""), Full(-3, 1e-7f, "BasicGun", "Pit", "")},
                 {}},
        TextCase{"QuotesAndBackslashes", {Full(10, 2.5f, "a \"quoted\" gun", "back\\slash", "x")}, {}},
        TextCase{"DailyDays",
                 {Full(10, 2.5f, "BasicGun", "Pit", "a.lfr")},
                 {{"2026-01-04", {}},
                  {"2026-01-05", {Full(30, 33.3f, "BasicGun", "Pit", "b.lfr"), Full(20, 1.0f, "X", "", "")}}}},
        TextCase{"DailyMarks",
                 {Daily(Full(40, 2.5f, "BasicGun", "Pit", "c.lfr")), Full(10, 2.5f, "BasicGun", "Pit", "")},
                 {{"2026-01-05", {Daily(Full(40, 2.5f, "BasicGun", "Pit", "c.lfr"))}}}},
        TextCase{"NotPlainAscii",
                 {Full(10, 2.5f, "Kanone \xc3\xbc", "tab\there", "x")},
                 {{"2026-01-05", {Full(1, 1.5f, "BasicGun", "new\nline", "")}}}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ScoreTable, SerialisingAgainIntoTheSameTextAllocatesNothing) {
  ScoreTable t;
  for (int s = 1000; s >= 100; s -= 100) t.Insert(Full(s, float(s) / 7, "BasicGun", "Pit", "run-1.lfr"));
  t.daily["2026-01-05"] = t.best;
  std::string text;
  // The first call may grow the text; the second should fit in the room it already has. The copy
  // is taken before the counter is read, so its own allocation is not counted.
  t.Serialise(text);
  const std::string first = text;
  const uint64_t before = AllocationCount();
  t.Serialise(text);
  if (AllocationCountingEnabled()) {
    EXPECT_EQ(AllocationCount() - before, 0u);
  }
  // Also shows that Serialise replaces what the text held, as appending would have doubled it.
  // This holds whether or not allocations are being counted.
  EXPECT_EQ(text, first);
}

}  // namespace
}  // namespace lf
