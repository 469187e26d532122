#pragma once
// The score and the combo multiplier, shown on the HUD. Every rewarding kill first raises
// the multiplier by 0.1 and then adds its points times the multiplier; a hit that reaches
// the player's health sets the multiplier back to 1. The multiplier's name climbs through
// `multiplierNames`, one name per whole step.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/recycling_allocator.h"

namespace lf {

class UIText;

class ScoreController : public Component {
  LF_COMPONENT(ScoreController)

 public:
  /// The scene's one score keeper (set at its first run).
  static ScoreController* current;

  int currentScore = 0;
  int kills = 0;           ///< rewarded kills (what the score table counts too), stepping or not
  Ref<UIText> text;        ///< the label on the same object, fetched at the first run
  Ref<UIText> multText;    ///< the multiplier's name; hidden while the multiplier is 1
  Ref<UIText> multNumber;  ///< "x" and the multiplier with one decimal
  float scoreMultiplier = 1;
  /// entry 0 for 1 to under 2, entry 1 for 2 to under 3, ... the last one from there on.
  RecycledVector<std::string> multiplierNames;

  /// Adds a kill's points times the multiplier; ignored while the player is dead.
  void AddScore(int amount);
  /// One step of 0.1, accumulated in 32-bit floats.
  void IncreaseMultiplier();
  /// Back to exactly 1 (a hit reached the player's health).
  void ResetMultiplier();

  /// What `amount` points are worth at `multiplier`: the 32-bit float product, truncated.
  static int ScaledPoints(int amount, float multiplier);
  /// The index into a list of `count` names for `multiplier` (floor - 1, capped at the last).
  static int NameIndex(float multiplier, size_t count);
  /// The names in the data file "multiplier_names.txt", one a line; a built-in list when
  /// the file is missing or empty.
  static std::vector<std::string> LoadMultiplierNames();
  /// The names as the game's first score display read them, kept for the whole run.
  static const std::vector<std::string>& MultiplierNames();

  void OnStart() override;
  void OnDestroy() override;

 private:
  void ShowMultText(bool on);
  char scoreBuffer_[16] = {};
  char multBuffer_[16] = {};
};

}  // namespace lf
