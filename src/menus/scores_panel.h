#pragma once
// The main menu's score table: the ten best runs (score, date, seed, time, layers, kills,
// weapon, what ended them), each with a WATCH button that plays its replay. Filled from
// the stored table every time it opens.
#include <array>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIButton;
class UIText;

class ScoresPanel : public Component {
  LF_COMPONENT(ScoresPanel)

 public:
  static constexpr int kRows = 10;
  std::array<Ref<UIText>, kRows> rows;
  std::array<Ref<UIButton>, kRows> watch;
  Ref<UIText> status;  ///< "NO RUNS YET", or why a replay cannot be watched

  /// Reads the table and fills the rows.
  void Refresh();
  /// Plays the replay of row `row` (from 0).
  void Watch(int row);

 private:
  std::array<std::string, kRows> replays_;
};

}  // namespace lf
