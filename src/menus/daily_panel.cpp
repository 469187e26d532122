/*
 * Keeps the number of daily attempts in two prefs keys and fills the panel's texts from the clock,
 * that count and the stored score table. The count is valid only for the day stored beside it, so
 * a new day needs no reset: 3 attempts stored for yesterday read as 0 today.
 */
#include "menus/daily_panel.h"

#include <cstdio>
#include <ctime>

#include "engine/prefs.h"
#include "engine/ui/ui.h"
#include "runs/daily.h"
#include "runs/runs.h"
#include "runs/score_table.h"

namespace lf {

namespace {
constexpr const char* kDayKey = "DailyAttemptsDay";
constexpr const char* kCountKey = "DailyAttempts";

void SetText(const Ref<UIText>& t, std::string_view text) {
  if (UIText* label = t.Get()) label->SetText(text);
}
}  // namespace

int DailyPanel::Attempts(const std::string& day) {
  return Prefs::GetString(kDayKey) == day ? Prefs::GetInt(kCountKey, 0) : 0;
}

void DailyPanel::CountAttempt(const std::string& day) {
  // Read before the new day is stored: afterwards yesterday's 3 would pass for today's and give 4
  // instead of 1.
  int n = Attempts(day) + 1;
  Prefs::SetString(kDayKey, day);
  Prefs::SetInt(kCountKey, n);
  Prefs::Save();
}

void DailyPanel::Refresh() {
  day_ = UtcDate(std::time(nullptr));
  char line[96];
  SetText(date, day_);
  std::snprintf(line, sizeof line, "SEED %llu", static_cast<unsigned long long>(DailySeed(day_)));
  SetText(seed, line);
  std::snprintf(line, sizeof line, "ATTEMPTS TODAY   %d", Attempts(day_));
  SetText(attempts, line);
  ScoreTable table = Runs::StoredTable();
  auto today = table.daily.find(day_);
  // The first entry is shown as the best, so the day's list must be ordered best first.
  if (today != table.daily.end() && !today->second.empty())
    std::snprintf(line, sizeof line, "TODAY'S BEST HERE   %d", today->second.front().score);
  else std::snprintf(line, sizeof line, "TODAY'S BEST HERE   -");
  SetText(best, line);
}

}  // namespace lf
