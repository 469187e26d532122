// The preferences file as a crash, another program or a hand edit might leave it: loading
// never crashes, and whatever is loaded saves back as a file that loads again.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/prefs.h"

namespace {
std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/lf-fuzz-prefs-" + std::to_string(::getpid()) + "/";
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = Folder();
  lf::Prefs::Reset();
  lf::Prefs::Open(dir);  // makes the folder
  std::string path = dir + "prefs.json";
  for (const char* extra : {".bak", ".corrupt", ".tmp"}) std::remove((path + extra).c_str());
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  lf::Prefs::Reset();
  lf::Prefs::Limit("SFXVol", 0, 1);
  lf::Prefs::Open(dir);
  float v = lf::Prefs::GetFloat("SFXVol", 1);
  if (!std::isfinite(v) || v < 0 || v > 1) std::abort();
  int best = lf::Prefs::GetInt("HighScore", 0);
  std::string binding = lf::Prefs::GetString("bind.Fire.Keyboard");
  lf::Prefs::SetInt("Fuzzed", 1);
  if (!lf::Prefs::Save()) return 0;
  // What was written must read back with the same values.
  lf::Prefs::Reset();
  lf::Prefs::Open(dir);
  if (lf::Prefs::GetInt("HighScore", 0) != best || lf::Prefs::GetInt("Fuzzed") != 1) std::abort();
  if (lf::Prefs::GetString("bind.Fire.Keyboard") != binding && binding.find_first_of("\x80\xff") == std::string::npos)
    std::abort();
  return 0;
}
