#pragma once
// The world boards in the menus: SCORES' WORLD TODAY and WORLD ALL-TIME tabs (the top
// entries, then the player's own row with its neighbours; who, the score, time, layers,
// kills and what ended each run; WATCH downloads the run and plays it as this device's
// replays play), and the daily screen's world top three. Each is read from the service
// when shown and filled again as the answer comes.
#include <array>

#include "boards/boards.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "menus/scores_panel.h"

namespace lf {

class UIText;

/// A SCORES tab of world board `which`.
ScoresTab WorldTab(Boards::Board which);

/// On the SCORES panel: fills a world tab again when its board arrives, and plays a
/// downloaded run once it is in.
class WorldTabsWatcher : public Component {
  LF_COMPONENT(WorldTabsWatcher)

 public:
  int todayTab = 1, allTimeTab = 2;  ///< the tabs' places on the panel
  void OnUpdate() override;

 private:
  int revision_[2] = {-1, -1};
  bool loading_ = false;
};

/// The daily screen's world top three: a heading and three lines, read when the screen opens.
class DailyWorldTop : public Component {
  LF_COMPONENT(DailyWorldTop)

 public:
  Ref<UIText> heading;
  std::array<Ref<UIText>, 3> lines;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Fill();
  int revision_ = -1;
};

}  // namespace lf
