/*
 * Rewrites the object's UIText only when the last run's sending state or either of its ranks
 * differs from the values kept here.
 */
#include "boards/world_rank_line.h"

#include "engine/game_object.h"
#include "engine/ui/ui.h"

namespace lf {

void WorldRankLine::OnUpdate() {
  const Boards::LastRun& last = Boards::lastRun();
  if (last.state == shown_ && last.daily == daily_ && last.allTime == allTime_) return;
  shown_ = last.state;
  daily_ = last.daily;
  allTime_ = last.allTime;
  if (UIText* t = gameObject().Get<UIText>()) t->SetText(Boards::on() ? Boards::LastRunText() : "");
}

}  // namespace lf
