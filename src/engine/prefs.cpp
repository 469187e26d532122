#include "engine/prefs.h"

#include <SDL.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "engine/file_io.h"
#include "engine/files.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace lf {

namespace {
using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

struct Range {
  float lo, hi;
};

struct Store {
  std::string path;  // "" when there is no usable folder
  Values values;
  bool canSave = false;
  // The last failure said of each write (the backup's, the file's): a failure is said once
  // for each cause, and one write's never hides the other's.
  std::string backupFailureSaid, saveFailureSaid;
  std::string diskText;          // the file as another game may have left it, read at each save
  std::string folder;            // the file's folder, whose lock a save takes
  std::string lastGoodText;      // the file on disk as last read or written, for the .bak
  std::string text, backupPath;  // made at each save, kept for their room
  // The values lastGoodText was written from (valid after a save): a save with nothing
  // changed since then writes nothing and serialises nothing.
  Values savedValues;
  bool savedValid = false;
  bool scratch = false;
  Values beforeScratch;
  bool held = false;
  std::map<std::string, Range, std::less<>> ranges;
  std::set<std::string, std::less<>> neverLower;
};
Store& S() {
  static Store s;
  return s;
}

enum class ReadResult { Ok, Missing, Unreadable };

ReadResult ReadWhole(const std::string& path, std::string& text, std::string& why) {
  bool missing = false;
  std::string error;
  if (Files::ReadInto(path, FileKind::Prefs, text, &error, &missing)) return ReadResult::Ok;
  if (missing) return ReadResult::Missing;
  why = error;  // a folder, a device or a file far too big by that name
  return ReadResult::Unreadable;
}

// Writes `text` to `path` atomically: a crash or power loss leaves either the old file
// or the new one, never half of one.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& why) {
  return Files::WriteAtomic(path, text, &why);
}

// Makes `folder` and any missing parents. True when it exists as a folder afterwards.
bool MakeFolders(const std::string& folder, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(fileio::Path(folder), ec);
  if (fileio::IsFolder(folder)) return true;
  why = ec ? "cannot make " + folder + ": " + ec.message() : folder + " is not a folder";
  return false;
}

float Clamped(const Store& s, std::string_view key, float v) {
  auto it = s.ranges.find(key);
  if (it == s.ranges.end()) return v;
  return std::fmin(std::fmax(v, it->second.lo), it->second.hi);
}

// The file is JSON: {"ints": {...}, "floats": {...}, "strings": {...}}, so a value keeps
// its type across a save and a load. False when the text is not such a file at all; a
// single bad value is left out (its key named in `dropped`) and costs nothing else.
bool Parse(const std::string& text, Values& out, std::vector<std::string>& dropped, std::string& why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  for (auto& [section, kind] : {std::pair{"ints", 0}, std::pair{"floats", 1}, std::pair{"strings", 2}}) {
    auto found = j.find(section);
    if (found == j.end()) continue;
    if (!found->is_object()) {
      dropped.push_back(std::string("the whole \"") + section + "\" section");
      continue;
    }
    for (auto it = found->begin(); it != found->end(); ++it) {
      const nlohmann::json& v = it.value();
      if (kind == 0) {
        // Whole numbers in the 32-bit range only: a float or a 64-bit value would come
        // back as some other number.
        if (v.is_number_integer()) {
          bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT_MAX)
                                             : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
          if (fits) {
            out[it.key()] = int(v.get<int64_t>());
            continue;
          }
        } else if (v.is_number_float()) {
          double d = v.get<double>();
          if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) {
            out[it.key()] = int(d);
            continue;
          }
        }
      } else if (kind == 1) {
        if (v.is_number()) {
          double d = v.get<double>();
          if (std::isfinite(d) && std::fabs(d) <= double(FLT_MAX)) {
            out[it.key()] = float(d);
            continue;
          }
        }
      } else if (v.is_string()) {
        out[it.key()] = v.get<std::string>();
        continue;
      }
      dropped.push_back("\"" + it.key() + "\"");
    }
  }
  return true;
}

// Room for the file's text, kept by the texts that carry it.
constexpr size_t kTextRoom = 4096;

// The file's text into `out` (which keeps its room). Plain keys and texts are written
// straight in the library's layout; anything else goes through the library, whose
// replacement of bytes that are not UTF-8 (a key name typed in by hand) by U+FFFD keeps
// the whole file writable.
void Serialise(const Values& values, std::string& out) {
  out.clear();
  bool plain = true;
  for (const auto& [k, v] : values) {
    plain = plain && json_text::Plain(k);
    if (auto text = std::get_if<std::string>(&v)) plain = plain && json_text::Plain(*text);
  }
  if (!plain) {
    nlohmann::json j = {{"ints", nlohmann::json::object()},
                        {"floats", nlohmann::json::object()},
                        {"strings", nlohmann::json::object()}};
    for (const auto& [k, v] : values) {
      if (auto i = std::get_if<int>(&v)) j["ints"][k] = *i;
      else if (auto f = std::get_if<float>(&v)) j["floats"][k] = *f;
      else j["strings"][k] = std::get<std::string>(v);
    }
    out = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    out += '\n';
    return;
  }
  // The library orders an object's keys; "floats" < "ints" < "strings", and the map's
  // order is the library's.
  // `kind`: the Value's alternative (0 int, 1 float, 2 text).
  auto section = [&out, &values](const char* name, size_t kind) {
    json_text::Key(out, 1, name);
    bool any = false;
    for (const auto& [k, v] : values) {
      if (v.index() != kind) continue;
      out += any ? ",\n" : "{\n";
      any = true;
      json_text::Key(out, 2, k);
      if (auto i = std::get_if<int>(&v)) json_text::Integer(out, *i);
      else if (auto f = std::get_if<float>(&v)) json_text::Real(out, *f);
      else json_text::Quoted(out, std::get<std::string>(v));
    }
    if (any) {
      out += '\n';
      json_text::Indent(out, 1);
      out += '}';
    } else {
      out += "{}";
    }
  };
  out += "{\n";
  section("floats", 1);
  out += ",\n";
  section("ints", 0);
  out += ",\n";
  section("strings", 2);
  out += "\n}\n";
}

// Makes `to` hold `from`. With the same keys (a save after a value changed) the values are
// assigned in place, so that nothing is allocated.
void CopyValues(Values& to, const Values& from) {
  bool sameKeys = to.size() == from.size();
  auto b = from.begin();
  for (auto a = to.begin(); sameKeys && a != to.end(); ++a, ++b) sameKeys = a->first == b->first;
  if (!sameKeys) {
    to = from;
    return;
  }
  b = from.begin();
  for (auto a = to.begin(); a != to.end(); ++a, ++b) a->second = b->second;
}

// Applies the declared ranges to what was just loaded.
void ApplyRanges(Store& s) {
  for (auto& [key, value] : s.values) {
    if (auto f = std::get_if<float>(&value)) *f = Clamped(s, key, *f);
    else if (auto i = std::get_if<int>(&value); i && s.ranges.contains(key))
      *i = int(std::lround(Clamped(s, key, float(*i))));
  }
}

// The last good file, when the main one is missing or corrupt. True when it was used.
bool LoadBackup(Store& s) {
  std::string bak = s.path + ".bak", text, why;
  if (ReadWhole(bak, text, why) != ReadResult::Ok) return false;
  Values loaded;
  std::vector<std::string> dropped;
  if (!Parse(text, loaded, dropped, why)) {
    LF_WARN("preferences: the backup %s is corrupt too (%s)", bak.c_str(), why.c_str());
    return false;
  }
  s.values = std::move(loaded);
  s.lastGoodText = text;
  s.savedValid = false;
  LF_WARN("preferences: using the last good copy %s", bak.c_str());
  return true;
}

std::string DefaultDir(std::string& why) {
  // One "Layerfall" folder in the user's data directory (the page's stored folder in a browser).
  char* p = SDL_GetPrefPath("", "Layerfall");
  if (!p) {
    why = SDL_GetError();
    return {};
  }
  std::string dir = p;
  SDL_free(p);
  // Earlier versions kept the file one folder deeper, in Layerfall/Layerfall/: bring it up.
  std::string older = dir + "Layerfall/prefs.json", current = dir + "prefs.json";
  if (!fileio::Exists(current) && fileio::Exists(older)) {
    if (fileio::Replace(older, current)) LF_INFO("preferences: moved %s to %s", older.c_str(), current.c_str());
  }
  return dir;
}

}  // namespace

void Prefs::Open(const std::string& dir) {
  Store& s = S();
  s.path.clear();
  s.values.clear();
  s.lastGoodText.clear();
  s.savedValid = false;
  s.canSave = false;
  s.backupFailureSaid.clear();
  s.saveFailureSaid.clear();
  s.scratch = false;
  std::string why;
  std::string folder = dir.empty() ? DefaultDir(why) : dir;
  if (folder.empty()) {
    // Never the working folder: that is somebody else's.
    LF_WARN("preferences: no usable data folder (%s); playing without saving", why.c_str());
    return;
  }
  // The system's own folder may end in its own separator (Windows: "...\\Layerfall\\").
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  s.path = folder + "prefs.json";
  s.folder = folder;
  if (!MakeFolders(folder, why)) {
    LF_WARN("preferences: %s; playing without saving", why.c_str());
    return;
  }
  s.canSave = true;
  Files::RemoveLeftovers(folder);
  std::string text;
  switch (ReadWhole(s.path, text, why)) {
    case ReadResult::Missing:
      LoadBackup(s);  // first run, or a file somebody removed
      break;
    case ReadResult::Unreadable:
      // Somebody else's file, or one we may not read: it may hold a best score, so it is
      // never replaced by the defaults.
      s.canSave = false;
      LF_WARN("preferences: cannot read %s (%s); playing with defaults and leaving the file as it is", s.path.c_str(),
              why.c_str());
      break;
    case ReadResult::Ok: {
      Values loaded;
      std::vector<std::string> dropped;
      if (!Parse(text, loaded, dropped, why)) {
        std::string aside = Files::SetAside(s.path);
        if (aside.empty()) {
          // Kept where it is, and never written over: it may be mended by hand.
          s.canSave = false;
          LF_WARN("preferences: %s is corrupt (%s) and cannot be set aside (%s); playing without saving",
                  s.path.c_str(), why.c_str(), std::strerror(errno));
        } else {
          LF_WARN("preferences: %s is corrupt (%s); set aside as %s", s.path.c_str(), why.c_str(), aside.c_str());
        }
        if (!LoadBackup(s)) LF_WARN("preferences: using defaults");
        break;
      }
      s.values = std::move(loaded);
      // A file that lost values is no backup: the .bak on disk stays the last good one.
      s.lastGoodText = dropped.empty() ? text : std::string();
      s.savedValid = false;
      if (!dropped.empty()) {
        // Whatever the backup has for those keys is better than the defaults.
        Values fromBackup;
        std::string bakText;
        std::vector<std::string> ignored;
        if (ReadWhole(s.path + ".bak", bakText, why) == ReadResult::Ok && Parse(bakText, fromBackup, ignored, why))
          for (auto& [k, v] : fromBackup) s.values.emplace(k, v);
        std::string names;
        for (const std::string& d : dropped) names += (names.empty() ? "" : ", ") + d;
        LF_WARN("preferences: %s: left out %s (wrong type or out of range)", s.path.c_str(), names.c_str());
      }
      break;
    }
  }
  ApplyRanges(s);
}

bool Prefs::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

int Prefs::KindOf(std::string_view key) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return 0;
  return int(it->second.index()) + 1;
}

int Prefs::GetInt(std::string_view key, int fallback) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return fallback;
  if (auto v = std::get_if<int>(&it->second)) return *v;
  if (auto v = std::get_if<float>(&it->second))
    return *v >= float(INT_MIN) && *v < -float(INT_MIN) ? int(*v) : fallback;  // finite by construction
  return fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return fallback;
  if (auto v = std::get_if<float>(&it->second)) return *v;
  if (auto v = std::get_if<int>(&it->second)) return float(*v);
  return fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return std::string(fallback);
  if (auto v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

void Prefs::SetInt(std::string_view key, int value) {
  Store& s = S();
  if (s.ranges.contains(key)) value = int(std::lround(Clamped(s, key, float(value))));
  auto it = s.values.find(key);
  if (it != s.values.end() && s.neverLower.contains(key))
    if (auto old = std::get_if<int>(&it->second); old && *old > value) return;
  // A key already there takes its new value in place: setting one allocates nothing.
  if (it != s.values.end()) it->second = value;
  else s.values.emplace(std::string(key), value);
}

void Prefs::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    LF_WARN("preferences: %.*s = %f refused (not a finite number)", int(key.size()), key.data(), double(value));
    return;
  }
  Store& s = S();
  const float clamped = Clamped(s, key, value);
  if (auto it = s.values.find(key); it != s.values.end()) it->second = clamped;
  else s.values.emplace(std::string(key), clamped);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Store& s = S();
  auto it = s.values.find(key);
  if (it == s.values.end()) s.values.emplace(std::string(key), std::string(value));
  else if (auto* text = std::get_if<std::string>(&it->second)) text->assign(value);
  else it->second = std::string(value);
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it != S().values.end()) S().values.erase(it);
}

void Prefs::Limit(std::string_view key, float lo, float hi) {
  Store& s = S();
  s.ranges[std::string(key)] = Range{lo, hi};
  ApplyRanges(s);
}

void Prefs::NeverLower(std::string_view key) { S().neverLower.emplace(key); }

const std::string& Prefs::path() { return S().path; }

bool Prefs::CanSave() { return S().canSave; }

void Prefs::BeginScratch() {
  Store& s = S();
  if (s.scratch) return;
  s.beforeScratch = s.values;
  s.scratch = true;
}

void Prefs::EndScratch() {
  Store& s = S();
  if (!s.scratch) return;
  s.values = std::move(s.beforeScratch);
  s.beforeScratch.clear();
  s.scratch = false;
}

bool Prefs::scratching() { return S().scratch; }

void Prefs::HoldWrites(bool hold) { S().held = hold; }
bool Prefs::writesHeld() { return S().held; }

void Prefs::Reset() {
  Store& s = S();
  s.held = false;
  s.values.clear();
  s.path.clear();
  s.lastGoodText.clear();
  s.savedValid = false;
  s.canSave = false;
  s.backupFailureSaid.clear();
  s.saveFailureSaid.clear();
  s.scratch = false;
  s.beforeScratch.clear();
  s.ranges.clear();
  s.neverLower.clear();
}

namespace {

// Another game on the same folder may have stored since this one last read or wrote the
// file: a value that only goes up (the best score) takes the higher of the two, so that
// the save never lowers what the other stored. Read into kept room, and parsed only when
// the file is not what this game last wrote.
void TakeHigherFromDisk(Store& s) {
  if (s.neverLower.empty()) return;
  if (s.diskText.capacity() < kTextRoom) s.diskText.reserve(kTextRoom);
  if (!Files::ReadInto(s.path, FileKind::Prefs, s.diskText) || s.diskText == s.lastGoodText) return;
  Values disk;
  std::vector<std::string> dropped;
  std::string why;
  if (!Parse(s.diskText, disk, dropped, why)) return;
  for (const std::string& key : s.neverLower) {
    auto theirs = disk.find(key);
    if (theirs == disk.end()) continue;
    const int* high = std::get_if<int>(&theirs->second);
    if (!high) continue;
    auto ours = s.values.find(key);
    if (ours == s.values.end()) s.values.emplace(key, *high);
    else if (const int* mine = std::get_if<int>(&ours->second); !mine || *mine < *high) ours->second = *high;
  }
}

// Says `why` unless it is what was last said for this write.
void SayOnce(std::string& said, const char* what, const std::string& why, bool error) {
  if (said == why) return;
  said = why;
  if (error) LF_ERROR("preferences: %s%s", what, why.c_str());
  else LF_WARN("preferences: %s%s", what, why.c_str());
}

}  // namespace

bool Prefs::Save() {
  Store& s = S();
  if (s.held) return true;
  if (s.path.empty() || !s.canSave || s.scratch) return false;
  if (s.savedValid && s.values == s.savedValues) return true;
  // Another game may share the folder: the file is read, merged and replaced in its turn.
  Files::FolderLock lock(s.folder);
  TakeHigherFromDisk(s);
  std::string& text = s.text;
  // The two texts trade their storage at every write: both get room for a file of some
  // size, so that a later save (a longer file) grows neither.
  for (std::string* t : {&s.text, &s.lastGoodText})
    if (t->capacity() < kTextRoom) t->reserve(kTextRoom);
  Serialise(s.values, text);
  if (text == s.lastGoodText) {
    CopyValues(s.savedValues, s.values);
    s.savedValid = true;
    return true;
  }
  std::string why;
  // The file about to be replaced becomes the backup first, so that at every moment one
  // good copy is on disk under one of the two names.
  s.backupPath.assign(s.path).append(".bak");
  if (!s.lastGoodText.empty() && !WriteAtomically(s.backupPath, s.lastGoodText, why))
    SayOnce(s.backupFailureSaid, "no backup kept: ", why, false);
  if (!WriteAtomically(s.path, text, why)) {
    SayOnce(s.saveFailureSaid, "", why, true);
    return false;
  }
  s.saveFailureSaid.clear();  // a later failure is news again
  // The two texts trade places, so both keep their room for the next save.
  std::swap(s.lastGoodText, text);
  CopyValues(s.savedValues, s.values);
  s.savedValid = true;
  return true;
}

}  // namespace lf
