/*
 * Turns kill points into the score through a growing multiplier and keeps the HUD labels in step
 * with both. AddScore uses the multiplier as it stands, so a kill that should count at the raised
 * value needs IncreaseMultiplier called first. Labels are looked up at each use, and an absent one
 * leaves the numbers unaffected.
 */
#include "core/run_facts.h"
#include "score/score_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "engine/ui/ui.h"
#include "player/player_controller.h"

namespace lf {

ScoreController* ScoreController::current = nullptr;

int ScoreController::ScaledPoints(int amount, float multiplier) {
  float product = float(amount) * multiplier;  // 32-bit on purpose: x3.0 pays 299 for 100
  // Beyond what an int holds (or no number at all) the kill pays what it can.
  if (!(product > -2147483520.0f)) return product < 0 ? INT_MIN + 128 : 0;
  // 2147483520 is the largest 32-bit float below 2^31, and converting a float outside int's range
  // is undefined, so both limits are tested before the cast. INT_MAX - 127 is the same number.
  if (product >= 2147483520.0f) return INT_MAX - 127;
  return int(product);
}

// With 8 names, 2.3 gives floor 2 and index 1, while 12.0 gives 11, capped to 7. An empty list
// gives -1, which the caller must test before indexing.
int ScoreController::NameIndex(float multiplier, size_t count) {
  if (count == 0) return -1;
  int i = int(std::floor(multiplier)) - 1;
  if (i < 0) i = 0;
  if (size_t(i) >= count) i = int(count) - 1;
  return i;
}

std::vector<std::string> ScoreController::LoadMultiplierNames() {
  std::vector<std::string> names;
  if (auto text = Files::ReadData("multiplier_names.txt")) {
    size_t start = 0;
    // A last line without a newline still counts: for "A\nB" the second pass ends at 3 and sets
    // start to 4, past the size.
    while (start <= text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      std::string line = text->substr(start, end - start);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line[0] != '#') names.push_back(line);
      start = end + 1;
    }
  }
  if (names.empty())
    names = {"Combo", "Double", "Triple", "Rampage", "Carnage", "Slaughter", "Annihilation", "Layerfall"};
  return names;
}

const std::vector<std::string>& ScoreController::MultiplierNames() {
  static const std::vector<std::string> names = LoadMultiplierNames();
  return names;
}

void ScoreController::OnStart() {
  current = this;
  text = gameObject().Get<UIText>();
  ShowMultText(false);
}

void ScoreController::OnDestroy() {
  // A controller that has started since then keeps its registration.
  if (current == this) current = nullptr;
}

void ScoreController::ShowMultText(bool on) {
  if (UIText* t = multText.Get()) t->gameObject().SetActive(on);
}

void ScoreController::AddScore(int amount) {
  PlayerController* player = PlayerController::current;
  if (player && player->isDead) return;
  int added = ScaledPoints(amount, scoreMultiplier);
  // The score stops at the most an int holds: a long game must never wrap to a negative.
  currentScore = int(std::clamp<int64_t>(int64_t(currentScore) + added, INT_MIN, INT_MAX));
  RunFacts::Tell({RunFact::Kind::Score, currentScore, false, {}});
  Trace::Event("score",
               {{"points", amount}, {"multiplier", scoreMultiplier}, {"added", added}, {"score", currentScore}});
  if (UIText* t = text.Get()) {
    std::snprintf(scoreBuffer_, sizeof scoreBuffer_, "%d", currentScore);
    t->SetText(scoreBuffer_);
  }
}

void ScoreController::IncreaseMultiplier() {
  ShowMultText(true);
  scoreMultiplier += 0.1f;
  Trace::Event("multiplier", {{"value", scoreMultiplier}});
  if (UIText* t = multNumber.Get()) {
    std::snprintf(multBuffer_, sizeof multBuffer_, "x%.1f", double(scoreMultiplier));
    t->SetText(multBuffer_);
  }
  // The steps gather rounding error: where the label reads x3.0 the value is just under 3, so the
  // second name stays for one more step.
  int i = NameIndex(scoreMultiplier, multiplierNames.size());
  if (UIText* t = multText.Get(); t && i >= 0) t->SetText(multiplierNames[size_t(i)]);
}

void ScoreController::ResetMultiplier() {
  // Hits taken while already at 1 add no trace event.
  bool changed = scoreMultiplier != 1.0f;
  scoreMultiplier = 1;
  if (changed) Trace::Event("multiplier", {{"value", scoreMultiplier}});
  if (UIText* t = multNumber.Get()) t->SetText("x1");
  if (UIText* t = multText.Get()) t->SetText("Combo");
  ShowMultText(false);
}

}  // namespace lf
