#include "runs/score_table.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/damage_sources.h"
#include "engine/files.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "runs/daily.h"

namespace lf {

namespace {

using nlohmann::json;

std::atomic<int> g_setAsides{0};

json ToJson(const ScoreEntry& e) {
  json j = {{"score", e.score}, {"date", e.date},     {"seed", e.seed},   {"seconds", e.seconds}, {"layers", e.layers},
            {"kills", e.kills}, {"weapon", e.weapon}, {"cause", e.cause}, {"replay", e.replay}};
  if (!e.daily.empty()) j["daily"] = e.daily;  // only the daily challenge's runs are marked
  return j;
}

// One entry of the file, or nothing when any field is missing, of the wrong type or out
// of the range a game writes (`why` says which): the entry is then left out, and costs
// nothing else. Whatever is accepted is written back as it was read.
std::optional<ScoreEntry> FromJson(const json& j, std::string& why) {
  if (!j.is_object()) {
    why = "not an entry";
    return std::nullopt;
  }
  auto integer = [&j, &why](const char* key, int& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number_integer()) {
      bool fits = it->is_number_unsigned() ? it->get<uint64_t>() <= uint64_t(INT_MAX)
                                           : it->get<int64_t>() >= INT_MIN && it->get<int64_t>() <= INT_MAX;
      if (fits) {
        out = int(it->get<int64_t>());
        return true;
      }
    }
    if (why.empty()) why = std::string("\"") + key + "\" is not a 32-bit whole number";
    return false;
  };
  auto text = [&j, &why](const char* key, std::string& out, bool optional = false) {
    auto it = j.find(key);
    if (it == j.end() && optional) return true;
    if (it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= 64) {
      out = it->get<std::string>();
      return true;
    }
    if (why.empty()) why = std::string("\"") + key + "\" is not a short text";
    return false;
  };
  ScoreEntry e;
  // Every field is read (in this order, so the first fault is the one named), whichever fail.
  const bool read[] = {integer("score", e.score), text("date", e.date),        integer("layers", e.layers),
                       integer("kills", e.kills), text("weapon", e.weapon),    text("cause", e.cause),
                       text("replay", e.replay),  text("daily", e.daily, true)};
  bool ok = std::all_of(std::begin(read), std::end(read), [](bool field) { return field; });
  auto seed = j.find("seed");
  if (seed == j.end() || !seed->is_number_unsigned()) {
    if (why.empty()) why = "\"seed\" is not a whole number from 0";
    ok = false;
  } else {
    e.seed = seed->get<uint64_t>();
  }
  auto seconds = j.find("seconds");
  double d = seconds != j.end() && seconds->is_number() ? seconds->get<double>() : -1;
  if (!(d >= 0 && d <= double(FLT_MAX))) {
    if (why.empty()) why = "\"seconds\" is not a time a game can last";
    ok = false;
  }
  e.seconds = float(d);
  // A run's name is a file in runs/, never a way out of it.
  if (ok && !e.replay.empty() && !ScoreTable::IsRunName(e.replay)) {
    why = "\"replay\" is no run file's name";
    ok = false;
  }
  if (ok && !e.daily.empty() && !IsDate(e.daily)) {
    why = "\"daily\" is no date";
    ok = false;
  }
  if (!ok) return std::nullopt;
  return e;
}

// The entries of one list; those that cannot be read are counted in `dropped`, their
// reason in `why`. A list that is not one at all is empty.
std::vector<ScoreEntry> ListFromJson(const json& j, int& dropped, std::string& why) {
  std::vector<ScoreEntry> list;
  auto entries = j.is_object() ? j.find("entries") : j.end();
  if (!j.is_object() || entries == j.end() || !entries->is_array()) {
    dropped++;
    if (why.empty()) why = "a list without \"entries\"";
    return list;
  }
  for (const json& item : *entries) {
    std::string problem;
    if (auto e = FromJson(item, problem)) {
      list.push_back(std::move(*e));
    } else {
      dropped++;
      if (why.empty()) why = problem;
    }
  }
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
  json j = json::parse(*text, nullptr, false);
  if (!j.is_discarded() && j.is_object()) {
    // A bad entry, or a bad day, costs only itself: the rest of the table is kept.
    int dropped = 0;
    std::string problem;
    if (auto best = j.find("best"); best != j.end()) t.best = ListFromJson(*best, dropped, problem);
    if (auto days = j.find("daily"); days != j.end() && days->is_object()) {
      for (const auto& [day, list] : days->items()) {
        if (!IsDate(day)) {
          dropped++;
          if (problem.empty()) problem = "a day that is no date";
          continue;
        }
        t.daily[day] = ListFromJson(list, dropped, problem);
      }
    } else if (days != j.end()) {
      dropped++;
      if (problem.empty()) problem = "\"daily\" is not a list of days";
    }
    while (t.daily.size() > kDailyDays) t.daily.erase(t.daily.begin());
    if (dropped > 0)
      LF_WARN("scores: %s: left out %d entr%s that could not be read (%s); the rest is kept", path.c_str(), dropped,
              dropped == 1 ? "y" : "ies", problem.c_str());
    return t;
  }
  why = j.is_discarded() ? "not JSON" : "not a table";
  std::string aside = Files::SetAside(path);
  g_setAsides++;
  if (aside.empty())
    LF_WARN("scores: %s is corrupt (%s) and cannot be set aside (%s); starting an empty table", path.c_str(),
            why.c_str(), std::strerror(errno));
  else
    LF_WARN("scores: %s is corrupt (%s); set aside as %s, starting an empty table", path.c_str(), why.c_str(),
            aside.c_str());
  return ScoreTable{};
}

bool ScoreTable::IsRunName(std::string_view name) {
  if (name.empty() || name.size() > 63 || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || uint8_t(c) < 0x20) return false;
  return true;
}

int ScoreTable::SetAsides() { return g_setAsides; }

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
    // Dates in ISO form sort by age: keep the newest days, and always the one just played
    // (a table may hold days to come: any date can be played).
    while (daily.size() > kDailyDays) {
      auto oldest = daily.begin();
      if (oldest->first == dailyDate) ++oldest;
      daily.erase(oldest);
    }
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

std::string CauseText(std::string_view kind) { return std::string(DamageSourceWords(kind)); }

}  // namespace lf
