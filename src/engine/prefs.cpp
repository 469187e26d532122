#include "engine/prefs.h"

#include <SDL.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <atomic>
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

// The writing of a save, handed over whole: what to store and what the file was, so that
// the slow part (the folder's lock, reading the file again and merging what another game
// stored, writing the backup and the file, syncing them) can be done by the background
// thread while the game goes on with its values. Only the save under way touches it.
struct Writer {
  std::string path, folder, backupPath;
  Values values;  // what to store, merged with the file under the lock
  std::set<std::string, std::less<>> neverLower;
  std::string text;      // the file's text made from `values`
  std::string base;      // the file as the game last knew it, kept as the backup ("": none)
  std::string diskText;  // the file as another game may have left it
  // The last failure said of each write (the backup's, the file's): a failure is said once
  // for each cause, and one write's never hides the other's.
  std::string backupFailureSaid, saveFailureSaid;
  bool ok = true;       // how the last write went
  bool merged = false;  // it took a higher value from the file
  bool done = false;    // ended, and not yet looked at by the game
  std::atomic<bool> pending{false};
};

struct Store {
  std::string path;  // "" when there is no usable folder
  Values values;
  bool canSave = false;
  std::string diskText;      // the file as another game may have left it, read at each save
  std::string folder;        // the file's folder, whose lock a save takes
  std::string lastGoodText;  // the file on disk as last read or written (or being written), for the .bak
  std::string text;          // made at each save, kept for its room
  Writer writer;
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

// A save under way ends before the store is opened again or forgotten, and what it said
// is news again.
void EndWriting(Store& s) {
  if (s.writer.pending.load(std::memory_order_acquire)) Files::FinishWrites();
  s.writer.done = false;
  s.writer.backupFailureSaid.clear();
  s.writer.saveFailureSaid.clear();
}

}  // namespace

void Prefs::Open(const std::string& dir) {
  Store& s = S();
  EndWriting(s);
  s.path.clear();
  s.values.clear();
  s.lastGoodText.clear();
  s.savedValid = false;
  s.canSave = false;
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
  EndWriting(s);
  s.held = false;
  s.values.clear();
  s.path.clear();
  s.lastGoodText.clear();
  s.savedValid = false;
  s.canSave = false;
  s.scratch = false;
  s.beforeScratch.clear();
  s.ranges.clear();
  s.neverLower.clear();
}

namespace {

using Keys = std::set<std::string, std::less<>>;

// Each value of `keys` (those that only go up: the best score) in `values` raised to what
// `other` holds, where that is higher. True when one was raised.
bool RaiseFrom(const Values& other, const Keys& keys, Values& values) {
  bool raised = false;
  for (const std::string& key : keys) {
    auto theirs = other.find(key);
    if (theirs == other.end()) continue;
    const int* high = std::get_if<int>(&theirs->second);
    if (!high) continue;
    auto ours = values.find(key);
    if (ours == values.end()) {
      values.emplace(key, *high);
      raised = true;
    } else if (const int* mine = std::get_if<int>(&ours->second); !mine || *mine < *high) {
      ours->second = *high;
      raised = true;
    }
  }
  return raised;
}

// Another game on the same folder may have stored since this one last read or wrote the
// file (`known`): a value that only goes up (the best score) takes the higher of the two,
// so that the save never lowers what the other stored. Read into kept room (`diskText`),
// and parsed only when the file is not `known`. True when a value was raised.
bool TakeHigherFromDisk(const std::string& path, const Keys& keys, const std::string& known, std::string& diskText,
                        Values& values) {
  if (keys.empty()) return false;
  if (diskText.capacity() < kTextRoom) diskText.reserve(kTextRoom);
  if (!Files::ReadInto(path, FileKind::Prefs, diskText) || diskText == known) return false;
  Values disk;
  std::vector<std::string> dropped;
  std::string why;
  if (!Parse(diskText, disk, dropped, why)) return false;
  return RaiseFrom(disk, keys, values);
}

// Says `why` unless it is what was last said for this write.
void SayOnce(std::string& said, const char* what, const std::string& why, bool error) {
  if (said == why) return;
  said = why;
  if (error) LF_ERROR("preferences: %s%s", what, why.c_str());
  else LF_WARN("preferences: %s%s", what, why.c_str());
}

// The writing of a save, on the background thread or here: in the folder's lock (another
// game may share the folder) the file is read again and what the other stored merged in,
// the file this game last knew becomes the backup (so that at every moment one good copy
// is on disk under one of the two names), and the new text replaces the file.
void Write(void* arg) {
  Writer& w = *static_cast<Writer*>(arg);
  {
    Files::FolderLock lock(w.folder);
    w.merged = TakeHigherFromDisk(w.path, w.neverLower, w.base, w.diskText, w.values);
    if (w.merged) Serialise(w.values, w.text);
    std::string why;
    if (!w.base.empty() && !WriteAtomically(w.backupPath, w.base, why))
      SayOnce(w.backupFailureSaid, "no backup kept: ", why, false);
    w.ok = WriteAtomically(w.path, w.text, why);
    if (w.ok) w.saveFailureSaid.clear();  // a later failure is news again
    else SayOnce(w.saveFailureSaid, "", why, true);
  }
  w.done = true;
  w.pending.store(false, std::memory_order_release);
}

// What the last save came to, once it has ended (waited for if it is still under way): a
// higher value it found in the file is taken into the game's values, and after a failed
// write the file is known to be the one before, so the next save writes again.
void Settle(Store& s) {
  Writer& w = s.writer;
  if (w.pending.load(std::memory_order_acquire)) Files::FinishWrites();
  if (!w.done) return;
  w.done = false;
  if (!w.ok) {
    s.lastGoodText.assign(w.base);
    s.savedValid = false;
  } else if (w.merged) {
    RaiseFrom(w.values, s.neverLower, s.values);
    s.lastGoodText.assign(w.text);
  }
}

enum class Ready { Written, Write, Refused };

// A save made ready on the game's thread. The file is read again (without the lock: the
// values in memory are right at once, a higher best another game stored taken now) and
// the text made; when it is not what the file holds, everything the writing needs is
// handed to the writer, and the file is taken to hold the new text from now on (a failed
// write says otherwise at the next save). Nothing is allocated once the texts have room.
Ready Prepare(Store& s) {
  if (s.held) return Ready::Written;
  if (s.path.empty() || !s.canSave || s.scratch) return Ready::Refused;
  Settle(s);
  if (s.savedValid && s.values == s.savedValues) return Ready::Written;
  TakeHigherFromDisk(s.path, s.neverLower, s.lastGoodText, s.diskText, s.values);
  // The texts trade their storage at every write: all get room for a file of some size,
  // so that a later save (a longer file) grows none.
  Writer& w = s.writer;
  for (std::string* t : {&s.text, &s.lastGoodText, &w.text, &w.base})
    if (t->capacity() < kTextRoom) t->reserve(kTextRoom);
  Serialise(s.values, s.text);
  if (s.text == s.lastGoodText) {
    CopyValues(s.savedValues, s.values);
    s.savedValid = true;
    return Ready::Written;
  }
  w.path.assign(s.path);
  w.folder.assign(s.folder);
  w.backupPath.assign(s.path).append(".bak");
  CopyValues(w.values, s.values);
  if (w.neverLower != s.neverLower) w.neverLower = s.neverLower;
  w.text.assign(s.text);
  w.base.assign(s.lastGoodText);
  std::swap(s.lastGoodText, s.text);
  CopyValues(s.savedValues, s.values);
  s.savedValid = true;
  return Ready::Write;
}

// A save, written here or (`background`) by the background thread. True when it was
// written, or handed over to be.
bool SaveNow(bool background) {
  Store& s = S();
  switch (Prepare(s)) {
    case Ready::Written: return true;
    case Ready::Refused: return false;
    case Ready::Write: break;
  }
  if (!background) {
    Write(&s.writer);
    Settle(s);
    return s.writer.ok;
  }
  s.writer.pending.store(true, std::memory_order_relaxed);
  Files::InBackground(&Write, &s.writer);
  // Written here after all (no background thread): what it found is the game's at once.
  if (!s.writer.pending.load(std::memory_order_acquire)) Settle(s);
  return true;
}

}  // namespace

bool Prefs::Save() { return SaveNow(false); }

bool Prefs::SaveInBackground() { return SaveNow(true); }

bool Prefs::FinishSave() {
  Store& s = S();
  Settle(s);
  return s.writer.ok;
}

}  // namespace lf
