#pragma once
// The game-over overlay's world boards line: "SENDING..." while the run goes, then its
// world ranks of the day and of all time, or "OFFLINE - WILL SEND LATER". Empty with the
// boards off, or for a run that goes on no board.
#include "boards/boards.h"
#include "engine/component.h"

namespace lf {

class UIText;

class WorldRankLine : public Component {
  LF_COMPONENT(WorldRankLine)

 public:
  void OnUpdate() override;

 private:
  Boards::Sending shown_ = Boards::Sending::None;
  int daily_ = 0, allTime_ = 0;
};

}  // namespace lf
