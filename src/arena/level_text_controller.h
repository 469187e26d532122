#pragma once
// The HUD banner that announces each new layer during its warning: the layer's name
// flashes three times from invisible to white and back (each fade about 1 s, the opacity
// moving by the frame time), a warning sound plays at the peak of each flash, and for a
// boss layer the boss sign shows until the flashing is over.
#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

class UIText;

class LevelTextController : public Component {
  LF_COMPONENT(LevelTextController)

 public:
  /// The scene's banner (set when it first runs, cleared when it leaves).
  static LevelTextController* current;

  Ref<UIText> text;            ///< the label on the same object, fetched when it first runs
  ObjectHandle bossIndicator;  ///< the boss sign's object (scene); shown for boss layers only
  int timesFlashed = 0;        ///< flashes completed in the current announcement, 0..2

  static constexpr int kFlashes = 3;

  /// Shows `newText`, the boss sign if `isBossLayer`, and starts the flashing.
  void ChangeLevelText(std::string_view newText, bool isBossLayer);
  /// The banner's colour: always grey, (t, t, t, t) from transparent black to white.
  Color color() const;

  void OnStart() override;
  void OnDestroy() override;

 private:
  Routine FlashOn();
  Routine FlashOff();
  void SetBossIndicator(bool shown);
  void SetColor(Color c);
  Color fallbackColor_ = Color::Clear();  // while no label is set
};

/// The HUD's layer timer bar: its object's width scale follows the running layer's time,
/// growing from its pivot (and its rect's width with it, since the canvas lays out rects).
class LevelTimer : public Component {
  LF_COMPONENT(LevelTimer)

 public:
  /// The width of the bar's rect when full (canvas pixels, taken when it first runs).
  float fullWidth = 0;

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace lf
