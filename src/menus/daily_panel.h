#pragma once
// The daily challenge's own screen, before its game: today's date (UTC) and seed, how
// many times it was tried today on this device, this device's best of the day, and PLAY.
// The area `world` is kept free for the world's top three of the day.
#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIButton;
class UIText;

class DailyPanel : public Component {
  LF_COMPONENT(DailyPanel)

 public:
  Ref<UIText> date, seed, attempts, best;
  Ref<UIButton> playButton;
  ObjectHandle world;  ///< room for the world's top three (an empty element until filled)

  /// Reads today's date, the attempts and the day's table.
  void Refresh();
  /// The date shown ("YYYY-MM-DD").
  const std::string& day() const { return day_; }

  /// A daily game of `day` begins (counted once per game, restarts included).
  static void CountAttempt(const std::string& day);
  /// Games of the daily challenge of `day` begun on this device.
  static int Attempts(const std::string& day);

 private:
  std::string day_;
};

}  // namespace lf
