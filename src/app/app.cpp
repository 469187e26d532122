#include "app/app.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <cstring>
#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/input_script.h"
#include "app/options.h"
#include "arena/layer_file.h"
#include "boards/boards.h"
#include "content/art/app_icon.h"
#include "content/game_content.h"
#include "content/sound/sounds.h"
#include "core/launch_options.h"
#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/files.h"
#include "engine/image_io.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/log.h"
#include "engine/memory_stats.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "menus/screens.h"
#include "runs/daily.h"
#include "runs/replay_file.h"
#include "runs/runs.h"
#include "runs/score_table.h"

#ifndef LAYERFALL_DATA_DIR
#define LAYERFALL_DATA_DIR "data"
#endif

namespace lf {

namespace {

FILE* OpenOutput(const std::string& path) {
  if (path.empty()) return nullptr;
  if (path == "-") return stdout;
  FILE* f = fileio::OpenStream(path, "wb");
  if (!f) LF_ERROR("cannot write %s: %s", path.c_str(), std::strerror(errno));
  return f;
}

// Flushes and closes (standard output is only flushed). False, with a log line, when
// anything written to it was lost: a full disk shows only here.
bool CloseOutput(FILE* out, const std::string& path) {
  if (!out) return true;
  bool ok = std::fflush(out) == 0 && !std::ferror(out);
  int lost = ok ? 0 : errno;
  if (out != stdout && std::fclose(out) != 0 && ok) {
    ok = false;
    lost = errno;
  }
  if (!ok) LF_ERROR("could not write %s: %s", path == "-" ? "standard output" : path.c_str(), std::strerror(lost));
  return ok;
}

// A window needs a display; where none exists the game plays a headless demo instead.
bool DisplayAvailable() {
#ifdef LAYERFALL_NO_DISPLAY
  // The build for a command-line JavaScript runtime: there is no page to draw on.
  LF_WARN("no display in this build: playing a headless demo instead");
  return false;
#endif
  std::string why;
  if (platform::DisplayAvailable(why)) return true;
  LF_WARN("%s: playing a headless demo instead", why.c_str());
  return false;
}

std::string DefaultDataDir() {
  // Next to the executable, or where a system install puts it (games/ beside
  // share/games/layerfall/); the source tree's data folder in a build.
  if (std::string base = platform::ExecutableDir(); !base.empty()) {
    for (const char* relative : {"data", "../share/games/layerfall/data"}) {
      std::string dir = base + relative;
      if (Files::ReadFile(dir + "/weapons.toml")) return dir;
    }
  }
  return LAYERFALL_DATA_DIR;
}

// The 32-bit value as the shortest decimal that reads back to it.
double Short(float v) {
  char buffer[32];
  char* end = FormatFloat(buffer, buffer + sizeof buffer, v);
  return std::strtod(std::string(buffer, end).c_str(), nullptr);
}

// Errors logged before this run began (an earlier run in the same process, in the tests)
// are not this run's.
int g_errorsBeforeRun = 0;

// The world boards: on or off, the player, what waits to be sent, and the last run's fate.
nlohmann::json WorldReport() {
  nlohmann::json w = {{"on", Boards::on()}, {"player", Boards::hasPlayer()}, {"queued", Boards::queued()}};
  if (!Boards::on()) return w;
  w["name"] = Boards::name();
  const Boards::LastRun& last = Boards::lastRun();
  static constexpr const char* kStates[] = {"none", "queued", "sending", "sent", "ranked", "offline", "rejected"};
  if (!last.run.empty()) {
    w["last"] = {{"run", last.run}, {"status", kStates[int(last.state)]}};
    if (last.state == Boards::Sending::Ranked)
      w["last"].update({{"score", last.score}, {"daily_rank", last.daily}, {"all_time_rank", last.allTime}});
    if (!last.reason.empty()) w["last"]["reason"] = last.reason;
  }
  // The boards read this run, as SCORES shows them: the top, then the player's own row with
  // its neighbours.
  for (auto [which, key] : {std::pair{Boards::Board::Today, "today"}, std::pair{Boards::Board::AllTime, "all_time"}}) {
    const WorldBoard& b = Boards::board(which);
    if (!b.loaded) continue;
    auto rows = [](const std::vector<WorldEntry>& entries) {
      nlohmann::json out = nlohmann::json::array();
      for (const WorldEntry& e : entries)
        out.push_back({{"rank", e.rank}, {"name", e.name}, {"score", e.score}, {"own", e.own}});
      return out;
    };
    w["boards"][key] = {{"top", rows(b.top)}, {"around", rows(b.around)}};
  }
  return w;
}

// The score table and the runs kept beside it, as they are stored now.
nlohmann::json TableFigures() {
  nlohmann::json figures = {{"entries", 0}, {"daily_days", 0}, {"runs", 0}};
  const std::string path = Runs::TablePath();
  if (path.empty()) return figures;
  std::error_code ec;
  if (std::filesystem::exists(fileio::Path(path), ec)) {
    ScoreTable table = ScoreTable::Load(path);
    figures["entries"] = table.best.size();
    figures["daily_days"] = table.daily.size();
  }
  int runs = 0;
  for (auto it = std::filesystem::directory_iterator(fileio::Path(Runs::RunsFolder()), ec);
       !ec && it != std::filesystem::end(it); it.increment(ec))
    if (it->path().extension() == ".lfr") runs++;
  figures["runs"] = runs;
  return figures;
}

nlohmann::json Report(Engine& engine, const FrameStats& stats, double wallSeconds) {
  const MemoryStats memory = ReadMemoryStats();  // before the report's own allocations
  nlohmann::json r;
  r["frames"] = stats.frames;
  r["game_time"] = Short(Time::time());
  r["wall_seconds"] = wallSeconds;
  content::FillReport(r);
  r["objects"] = engine.scene().objectCount();
  r["allocations_last_10s"] = stats.allocationsLast10s;
  r["frame_ms"] = {{"median", stats.medianMs}, {"p99", stats.p99Ms}, {"p999", stats.p999Ms}, {"max", stats.maxMs}};
  r["slow_frames"] = stats.slowFrames;
  r["scene_load_frame_ms"] = stats.loadFrameMaxMs;
  r["scene"] = engine.scene().activeSceneName();
  r["errors"] = LoggedErrorCount() - g_errorsBeforeRun;
  r["memory_kb"] = {{"resident", memory.residentKb},
                    {"peak", memory.peakKb},
                    {"heap_in_use", memory.heapInUseKb},
                    {"heap_free", memory.heapFreeKb}};
  if (const ReplayFile* replay = Runs::replay()) {
    // Whether the played-back game came out as the recorded one did, frame for frame.
    r["replay"] = {{"frames", Runs::playedFrames()},
                   {"recorded_frames", replay->summary.frames},
                   {"recorded_score", replay->summary.score},
                   {"finished", Runs::replayOver()},
                   {"same", Runs::replayOver() && Runs::replaySame()}};
    if (Runs::replayOver()) {
      // What this playing came to, measured here (a server ranks this, not the file's claim).
      const RunSummary& got = Runs::replayPlayed();
      r["replay"]["played"] = {{"score", got.score},   {"frames", got.frames}, {"seconds", Short(got.seconds)},
                               {"layers", got.layers}, {"kills", got.kills},   {"weapon", got.weapon},
                               {"cause", got.cause},   {"died", got.died}};
    }
  }
  r["world"] = WorldReport();
  // The smallest button or slider shown, in CSS pixels on a page (window pixels elsewhere):
  // canvas pixels times the UI scale are output pixels, which a high-density screen packs
  // several to a window (CSS) pixel.
  {
    Vec2 output = engine.renderer().outputSize();
    Vec2 window = Input::current() ? Input::current()->windowSize() : output;
    float perOutput = output.x > 0 && window.x > 0 ? window.x / output.x : 1.0f;
    float side = EventSystem::SmallestTargetSide() * float(engine.renderer().uiScale()) * perOutput;
    r["ui"]["smallest_target_css_px"] = Short(side);
  }
  r["table"] = TableFigures();
  r["seed"] = Runs::gameSeed();
  if (!Runs::gameDaily().empty()) r["daily"] = Runs::gameDaily();
  if (!Runs::lastSaved().empty()) r["run_saved"] = Runs::lastSaved();
  return r;
}

// The world boards' service: data/online.toml's default, --server for this run; the web
// build asks its own origin.
bool ConfigureBoards(const AppOptions& opt, const std::string& folder, std::string& error) {
  Boards::Setup setup;
  setup.folder = folder;
  if (auto text = Files::ReadData("online.toml")) {
    if (!Boards::ReadSettings(*text, setup.settings, error)) return false;
  }
#ifdef __EMSCRIPTEN__
  setup.settings.server.clear();  // the page's own origin
#endif
  setup.server = opt.server;
  setup.playerName = opt.playerName;
  Boards::Configure(setup);
  return true;
}

bool WriteReport(const std::string& path, Engine& engine, const FrameStats& stats, double wallSeconds) {
  if (path.empty()) return true;
  FILE* out = OpenOutput(path);
  if (!out) return false;
  std::string text = Report(engine, stats, wallSeconds).dump(2);
  std::fprintf(out, "%s\n", text.c_str());
  return CloseOutput(out, path);
}

// The sizes a web app manifest and the desktop's icon theme ask for.
int WriteIcons(const std::string& dir) {
  for (int size : {48, 64, 128, 192, 256, 512}) {
    std::string path = dir + "/icon-" + std::to_string(size) + ".png";
    if (!SavePng(art::AppIcon(size), path)) {
      std::fprintf(stderr, "layerfall: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // For launchers that cut icons to their own shape (a circle, a squircle): the whole square
  // in the page's background colour, the icon inside the middle circle four fifths across
  // that every shape keeps.
  constexpr int kSide = 512, kInner = 288;  // the inner square's corners touch that circle
  Image maskable(kSide, kSide, Rgba8{11, 13, 20, 255});
  Image icon = art::AppIcon(kInner);
  const int at = (kSide - kInner) / 2;
  for (int y = 0; y < kInner; y++)
    for (int x = 0; x < kInner; x++) {
      const Rgba8 c = icon.At(x, y);
      Rgba8& d = maskable.At(at + x, at + y);
      auto mix = [&c](uint8_t to, uint8_t from) { return uint8_t((from * c.a + to * (255 - c.a) + 127) / 255); };
      d = {mix(d.r, c.r), mix(d.g, c.g), mix(d.b, c.b), 255};
    }
  std::string path = dir + "/icon-maskable-512.png";
  if (!SavePng(maskable, path)) {
    std::fprintf(stderr, "layerfall: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// The report or trace could not be written (a full disk): the run fails.
bool g_outputsLost = false;

#ifdef __EMSCRIPTEN__
Engine* g_pageEngine = nullptr;  // the running game, for the page's state hook
#endif

}  // namespace

// Over a hundred lines on purpose: the run's start-up in the order it must happen (options, files,
// data, templates, the engine, the run, the report), each step's failure said where it happens.
int RunApp(int argc, char** argv) {
  std::string error;
  g_errorsBeforeRun = LoggedErrorCount();
  Time::Reset();
  Screens::Reset();  // a new run opens on the title
  auto parsed = ParseOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "layerfall: %s\n\n%s", error.c_str(), UsageText());
    return 2;
  }
  AppOptions opt = *parsed;
  if (opt.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (!opt.iconsDir.empty()) return WriteIcons(opt.iconsDir);
  // Asked to end (a terminal closed, a service stopped, Ctrl+C): the game ends as if left,
  // its run saved and its report written.
  platform::CatchEndRequests();

  std::optional<InputScript> script;
  if (!opt.inputScript.empty()) {
    auto text = Files::ReadFile(opt.inputScript, &error);
    if (!text) {
      std::fprintf(stderr, "layerfall: %s\n", error.c_str());
      return 2;
    }
    script = InputScript::Parse(*text, opt.inputScript, error,
                                [](const std::string& name) { return Input::IsHoldName(name); });
    if (!script) {
      std::fprintf(stderr, "layerfall: %s\n", error.c_str());
      return 2;
    }
  }

  std::optional<ReplayFile> replay;
  if (!opt.replay.empty()) {
    replay = Runs::Load(opt.replay, error);
    if (!replay) {
      std::fprintf(stderr, "layerfall: %s\n", error.c_str());
      return 3;
    }
    opt.scene = "Main";
    opt.dt = replay->frameTime;  // the recorded frame time, whatever --dt says
  }
  if (opt.daily) {
    if (opt.dailyDate.empty()) opt.dailyDate = UtcDate(std::time(nullptr));
    if (opt.scene.empty()) opt.scene = "Main";
  }

  if (!opt.headless && !DisplayAvailable()) {
    opt.headless = true;
    opt.bot = !replay;
    if (opt.seconds <= 0) opt.seconds = 60;
    if (opt.scene.empty()) opt.scene = "Main";
    // The demo is not the player's game: its best score and runs go to a throw-away folder.
    if (opt.prefsDir.empty())
      opt.prefsDir = fileio::Utf8(std::filesystem::temp_directory_path() /
                                  ("layerfall-demo-" + std::to_string(fileio::ProcessId())));
    if (opt.report.empty()) opt.report = "-";
  }

  Files::SetDataDir(opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir);
  const uint64_t seed = opt.seedGiven ? opt.seed : uint64_t(opt.headless ? 1 : platform::ClockSeed());
  Random::SeedAll(seed);
  Prefs::Open(opt.prefsDir);
  // Saving at a game over must not hold up a frame while the disk catches up; whatever way
  // this run ends, what it saved is on the disk before it returns.
  Files::SetBackgroundCommits(true);
  struct CommitsWaited {
    ~CommitsWaited() { Files::SetBackgroundCommits(false); }
  } commitsWaited;
  LaunchOptions& launch = LaunchOptions::current();
  launch.bot = opt.bot;
  launch.botSkill = opt.botSkill;
  launch.give = opt.give;
  launch.levelsBetweenBosses = opt.levelsBetweenBosses;
  launch.headless = opt.headless;
  launch.onlyLayer = opt.layer;
  Runs::Setup runs;
  runs.folder = fileio::Utf8(fileio::Path(Prefs::path()).parent_path());
  runs.seed = seed;
  runs.daily = opt.daily ? opt.dailyDate : "";
  if (!opt.layer.empty()) runs.save = false;  // not a game of the layer set: no runs, no scores
  Runs::Configure(runs);
  if (replay) Runs::Watch(*replay, true);
  if (!ConfigureBoards(opt, runs.folder, error)) {
    std::fprintf(stderr, "layerfall: %s\n", error.c_str());
    return 1;
  }

  FILE* traceOut = OpenOutput(opt.trace);
  if (!opt.trace.empty() && !traceOut) return 1;
  Trace::Open(traceOut);

  // The sounds take longest to make: they are made on threads of their own while the art,
  // the data and the first scene load here.
  sound::MakeInBackground();
  if (!content::LoadAssets(error) || !content::CheckData(error)) {
    std::fprintf(stderr, "layerfall: %s\n", error.c_str());
    return 1;
  }
  if (!opt.layer.empty() && !FindLayerFile(opt.layer)) {
    std::fprintf(stderr, "layerfall: --layer: no layer file layers/%s.txt in the data folder\n", opt.layer.c_str());
    return 1;
  }
  content::RegisterGame();
  if (!content::CheckSpawnerTemplates(error)) {
    std::fprintf(stderr, "layerfall: %s\n", error.c_str());
    return 1;
  }

  EngineOptions eo;
  eo.headless = opt.headless;
  eo.frameTime = opt.dt;
  eo.window.width = opt.width;
  eo.window.height = opt.height;
  eo.window.fullscreen = opt.fullscreen;
  Engine engine(eo);
  if (!engine.renderer().ready()) {
    std::fprintf(stderr, "layerfall: cannot draw at %dx%d (see the error above)\n", opt.width, opt.height);
    return 1;
  }

  // The replay's scene load happens at the recorded clock, as the original's did.
  if (replay) ApplyReplayClock(*replay);
  engine.SetAfterInput([&engine] {
    Runs::AfterInput(engine.input());
    Boards::Update();
  });

  const auto& scenes = Scene::sceneList();
  std::string first = opt.scene.empty() ? (scenes.empty() ? "" : scenes[0].name) : opt.scene;
  if (!engine.scene().LoadSceneNow(first)) {
    std::fprintf(stderr, "layerfall: there is no scene \"%s\"\n", first.c_str());
    return 2;
  }

  if (script) {
    // A misspelt action or key would do nothing and the run would go wrong quietly. (Checked
    // here, once the game has named its actions.)
    for (const ScriptLine& line : script->lines()) {
      const char* unknown = nullptr;
      if (line.kind == ScriptLine::Kind::Press && !Input::Action(line.name).Valid()) unknown = "no action";
      if (line.kind == ScriptLine::Kind::Key && !Input::IsKeyName(line.name)) unknown = "no key";
      if (unknown) {
        std::fprintf(stderr, "layerfall: %s:%d: there is %s named \"%s\"\n", opt.inputScript.c_str(), line.lineNumber,
                     unknown, line.name.c_str());
        return 2;
      }
    }
    ScriptTarget target;
    target.stick = [&](int stick, float x, float y) { engine.input().InjectStick(stick, Vec2{x, y}); };
    target.press = [&](const std::string& action) { engine.input().InjectPress(action); };
    target.key = [&](const std::string& key) {
      if (!engine.input().InjectKey(key)) LF_ERROR("input script: no key named \"%s\"", key.c_str());
    };
    target.any = [&] { engine.input().InjectAny(); };
    target.hold = [&](const std::string& name, bool down) { engine.input().InjectHold(name, down); };
    target.pointer = [&](float x, float y) { engine.input().InjectMouseMove(Vec2{x, y}); };
    target.ui = [](const std::string& button) { return EventSystem::PressButtonByName(button); };
    engine.SetBeforeFrame([&script, target] { script->Advance(Time::unscaledTime(), target); });
  }

#ifdef __EMSCRIPTEN__
  g_pageEngine = &engine;
#endif
  auto wallStart = std::chrono::steady_clock::now();
  // In a browser Run() hands the loop to the page and never comes back: the run's end is here.
  g_outputsLost = false;
  auto finish = [&engine, opt, wallStart, traceOut] {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    FrameStats stats = engine.Stats();
    if (int signal = platform::EndRequested())
      LF_INFO("asked to end (signal %d): the game ends as if left, and what it earned is saved", signal);
    Runs::AppClosing();
    std::string why;
    bool shot = opt.screenshot.empty() || engine.renderer().SaveScreenshot(opt.screenshot, &why);
    if (!shot) LF_ERROR("could not save the screenshot: %s", why.c_str());
    Prefs::Save();
    Files::SetBackgroundCommits(false);  // everything saved is on the disk before the end
    Boards::Finish(10);                  // the run just ended goes to the world boards if it can
    Trace::Flush();
    bool written = WriteReport(opt.report, engine, stats, wall);
    Trace::Open(nullptr);
    if (!CloseOutput(traceOut, opt.trace)) written = false;
    g_outputsLost = !written || !shot;
  };
  engine.Run(opt.seconds, finish);
  if (g_outputsLost) return 1;
  // A playback that came to its end otherwise than recorded: a damaged or edited run, or a
  // game that no longer plays the same.
  if (replay && Runs::replayOver() && !Runs::replaySame()) return kExitReplayDiffers;
  return 0;
}

}  // namespace lf

#ifdef __EMSCRIPTEN__
// The page (and its tests) reads the running game's report, as JSON, through this.
extern "C" EMSCRIPTEN_KEEPALIVE const char* layerfall_state() {
  static std::string text;
  if (!lf::g_pageEngine) return "{}";
  nlohmann::json state = lf::Report(*lf::g_pageEngine, lf::g_pageEngine->Stats(), 0);
  for (const char* level : {"SoundVolume", "MusicVolume"}) {
    float dB = 0;
    if (lf::g_pageEngine->mixer().GetLevel(level, dB)) state["mixer"][level] = dB;
  }
  text = state.dump();
  return text.c_str();
}

// Where a button or slider of that object name is on the page, in CSS pixels ({"x", "y",
// "w", "h"}: its top-left corner and size), or null when it is not shown: what a finger
// taps, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* layerfall_target(const char* name) {
  static std::string text;
  lf::UIBox box;
  if (!lf::g_pageEngine || !name || !lf::EventSystem::TargetRect(name, box)) return "null";
  const lf::Vec2 output = lf::g_pageEngine->renderer().outputSize();
  const lf::Vec2 window = lf::Input::current() ? lf::Input::current()->windowSize() : output;
  const float k = float(lf::g_pageEngine->renderer().uiScale()) * (output.x > 0 ? window.x / output.x : 1.0f);
  text =
      nlohmann::json{{"x", box.min.x * k}, {"y", box.min.y * k}, {"w", box.size.x * k}, {"h", box.size.y * k}}.dump();
  return text.c_str();
}
#endif
