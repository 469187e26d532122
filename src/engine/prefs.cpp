#include "engine/prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace lf {

namespace {
using Value = std::variant<int, float, std::string>;
struct Store {
  std::string path;
  bool held = false;
  std::map<std::string, Value, std::less<>> values;
};
Store& S() {
  static Store s;
  return s;
}

std::string DefaultDir() {
  // One "Layerfall" folder in the user's data directory (the page's stored folder in a browser).
  char* p = SDL_GetPrefPath("", "Layerfall");
  if (!p) return ".";
  std::string dir = p;
  SDL_free(p);
  // Earlier versions kept the file one folder deeper, in Layerfall/Layerfall/: bring it up.
  std::string older = dir + "Layerfall/prefs.json", current = dir + "prefs.json";
  if (::access(current.c_str(), F_OK) != 0 && ::access(older.c_str(), F_OK) == 0) {
    if (std::rename(older.c_str(), current.c_str()) == 0)
      LF_INFO("preferences: moved %s to %s", older.c_str(), current.c_str());
  }
  return dir;
}

// In a browser the file lives in a folder the page mounts on IndexedDB; a save reaches
// the browser's storage only when the folder is synced.
void SyncToBrowserStorage() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (typeof Module.layerfallSyncPrefs === 'function') Module.layerfallSyncPrefs();
  });
#endif
}

// The file is JSON: {"ints": {...}, "floats": {...}, "strings": {...}}, so a value keeps
// its type across a save and a load.
bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& out, std::string& why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  for (auto& [section, kind] : {std::pair{"ints", 0}, std::pair{"floats", 1}, std::pair{"strings", 2}}) {
    if (!j.contains(section)) continue;
    const auto& sec = j[section];
    if (!sec.is_object()) {
      why = std::string("\"") + section + "\" is not an object";
      return false;
    }
    for (auto it = sec.begin(); it != sec.end(); ++it) {
      const auto& v = it.value();
      if (kind == 0 && v.is_number_integer()) out[it.key()] = int(v.get<int64_t>());
      else if (kind == 1 && v.is_number()) out[it.key()] = v.get<float>();
      else if (kind == 2 && v.is_string()) out[it.key()] = v.get<std::string>();
      else {
        why = "bad value for \"" + it.key() + "\"";
        return false;
      }
    }
  }
  return true;
}
}  // namespace

void Prefs::Open(const std::string& dir) {
  Store& s = S();
  std::string folder = dir.empty() ? DefaultDir() : dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  s.path = folder + "prefs.json";
  s.values.clear();
  std::ifstream in(s.path, std::ios::binary);
  if (!in) return;  // first run: defaults
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string why;
  std::map<std::string, Value, std::less<>> loaded;
  if (Parse(buffer.str(), loaded, why)) {
    s.values = std::move(loaded);
    return;
  }
  std::string aside = s.path + ".corrupt";
  std::rename(s.path.c_str(), aside.c_str());
  LF_WARN("preferences: %s is corrupt (%s); set aside as %s, using defaults", s.path.c_str(), why.c_str(),
          aside.c_str());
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
  if (auto v = std::get_if<float>(&it->second)) return int(*v);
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

void Prefs::SetInt(std::string_view key, int value) { S().values[std::string(key)] = value; }
void Prefs::SetFloat(std::string_view key, float value) { S().values[std::string(key)] = value; }
void Prefs::SetString(std::string_view key, std::string_view value) {
  S().values[std::string(key)] = std::string(value);
}
void Prefs::DeleteKey(std::string_view key) {
  auto it = S().values.find(key);
  if (it != S().values.end()) S().values.erase(it);
}
const std::string& Prefs::path() { return S().path; }
void Prefs::Reset() {
  S().held = false;
  S().values.clear();
  S().path.clear();
}

void Prefs::HoldWrites(bool hold) { S().held = hold; }
bool Prefs::writesHeld() { return S().held; }

bool Prefs::Save() {
  Store& s = S();
  if (s.path.empty()) return false;
  if (s.held) return true;
  nlohmann::json j = {{"ints", nlohmann::json::object()},
                      {"floats", nlohmann::json::object()},
                      {"strings", nlohmann::json::object()}};
  for (const auto& [k, v] : s.values) {
    if (auto i = std::get_if<int>(&v)) j["ints"][k] = *i;
    else if (auto f = std::get_if<float>(&v)) j["floats"][k] = *f;
    else j["strings"][k] = std::get<std::string>(v);
  }
  std::string text = j.dump(2) + "\n";
  // Atomic: a crash or power loss leaves either the old file or the new one, never half.
  std::string tmp = s.path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    LF_ERROR("preferences: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      LF_ERROR("preferences: write to %s failed: %s", tmp.c_str(), std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    LF_ERROR("preferences: could not flush %s: %s", tmp.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), s.path.c_str()) != 0) {
    LF_ERROR("preferences: could not replace %s: %s", s.path.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  SyncToBrowserStorage();
  return true;
}

}  // namespace lf
