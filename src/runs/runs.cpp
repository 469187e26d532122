#include "runs/runs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "boards/boards.h"
#include "core/launch_options.h"
#include "core/run_facts.h"
#include "core/version.h"
#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/files.h"
#include "engine/input/action_record.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "menus/demo_mode.h"
#include "pickups/pickup.h"
#include "engine/scene.h"
#include "runs/daily.h"
#include "runs/packing.h"
#include "runs/replay_bar.h"
#include "runs/spool.h"
#include "runs/run_watcher.h"
#include "runs/score_table.h"

namespace lf {

namespace {

constexpr const char* kBestKey = "HighScore";
// The settings a game reads that change what it shows or does: a replay plays with the
// recorded ones (and puts the watcher's back afterwards).
constexpr const char* kGameSettings[] = {"ScreenShake", "ReducedFlashing", "ColourSafeShots", "UIScale",
                                         "ControlsHintSeen"};

// Into `list`, whose entries (and their key strings) are reused: a new game reads them
// into the last game's memory.
void ReadSettings(std::vector<ReplayFile::Setting>& list) {
  list.resize(std::size(kGameSettings));
  for (size_t n = 0; n < list.size(); n++) {
    const char* key = kGameSettings[n];
    ReplayFile::Setting& st = list[n];
    st.key.assign(key);
    int kind = Prefs::KindOf(key);
    st.kind = uint8_t(kind == 1 || kind == 2 ? kind : 0);
    st.i = st.kind == 1 ? Prefs::GetInt(key) : 0;
    st.f = st.kind == 2 ? Prefs::GetFloat(key) : 0;
  }
}

std::vector<ReplayFile::Setting> ReadSettings() {
  std::vector<ReplayFile::Setting> list;
  ReadSettings(list);
  return list;
}

// Only the settings a game records: a run file naming any other key (the best score, the
// volumes, the window) changes nothing.
void ApplySettings(const std::vector<ReplayFile::Setting>& list) {
  for (const ReplayFile::Setting& st : list) {
    if (std::find_if(std::begin(kGameSettings), std::end(kGameSettings),
                     [&st](const char* key) { return st.key == key; }) == std::end(kGameSettings))
      continue;
    if (st.kind == 1) Prefs::SetInt(st.key, st.i);
    else if (st.kind == 2) Prefs::SetFloat(st.key, st.f);
    else Prefs::DeleteKey(st.key);
  }
}
// The encoder holds one frame's bytes at a time (the spool takes them): a frame that
// changes every action's axis by a raw float is well under this.
constexpr size_t kFrameReserve = 4096;

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// What the game's own events say about the run so far, kept in fixed storage.
struct Tally {
  uint32_t frame = 0;  // logic frames begun in this game
  int score = 0, kills = 0, layers = 0;
  bool gameOver = false, died = false;
  float deathTime = -1;
  char weapon[32] = "BasicGun";
  char cause[48] = "";
  std::vector<uint32_t> layerFrames;
};

void Copy(char* to, size_t size, std::string_view s) {
  size_t n = std::min(size - 1, s.size());
  std::memcpy(to, s.data(), n);
  to[n] = '\0';
}

// The score table's save, handed over whole to the background thread (or done here when
// there is none): in the folder's lock the file is read again, and if another game stored
// since the game read it, this game's entry is put in that table instead. Only the save
// under way touches it.
struct TableWrite {
  std::string folder, path;
  ScoreEntry entry;
  std::string daily;
  bool baseRead = false;
  std::string base;      // the file the game's table was made from (if it could be read)
  std::string text;      // the game's table with the entry in
  std::string readBack;  // the file as it is in the lock
  std::atomic<bool> pending{false};
};

struct State {
  Runs::Setup setup;
  uint64_t nextSeed = 1;
  bool firstGame = true;
  std::string daily;

  bool inGame = false;
  bool recording = false;
  bool closing = false;
  ReplayFile header;  // of the game being recorded (no actions)
  ActionEncoder encoder;
  Spool spool;
  Tally tally;
  uint64_t gameSeed = 0;
  std::string gameDaily;

  std::optional<ReplayFile> pending;
  bool pendingLeave = false;
  std::unique_ptr<ReplayFile> playing;
  std::unique_ptr<ActionDecoder> decoder;
  bool leaveWhenDone = false;
  ActionFrame frame, neutral;
  uint32_t played = 0;
  bool over = false, same = false;
  RunSummary playedGame;  // what the playback came to, once it is over
  // What a replay changed, put back when it ends.
  LaunchOptions launch;
  std::vector<ReplayFile::Setting> watcherSettings;
  bool hadBest = false;
  int best = 0;
  bool ownScratch = false;  // the playback began the preferences' scratch (and ends it)

  int lastRank = 0, lastDailyRank = 0;
  std::string lastSaved;
  // A run written but not yet confirmed by the platform's storage (a browser's IndexedDB):
  // it counts as saved once the write numbered `storeTicket` is stored.
  bool awaitingStore = false, refusalSaid = false;
  uint32_t storeTicket = 0;
  char unstored[72] = {};
  uint64_t unstoredFrames = 0;

  // What a game over writes, kept from game to game so that saving finds its room ready.
  std::string runsFolder, tablePath, runPath, removePath;
  ReplayFile saving;  // the finished run's head
  ScoreEntry entry;
  // The score table as this game last wrote it, and the text it wrote: while the file
  // still reads back as that text, the next game over need not parse it again.
  ScoreTable table;
  bool tableKnown = false;
  std::string tableText, readBack;
  TableWrite tableWrite;
  // The run files in runs/, newest first, listed once and then kept up to date.
  struct KeptRun {
    char name[64];
    bool setAside = false;  // named by a table that was set aside as damaged
  };
  std::vector<KeptRun> runs;
  bool runsListed = false;
  int setAsidesSeen = 0;  // the tables set aside when the runs were listed
  // The viewer's controls (windowed playback).
  bool viewerPaused = false;
  int viewerSpeed = 1;
};

State& S() {
  static State s;
  return s;
}

void TallyFact(const RunFact& fact) {
  State& s = S();
  if (!s.inGame) return;
  Tally& t = s.tally;
  switch (fact.kind) {
    case RunFact::Kind::Kill:
      if (fact.rewarded) t.kills++;
      break;
    case RunFact::Kind::Score: t.score = fact.number; break;
    case RunFact::Kind::LayerActive:
      t.layers++;
      if (t.layerFrames.size() < t.layerFrames.capacity()) t.layerFrames.push_back(t.frame > 0 ? t.frame - 1 : 0);
      break;
    case RunFact::Kind::Shot: Copy(t.weapon, sizeof t.weapon, fact.text); break;
    case RunFact::Kind::PlayerHurt: Copy(t.cause, sizeof t.cause, fact.text); break;
    case RunFact::Kind::PlayerDeath:
      Copy(t.cause, sizeof t.cause, fact.text);
      t.died = true;
      t.deathTime = Time::time();
      break;
    case RunFact::Kind::GameOver:
      t.gameOver = true;
      t.score = fact.number;
      break;
  }
}

// The file at `path` into `text` (which keeps its room). False if it cannot be read.
bool ReadBack(const std::string& path, std::string& text) { return Files::ReadInto(path, FileKind::Table, text); }

// The table as it is on disk (its text in s.readBack, if it could be read; `read` says).
// Parsed only when the file is not what this game last wrote (the first game over, or
// another game sharing the data folder wrote since, or this game's write failed).
ScoreTable& CurrentTable(bool& read) {
  State& s = S();
  read = ReadBack(s.tablePath, s.readBack);
  if (s.tableKnown && read && s.readBack == s.tableText) return s.table;
  s.table = ScoreTable::Load(s.tablePath);
  s.tableKnown = false;
  return s.table;
}

// A save under way of the table ends before the next is made ready (or the runs forgotten).
void EndTableWrite() {
  if (S().tableWrite.pending.load(std::memory_order_acquire)) Files::FinishWrites();
}

void WriteTable(void* arg) {
  TableWrite& w = *static_cast<TableWrite*>(arg);
  {
    Files::FolderLock lock(w.folder);
    const bool read = ReadBack(w.path, w.readBack);
    if (read != w.baseRead || (read && w.readBack != w.base)) {
      // Another game stored meanwhile: this game's entry goes into what it stored.
      ScoreTable table = ScoreTable::Load(w.path);
      table.Insert(w.entry, w.daily);
      table.Serialise(w.text);
    }
    std::string error;
    if (!Files::WriteAtomic(w.path, w.text, &error)) LF_ERROR("scores: %s", error.c_str());
  }
  w.pending.store(false, std::memory_order_release);
}

// Drops old runs: the last kKeptRuns are kept, and every run the table refers to.
// The folder is listed once; after that the list is kept as runs are saved and dropped.
// The texts of the score tables set aside in the data folder ("scores.json.corrupt...").
std::vector<std::string> SetAsideTables() {
  std::vector<std::string> texts;
  std::error_code ec;
  const std::string prefix = fileio::Utf8(fileio::Path(S().tablePath).filename()) + ".corrupt";
  for (const auto& e : std::filesystem::directory_iterator(fileio::Path(S().setup.folder), ec))
    if (fileio::Utf8(e.path().filename()).rfind(prefix, 0) == 0)
      if (auto text = Files::Read(fileio::Utf8(e.path()), FileKind::Table)) texts.push_back(std::move(*text));
  return texts;
}

void Prune(const ScoreTable& table, const char* saved) {
  State& s = S();
  // A table set aside since the runs were listed: they are listed again, to learn its runs.
  if (s.runsListed && s.setAsidesSeen != ScoreTable::SetAsides()) s.runsListed = false;
  if (!s.runsListed) {
    s.setAsidesSeen = ScoreTable::SetAsides();
    // The runs a damaged table named are kept: it may be mended, and they are its games.
    const std::vector<std::string> setAside = SetAsideTables();
    namespace fs = std::filesystem;
    std::error_code ec;
    struct Run {
      fs::path path;
      fs::file_time_type when;
    };
    std::vector<Run> found;
    for (const auto& e : fs::directory_iterator(fileio::Path(s.runsFolder), ec))
      if (e.is_regular_file(ec) && e.path().extension() == ".lfr") found.push_back({e.path(), e.last_write_time(ec)});
    std::sort(found.begin(), found.end(),
              [](const Run& a, const Run& b) { return a.when != b.when ? a.when > b.when : a.path > b.path; });
    s.runs.clear();
    s.runs.reserve(std::max<size_t>(4 * size_t(Runs::kKeptRuns), found.size() + 2 * size_t(Runs::kKeptRuns)));
    for (const Run& r : found) {
      std::string name = fileio::Utf8(r.path.filename());
      if (name.size() >= sizeof(State::KeptRun::name)) continue;  // not a name the game gives: left alone
      State::KeptRun& kept = s.runs.emplace_back();
      Copy(kept.name, sizeof kept.name, name);
      for (const std::string& text : setAside) kept.setAside = kept.setAside || text.find(name) != std::string::npos;
    }
    s.runsListed = true;
  }
  // The run just saved may not have its name yet (its last step runs in the background).
  bool listed = false;
  for (const State::KeptRun& r : s.runs) listed = listed || std::strcmp(r.name, saved) == 0;
  if (!listed) {
    State::KeptRun kept;
    Copy(kept.name, sizeof kept.name, saved);
    s.runs.insert(s.runs.begin(), kept);
  }
  if (s.runs.size() <= size_t(Runs::kKeptRuns)) return;
  size_t keep = size_t(Runs::kKeptRuns);
  for (size_t i = keep; i < s.runs.size(); i++) {
    const char* name = s.runs[i].name;
    if (table.Refers(name) || Boards::Keeps(name) || s.runs[i].setAside) {
      s.runs[keep++] = s.runs[i];
      continue;
    }
    s.removePath.assign(s.runsFolder).append("/").append(name);
    fileio::Remove(s.removePath);
  }
  s.runs.resize(keep);
}

// A run written counts as saved (the trace's run_saved, the report's) once the platform's
// storage has it; a refusal is said once, and a later save's copy may still carry it.
void NoteStored() {
  State& s = S();
  if (!s.awaitingStore) return;
  if (Files::Stored(s.storeTicket)) {
    s.awaitingStore = false;
    s.lastSaved = s.unstored;
    Trace::Event("run_saved", {{"path", std::string_view(s.unstored)}, {"frames", s.unstoredFrames}});
  } else if (Files::StoreRefused(s.storeTicket) && !s.refusalSaid) {
    s.refusalSaid = true;
    LF_ERROR("the browser did not store the run %s: it stays in this page until a later save is stored", s.unstored);
  }
}

void SaveRun() {
  State& s = S();
  s.recording = false;
  // Without a usable data folder the game plays without saving, runs included: an empty
  // folder must never turn "runs/" into a folder at the root of the file system.
  if (s.setup.folder.empty()) return;
  const Tally& t = s.tally;
  // Assigned over the last game's head, so its strings and lists keep their room.
  s.saving = s.header;
  ReplayFile& r = s.saving;
  r.summary.score = t.score;
  r.summary.frames = s.encoder.frames();
  r.summary.seconds = (t.deathTime >= 0 ? t.deathTime : Time::time()) - r.clock.time;
  r.summary.layers = t.layers;
  r.summary.kills = t.kills;
  // Room for the longest names from the first game over on: a later game's longer weapon
  // or cause does not grow them.
  for (std::string* name : {&r.summary.weapon, &r.summary.cause, &s.entry.weapon, &s.entry.cause})
    if (name->capacity() < sizeof t.cause) name->reserve(sizeof t.cause);
  r.summary.weapon = t.weapon;
  if (t.died) r.summary.cause.assign(t.cause);
  else r.summary.cause.clear();  // a game left was not ended by anything
  r.summary.died = t.died;
  if (r.layerFrames.capacity() < t.layerFrames.capacity()) r.layerFrames.reserve(t.layerFrames.capacity());
  r.layerFrames = t.layerFrames;
  // Named by what was played (the seed, the first frame and the input stream), so that
  // the same game gets the same name (and the trace the same line) on every machine; led
  // by the frame it began at, so that the games of one session list in the order they
  // were played. The hash's first twelve hex digits.
  const uint64_t h = s.spool.nameHash();
  char name[64];
  std::snprintf(name, sizeof name, "run-%010llu-%012llx.lfr", static_cast<unsigned long long>(r.clock.frame),
                static_cast<unsigned long long>(h >> 16));
  char relative[72];
  std::snprintf(relative, sizeof relative, "runs/%s", name);
  s.runPath.assign(s.runsFolder).append("/").append(name);
  std::string error;
  bool saved = s.spool.Save(s.runPath, r, error);
  if (!saved) {
    LF_ERROR("the run could not be saved: %s", error.c_str());
  } else {
    Copy(s.unstored, sizeof s.unstored, relative);
    s.unstoredFrames = r.summary.frames;
    s.storeTicket = Files::StoreTicket();
    s.awaitingStore = true;
    s.refusalSaid = false;
    NoteStored();  // on the desktop, saved now
    Boards::RunSaved(name);
  }

  ScoreEntry& e = s.entry;
  e.score = r.summary.score;
  e.date = r.playedAt;
  e.seed = r.seed;
  e.seconds = r.summary.seconds;
  e.layers = r.summary.layers;
  e.kills = r.summary.kills;
  e.weapon = r.summary.weapon;
  e.cause = r.summary.cause;
  if (saved) e.replay = name;
  else e.replay.clear();
  e.daily = r.daily;
  // The table as it stands, with this game put in: its ranks (the overlay's standing)
  // are known at once. The file is replaced by the background thread, in this game's turn
  // of the folder's lock, where another game's entries stored meanwhile are kept too.
  TableWrite& w = s.tableWrite;
  EndTableWrite();
  for (std::string* text : {&s.tableText, &s.readBack, &w.base, &w.text, &w.readBack})
    if (text->capacity() < 16 * 1024) text->reserve(16 * 1024);
  bool read = false;
  ScoreTable& table = CurrentTable(read);
  s.lastDailyRank = 0;
  s.lastRank = table.Insert(e, r.daily, &s.lastDailyRank);
  // The file holds this once written; if the write fails it reads back otherwise, and the
  // next game over reads the table again.
  table.Serialise(s.tableText);
  s.tableKnown = true;
  w.folder.assign(s.setup.folder);
  w.path.assign(s.tablePath);
  for (std::string* text : {&w.entry.date, &w.entry.weapon, &w.entry.cause, &w.entry.replay, &w.entry.daily, &w.daily})
    if (text->capacity() < 64) text->reserve(64);
  w.entry = e;
  w.daily.assign(r.daily);
  w.baseRead = read;
  w.base.assign(s.readBack);
  w.text.assign(s.tableText);
  w.pending.store(true, std::memory_order_relaxed);
  Files::InBackground(&WriteTable, &w);
  if (saved) Prune(table, name);
}

void EndPlayback() {
  State& s = S();
  if (!s.playing) return;
  if (!s.over) {
    s.over = true;
    const RunSummary& want = s.playing->summary;
    const Tally& t = s.tally;
    s.same = s.played == want.frames && t.score == want.score && t.kills == want.kills && t.layers == want.layers &&
             t.died == want.died;
    RunSummary& got = s.playedGame;
    got.score = t.score;
    got.frames = s.played;
    got.seconds = (t.deathTime >= 0 ? t.deathTime : Time::time()) - s.playing->clock.time;
    got.layers = t.layers;
    got.kills = t.kills;
    got.weapon = t.weapon;
    got.cause = t.died ? t.cause : "";
    got.died = t.died;
    Trace::Event("replay_end", {{"frames", uint64_t(s.played)}, {"same", s.same}});
    if (!s.same)
      LF_WARN("the replay came out differently: score %d (recorded %d), kills %d (%d), layers %d (%d)", t.score,
              want.score, t.kills, want.kills, t.layers, want.layers);
  }
  if (Input* in = Input::current()) in->SetPlayback(&s.neutral);
}

}  // namespace

void RunWatcher::OnDestroy() { Runs::GameLeft(); }

void ApplyReplayClock(const ReplayFile& r) {
  Time::Restore(r.clock);
  Random::SeedAll(r.seed);
  LaunchOptions& launch = LaunchOptions::current();
  launch.levelsBetweenBosses = r.levelsBetweenBosses;
  launch.give = r.give;
  launch.bot = false;  // the recorded input drives the vehicle
}

void Runs::Configure(const Setup& setup) {
  Reset();
  State& s = S();
  s.setup = setup;
  s.nextSeed = setup.seed;
  s.firstGame = true;
  s.daily = setup.daily;
  s.encoder.Reserve(kFrameReserve);
  s.runsFolder = Runs::RunsFolder();
  s.tablePath = Runs::TablePath();
  s.tableKnown = false;
  s.runsListed = false;
  s.runs.clear();
  s.spool.Configure(s.runsFolder);
  if (!s.setup.folder.empty()) Files::RemoveLeftovers(s.runsFolder);
  s.tally.layerFrames.reserve(256);
  RunFacts::SetListener(&TallyFact);
}

void Runs::Watch(ReplayFile replay, bool leaveWhenDone) {
  S().pending = std::move(replay);
  S().pendingLeave = leaveWhenDone;
}

void Runs::StartDaily(const std::string& date) { S().daily = date; }

void Runs::BackAtMenu() {
  State& s = S();
  s.daily.clear();
  s.pending.reset();
}

void Runs::BeginGame() {
  State& s = S();
  s.closing = false;
  s.inGame = true;
  Tally fresh;
  std::swap(fresh.layerFrames, s.tally.layerFrames);
  fresh.layerFrames.clear();
  s.tally = std::move(fresh);
  Pickup::ResetIds();
  // A fresh physics world, so that a game never depends on the games before it.
  if (Engine* e = Engine::current()) e->ResetPhysics();

  if (s.pending) {
    s.playing = std::make_unique<ReplayFile>(std::move(*s.pending));
    s.pending.reset();
    s.leaveWhenDone = s.pendingLeave;
    s.launch = LaunchOptions::current();
    s.hadBest = Prefs::HasKey(kBestKey);
    s.best = Prefs::GetInt(kBestKey, 0);
    ApplyReplayClock(*s.playing);
    // The game is judged against the best score it was played against; nothing stored
    // changes, and whatever the playback changed in memory is undone when it ends.
    s.ownScratch = !Prefs::scratching();
    if (s.ownScratch) Prefs::BeginScratch();
    Prefs::HoldWrites(true);
    if (s.playing->hadBest) Prefs::SetInt(kBestKey, s.playing->best);
    else Prefs::DeleteKey(kBestKey);
    s.watcherSettings = ReadSettings();
    ApplySettings(s.playing->settings);
    s.decoder = std::make_unique<ActionDecoder>(s.playing->actions.data(), s.playing->actions.size());
    s.played = 0;
    s.over = s.same = false;
    s.viewerPaused = false;
    s.viewerSpeed = 1;
    s.recording = false;
    s.gameSeed = s.playing->seed;
    s.gameDaily = s.playing->daily;
    return;
  }

  uint64_t seed;
  if (!s.daily.empty()) seed = DailySeed(s.daily);
  else if (s.firstGame) seed = s.nextSeed;
  else seed = s.nextSeed = SplitMix(s.nextSeed);
  s.firstGame = false;
  Random::SeedAll(seed);
  s.gameSeed = seed;
  s.gameDaily = s.daily;

  ReplayFile& h = s.header;
  std::vector<ReplayFile::Setting> settings = std::move(h.settings);  // the last game's, refilled below
  std::string playedAt = std::move(h.playedAt);                       // and its room for the time
  h = ReplayFile{};
  h.version = kGameVersion;
  h.seed = seed;
  h.frameTime = Time::fixedFrameTime();
  h.clock = Time::Save();
  const LaunchOptions& launch = LaunchOptions::current();
  h.levelsBetweenBosses = launch.levelsBetweenBosses;
  h.give = launch.give;
  h.autopilot = launch.bot;
  h.botSkill = launch.bot ? launch.botSkill : 0;
  h.daily = s.daily;
  UtcDateTime(std::time(nullptr), playedAt);
  h.playedAt = std::move(playedAt);
  h.hadBest = Prefs::HasKey(kBestKey);
  h.best = Prefs::GetInt(kBestKey, 0);
  ReadSettings(settings);
  h.settings = std::move(settings);
  s.encoder.Clear();
  // The autopilot's demo plays for show, and a game without a data folder has nowhere to go.
  s.recording = s.setup.save && !DemoMode::active();
  if (s.recording && !s.setup.folder.empty()) s.spool.Begin(h.seed, h.clock.frame);
}

namespace {

// Watching in a window: Enter (or A) pauses and resumes, Right steps one frame while
// paused, Up and Down change the speed (1x, 2x, 4x), Escape goes back; once the replay is
// over any key goes back. These read the devices, not the recorded game. True while the
// game stands still this frame.
bool Viewer(Input& input) {
  State& s = S();
  Engine* engine = Engine::current();
  if (!engine || engine->options().headless) return false;
  auto down = [&input](UIAction a) { return input.LiveButtonDown(Input::UI(a)); };
  // The bar's buttons, for a finger or the mouse: the UI itself reads the recorded game's pointer.
  int tapped = -1;
  if (ReplayBar* bar = ReplayBar::current; bar && input.LivePointerReleased())
    tapped = bar->ButtonAt(input.LivePointerCanvasPosition());
  auto pressed = [tapped](Runs::ViewerButton b) { return tapped == int(b); };
  bool leave = down(UIAction::Cancel) || input.LiveButtonDown(Input::Action("Pause")) ||
               (s.over && input.LiveAnyKeyOrButtonDown()) || pressed(Runs::ViewerButton::Back);
  if (leave) {
    engine->SetHeld(false);
    engine->SetSpeed(1);
    if (Scene* scene = Scene::current()) scene->LoadScene(0);
    return false;
  }
  if (down(UIAction::Submit) || pressed(Runs::ViewerButton::PauseOrPlay)) s.viewerPaused = !s.viewerPaused;
  if (pressed(Runs::ViewerButton::Speed)) s.viewerSpeed = s.viewerSpeed >= 4 ? 1 : s.viewerSpeed * 2;
  if (down(UIAction::Up)) s.viewerSpeed = s.viewerSpeed >= 2 ? 4 : 2;
  if (down(UIAction::Down)) s.viewerSpeed = s.viewerSpeed <= 2 ? 1 : 2;
  bool step = s.viewerPaused && down(UIAction::Right);
  bool held = (s.viewerPaused && !step) || s.over;
  engine->SetHeld(held);
  engine->SetSpeed(s.viewerSpeed);
  if (ReplayBar* bar = ReplayBar::current)
    bar->Refresh(s.played, s.playing->summary.frames, s.playing->frameTime, s.viewerSpeed, s.viewerPaused, s.over);
  return held;
}

}  // namespace

void Runs::AfterInput(Input& input) {
  State& s = S();
  NoteStored();
  if (!s.inGame) {
    if (input.playingBack()) input.SetPlayback(nullptr);
    return;
  }
  if (s.playing && Viewer(input)) return;
  if (s.playing) {
    if (!s.over && s.played < s.playing->summary.frames && s.decoder->Next(s.frame)) {
      input.SetPlayback(&s.frame);
      s.played++;
    } else {
      EndPlayback();
      // Headless, nobody watches the end: the run stops on the last recorded frame (held,
      // so that a screenshot shows that frame, as the recorded run's last one did).
      if (Engine* e = Engine::current(); e && e->options().headless) {
        e->SetHeld(true);
        e->RequestQuit();
        return;
      }
    }
  }
  if (s.recording) {
    if (s.tally.gameOver) SaveRun();
  }
  if (s.recording) {
    // The game reads the recorded frame itself, so that what it read and what was
    // recorded cannot differ (a pointer aimed from where the vehicle was a moment ago).
    input.SetPlayback(nullptr);
    s.frame = ActionFrame::Capture(input);
    s.encoder.Append(s.frame);
    s.spool.Put(s.encoder.bytes(), s.encoder.frames());
    s.encoder.DropBytes();
    input.SetPlayback(&s.frame);
  } else if (!s.playing) {
    input.SetPlayback(nullptr);
  }
  s.tally.frame++;
}

void Runs::GameLeft() {
  State& s = S();
  if (!s.inGame) return;
  if (s.closing) return;
  s.inGame = false;
  if (s.playing) {
    EndPlayback();
    if (Input* in = Input::current()) in->SetPlayback(nullptr);
    if (Engine* e = Engine::current()) e->SetHeld(false), e->SetSpeed(1);
    Prefs::HoldWrites(false);
    if (s.ownScratch) {
      Prefs::EndScratch();  // every value as it was, the best (which never goes down) included
    } else {
      if (s.hadBest) Prefs::SetInt(kBestKey, s.best);
      else Prefs::DeleteKey(kBestKey);
      ApplySettings(s.watcherSettings);
    }
    s.ownScratch = false;
    LaunchOptions::current() = s.launch;
    bool leave = s.leaveWhenDone;
    s.playing.reset();
    s.decoder.reset();
    if (leave)
      if (Engine* e = Engine::current()) e->RequestQuit();
    return;
  }
  if (s.recording) SaveRun();
}

void Runs::AppClosing() {
  State& s = S();
  if (!s.inGame) return;
  if (s.playing) {
    if (s.played >= s.playing->summary.frames) EndPlayback();
  } else if (s.recording) {
    SaveRun();
  }
  s.closing = true;
}

bool Runs::recording() { return S().recording; }
bool Runs::playingBack() { return S().playing != nullptr; }
uint32_t Runs::playedFrames() { return S().played; }
const ReplayFile* Runs::replay() { return S().playing.get(); }
bool Runs::replayOver() { return S().over; }
bool Runs::replaySame() { return S().same; }
const RunSummary& Runs::replayPlayed() { return S().playedGame; }
bool Runs::leaveWhenDone() { return S().leaveWhenDone; }
uint64_t Runs::gameSeed() { return S().gameSeed; }
const std::string& Runs::gameDaily() { return S().gameDaily; }
int Runs::lastRank() { return S().lastRank; }
int Runs::lastDailyRank() { return S().lastDailyRank; }
const std::string& Runs::lastSaved() { return S().lastSaved; }

std::optional<ReplayFile> Runs::Load(const std::string& path, std::string& error, float frameTime) {
  auto bytes = Files::Read(path, FileKind::Run, &error);
  if (!bytes) return std::nullopt;
  return Judge(*bytes, path, error, frameTime);
}

std::optional<ReplayFile> Runs::Judge(std::string_view bytes, const std::string& path, std::string& error,
                                      float frameTime) {
  auto replay = ReplayFile::Decode(bytes, error);
  if (!replay) {
    error = path + ": " + error;
    return std::nullopt;
  }
  if (replay->version != kGameVersion) {
    error = path + " was recorded by Layerfall " + replay->version + "; this is Layerfall " + kGameVersion +
            ", which plays only its own replays";
    return std::nullopt;
  }
  if (frameTime > 0 && replay->frameTime != frameTime) {
    error = path + " was recorded at another frame time (" + std::to_string(replay->frameTime) + " s)";
    return std::nullopt;
  }
  return replay;
}

namespace {
const char* OrdinalSuffix(int n) {
  return (n % 100 >= 11 && n % 100 <= 13) ? "TH" : n % 10 == 1 ? "ST" : n % 10 == 2 ? "ND" : n % 10 == 3 ? "RD" : "TH";
}
}  // namespace

std::string_view Runs::StandingText() {
  State& s = S();
  // Written in a buffer of its own: the game over asks for it without allocating.
  static char text[64];
  int n = 0;
  if (s.entry.Empty()) return {};  // nothing to celebrate
  if (!s.gameDaily.empty() && s.lastDailyRank > 0)
    n = std::snprintf(text, sizeof text, "%d%s TODAY", s.lastDailyRank, OrdinalSuffix(s.lastDailyRank));
  else if (s.lastRank > 0)
    n = std::snprintf(text, sizeof text, "%d%s OF YOUR BEST %zu", s.lastRank, OrdinalSuffix(s.lastRank),
                      ScoreTable::kKept);
  return {text, size_t(std::clamp(n, 0, int(sizeof text) - 1))};
}

std::string Runs::ChallengeText() {
  State& s = S();
  if (s.gameDaily.empty()) return "";
  return "DAILY " + s.gameDaily + "   SEED " + std::to_string(s.gameSeed);
}

std::string Runs::RunsFolder() {
  std::string dir = S().setup.folder;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/runs";
}
std::string Runs::TablePath() {
  // No data folder, no table: never read or write one in the working folder.
  return S().setup.folder.empty() ? std::string() : ScoreTable::PathIn(S().setup.folder);
}

ScoreTable Runs::StoredTable() {
  State& s = S();
  if (s.tableWrite.pending.load(std::memory_order_acquire)) return s.table;
  return ScoreTable::Load(TablePath());
}

void Runs::Reset() {
  State& s = S();
  EndTableWrite();
  Prefs::HoldWrites(false);
  if (s.ownScratch) Prefs::EndScratch();
  s.ownScratch = false;
  if (Input* in = Input::current()) in->SetPlayback(nullptr);
  s.playing.reset();
  s.decoder.reset();
  s.pending.reset();
  s.spool.Close();
  s.inGame = s.recording = s.closing = false;
  s.daily.clear();
  s.firstGame = true;
  s.lastRank = s.lastDailyRank = 0;
  s.lastSaved.clear();
  s.awaitingStore = false;
  s.tableKnown = false;
  s.runsListed = false;
  s.runs.clear();
}

}  // namespace lf
