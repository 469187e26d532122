/*
 * Fills the score rows from the stored table and starts the replay behind a chosen row. Refresh
 * keeps the replay name of each row in replays_, and Watch looks the name up there without reading
 * the table again, so Refresh has to run first. When a replay fails to load, the scene stays and
 * the status text says so.
 */
#include "menus/scores_panel.h"

#include <cctype>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/ui.h"
#include "runs/runs.h"
#include "runs/score_table.h"

namespace lf {

namespace {
std::string Upper(std::string s) {
  // toupper is undefined for a negative char, so each byte goes through unsigned char first.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void ScoresPanel::Refresh() {
  ScoreTable table = ScoreTable::Load(Runs::TablePath());
  for (int i = 0; i < kRows; i++) {
    UIText* row = rows[size_t(i)].Get();
    UIButton* button = watch[size_t(i)].Get();
    bool used = size_t(i) < table.best.size();
    // Set before the widget check below, and emptied for unused rows so that Watch ignores them.
    replays_[size_t(i)] = used ? table.best[size_t(i)].replay : "";
    if (row) row->gameObject().SetActive(used);
    if (button) button->gameObject().SetActive(used && !replays_[size_t(i)].empty());
    if (!used || !row) continue;
    const ScoreEntry& e = table.best[size_t(i)];
    // Drops the fraction: 125.9 becomes 125 and prints as 2:05.
    int seconds = int(e.seconds);
    std::string ended = e.cause.empty() ? "LEFT" : Upper(CauseText(e.cause));
    char line[200];
    std::snprintf(line, sizeof line, "%2d %8d  %s  %d:%02d  L%d  K%d  %s  %s  SEED %llu", i + 1, e.score,
                  e.date.c_str(), seconds / 60, seconds % 60, e.layers, e.kills, Upper(e.weapon).c_str(), ended.c_str(),
                  static_cast<unsigned long long>(e.seed));
    row->SetText(line);
  }
  if (UIText* s = status.Get()) s->SetText(table.best.empty() ? "NO RUNS YET: PLAY A GAME" : "");
}

void ScoresPanel::Watch(int row) {
  if (row < 0 || row >= kRows || replays_[size_t(row)].empty()) return;
  std::string error;
  auto replay = Runs::Load(Runs::RunsFolder() + "/" + replays_[size_t(row)], error, Time::fixedFrameTime());
  if (!replay) {
    LF_WARN("cannot watch: %s", error.c_str());
    if (UIText* s = status.Get()) s->SetText("THIS REPLAY CANNOT BE WATCHED (SEE THE LOG)");
    return;
  }
  // The replay is moved from here, so it must not be read after this line.
  Runs::Watch(std::move(*replay), false);
  gameObject().scene().LoadScene("Main");
}

}  // namespace lf
