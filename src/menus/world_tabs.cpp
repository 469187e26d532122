/*
 * Builds the world tabs of the score panel and the daily screen's short list from the boards that
 * Boards holds. Answers come later, so both watchers compare a board's revision each frame and
 * fill again when it has changed. A world tab's watch function only starts a download;
 * WorldTabsWatcher picks up the finished replay and loads the scene.
 */
#include "menus/world_tabs.h"

#include <cctype>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "menus/screens.h"
#include "runs/runs.h"

namespace lf {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

ScoreRow RowOf(const WorldEntry& e) {
  ScoreRow r;
  r.rank = e.rank;
  r.score = e.score;
  r.seconds = e.seconds;
  r.layers = e.layers;
  r.kills = e.kills;
  r.name = Upper(e.name);
  r.ended = ShortCause(e.cause);
  r.mine = e.own;
  r.watchable = !e.run.empty();
  // How the run went, under the table: the columns hold who and what ended it.
  char details[128];
  // A text longer than the buffer is cut short.
  std::snprintf(details, sizeof details, "%s  %s  LAYER %d  %d KILLS", Upper(e.weapon).c_str(),
                ClockTime(e.seconds).c_str(), e.layers, e.kills);
  r.details = details;
  return r;
}

}  // namespace

ScoresTab WorldTab(Boards::Board which) {
  ScoresTab tab;
  tab.title = which == Boards::Board::Today ? "WORLD TODAY" : "WORLD ALL-TIME";
  tab.named = true;
  // Run ids by row index, shared by fill and watch. Each row pushed below needs its id pushed too,
  // or WATCH would fetch another row's run.
  auto runs = std::make_shared<std::vector<std::string>>();
  tab.fill = [which, runs](std::vector<ScoreRow>& rows, std::string& status) {
    runs->clear();
    if (!Boards::on()) {
      status = "WORLD BOARDS ARE OFF: TURN THEM ON IN OPTIONS";
      return;
    }
    Boards::FetchIfOld(which, 20);
    const WorldBoard& b = Boards::board(which);
    // The top, and past it the player's own row with its neighbours.
    const size_t around = std::min(b.around.size(), size_t(ScoresPanel::kRows) / 2);
    // The neighbours take at most 5 of the 10 rows and the top gets the rest: 3 neighbours leave 7
    // top rows, 8 are cut to 5 and leave 5, none leaves 10.
    const size_t top = std::min(b.top.size(), size_t(ScoresPanel::kRows) - around);
    for (size_t i = 0; i < top; i++) rows.push_back(RowOf(b.top[i])), runs->push_back(b.top[i].run);
    for (size_t i = 0; i < around; i++) rows.push_back(RowOf(b.around[i])), runs->push_back(b.around[i].run);
    // The first match wins, so news of a download hides the board's own state. "LOADING..." is
    // only for a board not loaded before; a later fetch keeps its rows without that message.
    if (!Boards::watchError().empty()) status = Boards::watchError();
    else if (Boards::watchLoading()) status = "DOWNLOADING THE RUN...";
    else if (b.loading && !b.loaded) status = "LOADING...";
    else if (!b.error.empty()) status = Upper(b.error);
    else if (b.loaded && rows.empty()) status = "NO RUNS ON THIS BOARD YET";
  };
  tab.watch = [runs](int index, std::string& status) {
    if (index < 0 || size_t(index) >= runs->size() || (*runs)[size_t(index)].empty()) return false;
    Boards::Watch((*runs)[size_t(index)]);
    status = "DOWNLOADING THE RUN...";
    return false;  // played once it is in (WorldTabsWatcher)
  };
  return tab;
}

void WorldTabsWatcher::OnUpdate() {
  ScoresPanel* panel = gameObject().Get<ScoresPanel>();
  if (!panel) return;
  // Comes before the check of the tab shown, so a finished download plays whichever tab is open.
  if (auto replay = Boards::TakeDownloaded()) {
    Runs::Watch(std::move(*replay), false);
    Screens::ReturnTo(Screen::Scores);  // the replay's end comes back here
    gameObject().scene().LoadScene("Main");
    return;
  }
  const int shown = panel->shownTab();
  if (shown != todayTab && shown != allTimeTab) return;
  // The index serves both revision_ and the cast to Boards::Board, so the enum's values must keep
  // this order.
  const int i = shown == todayTab ? 0 : 1;
  const int revision = Boards::board(Boards::Board(i)).revision;
  // The start or end of a download also calls for a refill, since fill writes the status line that
  // tells of it.
  if (revision != revision_[i] || loading_ != Boards::watchLoading()) {
    revision_[i] = revision;
    loading_ = Boards::watchLoading();
    panel->Refresh();
  }
}

void DailyWorldTop::OnEnable() {
  revision_ = -1;
  if (Boards::on()) Boards::FetchIfOld(Boards::Board::Today, 20);
  // Fills at once from what is already held, without waiting for the answer.
  Fill();
}

void DailyWorldTop::OnUpdate() {
  if (Boards::board(Boards::Board::Today).revision != revision_) Fill();
}

void DailyWorldTop::Fill() {
  const WorldBoard& b = Boards::board(Boards::Board::Today);
  // Stored on each fill, so OnUpdate stays idle until the board changes again.
  revision_ = b.revision;
  if (UIText* h = heading.Get())
    h->SetText(!Boards::on() ? "WORLD BOARDS: OFF (OPTIONS)"
               : b.loaded    ? (b.top.empty() ? "WORLD TODAY: NO RUNS YET" : "WORLD TODAY")
               : b.loading   ? "WORLD TODAY: LOADING..."
                             : "WORLD TODAY: OFFLINE");
  for (size_t i = 0; i < lines.size(); i++) {
    UIText* t = lines[i].Get();
    if (!t) continue;
    if (Boards::on() && b.loaded && i < b.top.size()) {
      const WorldEntry& e = b.top[i];
      char line[96];
      // Names are padded to 16 characters and scores right-aligned in 8, which lines the columns
      // up in a fixed-width font; a longer name pushes its score right.
      std::snprintf(line, sizeof line, "%d  %-16s %8d", e.rank, Upper(e.name).c_str(), e.score);
      t->SetText(line);
    } else {
      // Clears an entry left from an earlier, longer list.
      t->SetText("");
    }
  }
}

}  // namespace lf
