#include "runs/score_table.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/files.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace lf {

namespace {

using nlohmann::json;

json ToJson(const ScoreEntry& e) {
  json j = {{"score", e.score}, {"date", e.date},     {"seed", e.seed},   {"seconds", e.seconds}, {"layers", e.layers},
            {"kills", e.kills}, {"weapon", e.weapon}, {"cause", e.cause}, {"replay", e.replay}};
  if (!e.daily.empty()) j["daily"] = e.daily;  // only the daily challenge's runs are marked
  return j;
}

// Throws (nlohmann's type errors) on a malformed entry: the whole file is then corrupt.
ScoreEntry FromJson(const json& j) {
  ScoreEntry e;
  e.score = j.at("score").get<int>();
  e.date = j.at("date").get<std::string>();
  e.seed = j.at("seed").get<uint64_t>();
  e.seconds = j.at("seconds").get<float>();
  e.layers = j.at("layers").get<int>();
  e.kills = j.at("kills").get<int>();
  e.weapon = j.at("weapon").get<std::string>();
  e.cause = j.at("cause").get<std::string>();
  e.replay = j.at("replay").get<std::string>();
  e.daily = j.value("daily", std::string());  // tables written before the mark have none
  return e;
}

std::vector<ScoreEntry> ListFromJson(const json& j) {
  std::vector<ScoreEntry> list;
  for (const json& e : j.at("entries")) list.push_back(FromJson(e));
  std::stable_sort(list.begin(), list.end(), Outranks);
  if (list.size() > ScoreTable::kKept) list.resize(ScoreTable::kKept);
  return list;
}

json ListToJson(const std::vector<ScoreEntry>& list) {
  json entries = json::array();
  for (const ScoreEntry& e : list) entries.push_back(ToJson(e));
  return {{"entries", entries}};
}

// Entries made with room for their texts, for tables that are still filling up: taken by
// the games that make a table longer, so that after the first game over none allocates.
// Enough for the best table and two days' challenge tables to fill up (a session that
// plays the daily challenge across midnight) before more are made.
constexpr size_t kSpares = 3 * ScoreTable::kKept;

std::vector<ScoreEntry>& Spares() {
  static thread_local std::vector<ScoreEntry> spares;
  return spares;
}

ScoreEntry TakeSpare() {
  std::vector<ScoreEntry>& spares = Spares();
  if (spares.empty()) ScoreTable::MakeRoomForNewEntries();
  ScoreEntry e = std::move(spares.back());
  spares.pop_back();
  return e;
}

int Place(std::vector<ScoreEntry>& list, const ScoreEntry& entry) {
  auto at = std::upper_bound(list.begin(), list.end(), entry, Outranks);
  size_t index = size_t(at - list.begin());
  if (index >= ScoreTable::kKept) return 0;
  if (list.size() >= ScoreTable::kKept) {
    // A full table: the last game leaves, and its strings' room takes the new one.
    list.resize(ScoreTable::kKept);
  } else {
    if (list.capacity() < ScoreTable::kKept) list.reserve(ScoreTable::kKept);
    list.push_back(TakeSpare());
  }
  list.back() = entry;
  std::rotate(list.begin() + std::ptrdiff_t(index), list.end() - 1, list.end());
  return int(index) + 1;
}

}  // namespace

void ScoreTable::MakeRoomForNewEntries() {
  constexpr size_t kRoom = 64;
  std::vector<ScoreEntry>& spares = Spares();
  const size_t had = spares.size();
  if (had >= kSpares) return;
  spares.resize(kSpares);
  for (size_t i = had; i < kSpares; i++)
    for (std::string* text :
         {&spares[i].date, &spares[i].weapon, &spares[i].cause, &spares[i].replay, &spares[i].daily})
      text->reserve(kRoom);
}

std::string ScoreTable::PathIn(const std::string& folder) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "scores.json";
}

ScoreTable ScoreTable::Load(const std::string& path) {
  ScoreTable t;
  bool missing = false;
  std::string why;
  std::optional<std::string> text = Files::Read(path, FileKind::Table, &why, &missing);
  if (missing) return t;  // no games yet
  if (!text) {
    LF_WARN("scores: %s; playing with an empty table", why.c_str());
    return t;
  }
  try {
    json j = json::parse(*text);
    t.best = ListFromJson(j.at("best"));
    for (const auto& [day, list] : j.at("daily").items()) t.daily[day] = ListFromJson(list);
    return t;
  } catch (const std::exception& e) {
    why = e.what();
  }
  std::string aside = path + ".corrupt";
  std::rename(path.c_str(), aside.c_str());
  LF_WARN("scores: %s is corrupt (%s); set aside as %s, starting an empty table", path.c_str(), why.c_str(),
          aside.c_str());
  return ScoreTable{};
}

namespace {

// The table's text written straight into a kept string, in the layout the JSON library
// gives (two spaces of indent, keys in order), so that saving at a game over makes no
// document and allocates nothing once the string has room. Text with anything but plain
// printable ASCII goes through the library instead (its escapes and UTF-8 checks).
using json_text::Indent;
using json_text::Integer;
using json_text::Key;
using json_text::Plain;
using json_text::Quoted;
using json_text::Real;

bool AllPlain(const std::vector<ScoreEntry>& list) {
  for (const ScoreEntry& e : list)
    if (!Plain(e.date) || !Plain(e.weapon) || !Plain(e.cause) || !Plain(e.replay) || !Plain(e.daily)) return false;
  return true;
}

void WriteList(std::string& out, int depth, const std::vector<ScoreEntry>& list) {
  out += "{\n";
  Key(out, depth + 1, "entries");
  if (list.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (size_t i = 0; i < list.size(); i++) {
      const ScoreEntry& e = list[i];
      const int d = depth + 3;
      Indent(out, depth + 2);
      out += "{\n";
      Key(out, d, "cause"), Quoted(out, e.cause), out += ",\n";
      if (!e.daily.empty()) Key(out, d, "daily"), Quoted(out, e.daily), out += ",\n";
      Key(out, d, "date"), Quoted(out, e.date), out += ",\n";
      Key(out, d, "kills"), Integer(out, e.kills), out += ",\n";
      Key(out, d, "layers"), Integer(out, e.layers), out += ",\n";
      Key(out, d, "replay"), Quoted(out, e.replay), out += ",\n";
      Key(out, d, "score"), Integer(out, e.score), out += ",\n";
      Key(out, d, "seconds"), Real(out, e.seconds), out += ",\n";
      Key(out, d, "seed"), Integer(out, e.seed), out += ",\n";
      Key(out, d, "weapon"), Quoted(out, e.weapon), out += '\n';
      Indent(out, depth + 2);
      out += '}';
      out += i + 1 < list.size() ? ",\n" : "\n";
    }
    Indent(out, depth + 1);
    out += ']';
  }
  out += '\n';
  Indent(out, depth);
  out += '}';
}

}  // namespace

void ScoreTable::Serialise(std::string& out) const {
  out.clear();
  bool plain = AllPlain(best);
  for (const auto& [day, list] : this->daily) plain = plain && Plain(day) && AllPlain(list);
  if (!plain) {
    json daily = json::object();
    for (const auto& [day, list] : this->daily) daily[day] = ListToJson(list);
    json j = {{"best", ListToJson(best)}, {"daily", daily}};
    out = j.dump(2);
    out += '\n';
    return;
  }
  out += "{\n";
  Key(out, 1, "best");
  WriteList(out, 1, best);
  out += ",\n";
  Key(out, 1, "daily");
  if (this->daily.empty()) {
    out += "{}";
  } else {
    out += "{\n";
    size_t i = 0;
    for (const auto& [day, list] : this->daily) {
      Key(out, 2, day);
      WriteList(out, 2, list);
      out += ++i < this->daily.size() ? ",\n" : "\n";
    }
    Indent(out, 1);
    out += '}';
  }
  out += "\n}\n";
}

bool ScoreTable::Save(const std::string& path) const {
  // One text kept for every save: a table is a few kilobytes, the string keeps its room.
  static thread_local std::string text;
  if (text.capacity() < 16 * 1024) text.reserve(16 * 1024);
  return Save(path, text);
}

int ScoreTable::Insert(const ScoreEntry& entry, std::string_view dailyDate, int* dailyRank) {
  int rank = Place(best, entry);
  if (!dailyDate.empty()) {
    int r = Place(daily[std::string(dailyDate)], entry);
    if (dailyRank) *dailyRank = r;
    // Dates in ISO form sort by age: keep the newest days.
    while (daily.size() > kDailyDays) daily.erase(daily.begin());
  }
  return rank;
}

bool ScoreTable::Refers(std::string_view replay) const {
  auto in = [replay](const std::vector<ScoreEntry>& list) {
    for (const ScoreEntry& e : list)
      if (!e.replay.empty() && e.replay == replay) return true;
    return false;
  };
  if (in(best)) return true;
  for (const auto& [day, list] : daily)
    if (in(list)) return true;
  return false;
}

bool ScoreTable::Save(const std::string& path, std::string& text) const {
  Serialise(text);
  std::string error;
  if (Files::WriteAtomic(path, text, &error)) return true;
  LF_ERROR("scores: %s", error.c_str());
  return false;
}

std::vector<std::string> ScoreTable::Replays() const {
  std::vector<std::string> names;
  auto add = [&names](const std::vector<ScoreEntry>& list) {
    for (const ScoreEntry& e : list)
      if (!e.replay.empty()) names.push_back(e.replay);
  };
  add(best);
  for (const auto& [day, list] : daily) add(list);
  return names;
}

std::string CauseText(std::string_view kind) {
  static const std::pair<std::string_view, std::string_view> kWords[] = {
      {"DoomGuyController", "a shotgunner's blast"},
      {"Shotgunner", "a shotgunner's blast"},
      {"Pit", "a pit"},
      {"HotPlate", "a hot plate"},
      {"LayerActivation", "a layer coming down"},
      {"TankBossController", "the tank"},
      {"TankBoss", "the tank"},
      {"SnakeBossController", "the snake"},
      {"SnakeBossPiece", "the snake"},
      {"GnastyController", "Gnasty"},
      {"EnemyFodderController", "a crawler"},
      {"Mouther", "a mouther"},
      {"Swarm", "a swarm"},
      {"BoidFlock", "a flock"},
      {"EnemyBullet", "an enemy bullet"},
      {"Fireball", "a fireball"},
      {"Turret", "a turret"},
      {"TurretController", "a turret"},
  };
  if (kind.empty()) return "";
  for (const auto& [k, words] : kWords)
    if (k == kind) return std::string(words);
  return std::string(kind);
}

}  // namespace lf
