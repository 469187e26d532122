#include "app/options.h"
#include "engine/chars.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.h"
#include "runs/daily.h"

#include "core/types.h"

namespace lf {

namespace {
// WEAPONS stands for the game's weapon kinds.
const char* UsageLines() {
  return "usage: layerfall [options]\n"
         "  --headless            no window, no audio device; runs as fast as it can\n"
         "  --scene NAME          start in this scene (\"Main\" skips the menu)\n"
         "  --seconds S           stop after S seconds (0 to a year)\n"
         "  --dt D                fixed frame time (default 1/60)\n"
         "  --seed N              seed of every random draw\n"
         "  --input FILE          scripted input (see the README)\n"
         "  --bot                 the autopilot drives the vehicle\n"
         "  --screenshot FILE     save the last frame as PNG\n"
         "  --report FILE|-       JSON summary at exit\n"
         "  --trace FILE|-        JSON lines of game events\n"
         "  --prefs DIR           where preferences are stored\n"
         "  --data DIR            read game data from DIR\n"
         "  --levels-between-bosses N\n"
         "  --layer NAME          headless: every layer is the layer file layers/NAME.txt\n"
         "  --bot-skill K         the autopilot's skill, 0 (a beginner) to 1 (the best; default)\n"
         "  --give WEAPON         start with a weapon: WEAPONS\n"
         "  --window WxH          window size (160x120 to 16384x16384)\n"
         "  --fullscreen          start in fullscreen\n"
         "  --write-icons DIR     write the game's icons (icon-SIZE.png, icon-maskable-512.png) into DIR and stop\n"
         "  --replay FILE         play a recorded run back (runs/ in the data folder)\n"
         "                        (exit status 4: it did not come out as recorded)\n"
         "  --daily [YYYY-MM-DD]  the daily challenge of that UTC day (today by default)\n"
         "  --server URL          the world boards' service (http://host:port); turns the boards on\n"
         "                        for this run, and runs waiting to be sent are sent too\n"
         "  --player-name NAME    the name to make a world-boards player with, where none is stored\n";
}
}  // namespace

const char* UsageText() {
  static const std::string text = [] {
    std::string t = UsageLines(), weapons;
    for (int g = 0; g < kGunsCount; g++) weapons += (g ? ", " : "") + std::string(GunsName(Guns(g)));
    return t.replace(t.find("WEAPONS"), 7, weapons);
  }();
  return text.c_str();
}

namespace {
// A frame buffer side beyond what renderers can make; larger sizes crash inside SDL.
constexpr int kMaxWindowSide = 16384;
// A run of more than a year is a typo.
constexpr double kMaxSeconds = 366.0 * 24 * 3600;

// The whole text as one number; a floating-point value must be finite ("nan" and "inf"
// are refused like any other bad value).
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  // Both tests are needed: the error code catches text that is no number, the end pointer catches
  // a number with something after it, such as "60s". On false, `out` may already have been
  // changed, which does no harm here because the callers then drop the whole AppOptions.
  auto r = FromChars(s.data(), s.data() + s.size(), out);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  // Compiled for floating-point types alone; an integer that was read to its end needs no further
  // test.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}
}  // namespace

// Over a hundred lines on purpose: one short branch per option, in the order the usage lists them.
std::optional<AppOptions> ParseOptions(int argc, char** argv, std::string& error) {
  AppOptions o;
  for (int i = 1; i < argc; i++) {
    std::string_view a = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs " + what;
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    // A file or folder: an empty one would mean the working folder, or the real
    // preferences instead of the ones asked for.
    auto path = [&](const char* what) -> std::optional<std::string_view> {
      auto v = value(what);
      if (v && v->empty()) {
        error = std::string(a) + " needs " + what + ", not an empty name";
        return std::nullopt;
      }
      return v;
    };
    auto bad = [&](std::string_view v) {
      error = "bad value for " + std::string(a) + ": \"" + Shown(v, 40) + "\"";
      return std::nullopt;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--scene") {
      auto v = value("a scene name");
      if (!v) return std::nullopt;
      o.scene = *v;
    } else if (a == "--seconds") {
      auto v = value("a number of seconds");
      if (!v) return std::nullopt;
      // NaN would never end the run and infinity would run no frame.
      if (!ParseNumber(*v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 || o.seconds > kMaxSeconds)
        return bad(*v);
    } else if (a == "--dt") {
      auto v = value("a frame time");
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, o.dt) || !(o.dt > 0) || o.dt > 0.25f) return bad(*v);
    } else if (a == "--seed") {
      auto v = value("a number");
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, o.seed)) return bad(*v);
      o.seedGiven = true;
    } else if (a == "--input") {
      auto v = path("a file");
      if (!v) return std::nullopt;
      o.inputScript = *v;
    } else if (a == "--screenshot") {
      auto v = path("a file");
      if (!v) return std::nullopt;
      o.screenshot = *v;
    } else if (a == "--report") {
      auto v = path("a file or -");
      if (!v) return std::nullopt;
      o.report = *v;
    } else if (a == "--trace") {
      auto v = path("a file or -");
      if (!v) return std::nullopt;
      o.trace = *v;
    } else if (a == "--prefs") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.prefsDir = *v;
    } else if (a == "--data") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--write-icons") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.iconsDir = *v;
    } else if (a == "--replay") {
      auto v = path("a replay file");
      if (!v) return std::nullopt;
      o.replay = *v;
    } else if (a == "--daily") {
      o.daily = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        std::string_view v = argv[++i];
        if (!IsDate(v)) return bad(v);
        o.dailyDate = v;
      }
    } else if (a == "--give") {
      auto v = value("a weapon name");
      if (!v) return std::nullopt;
      if (!GunsFromName(*v)) return bad(*v);
      o.give = *v;
    } else if (a == "--bot-skill") {
      auto v = value("a skill from 0 to 1");
      if (!v) return std::nullopt;
      // The negated test also refuses NaN.
      if (!ParseNumber(*v, o.botSkill) || !(o.botSkill >= 0 && o.botSkill <= 1)) return bad(*v);
    } else if (a == "--levels-between-bosses") {
      auto v = value("a number");
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, o.levelsBetweenBosses) || o.levelsBetweenBosses < 1) return bad(*v);
    } else if (a == "--layer") {
      auto v = value("a layer file's name");
      if (!v) return std::nullopt;
      if (v->empty()) return bad(*v);
      o.layer = *v;
    } else if (a == "--server") {
      auto v = value("a URL");
      if (!v) return std::nullopt;
      if (!(v->starts_with("http://") || v->starts_with("https://")) || v->size() < 9 || v->size() > 512)
        return bad(*v);
      o.server = *v;
    } else if (a == "--player-name") {
      auto v = value("a name");
      if (!v) return std::nullopt;
      o.playerName = *v;
    } else if (a == "--window") {
      auto v = value("WIDTHxHEIGHT");
      if (!v) return std::nullopt;
      size_t x = v->find('x');
      if (x == std::string_view::npos || !ParseNumber(v->substr(0, x), o.width) ||
          !ParseNumber(v->substr(x + 1), o.height) || o.width < 160 || o.height < 120 || o.width > kMaxWindowSide ||
          o.height > kMaxWindowSide)
        return bad(*v);
    } else {
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
  }
  // One layer alone is a way to try a layer out, not a game: no window, nothing recorded.
  if (!o.layer.empty() && !o.headless) {
    error = "--layer needs --headless";
    return std::nullopt;
  }
  return o;
}

}  // namespace lf
