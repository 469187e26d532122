#pragma once
// The first time a game starts, a short hint of the controls for the kind of controls in
// use (keys and mouse, a controller, or touch), until the player dismisses it: Enter or
// the controller's A ("UISubmit"), or a tap or click on the hint. Once dismissed it is
// stored as "ControlsHintSeen" and never shown again. Not in a demo or autopilot game.
#include "core/play_device.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIButton;
class UIText;

class FirstGameHint : public Component {
  LF_COMPONENT(FirstGameHint)

 public:
  static constexpr const char* kSeenKey = "ControlsHintSeen";

  ObjectHandle panel;        ///< shown while the hint is up
  Ref<UIText> controlsText;  ///< what moves, aims, fires and pauses
  Ref<UIText> dismissText;   ///< how to put the hint away
  bool hidden = false;       ///< the game does not want hints (demo, autopilot, a replay)
  bool twoLines = false;     ///< a narrow canvas: the controls' words on two lines

  bool shown() const;
  /// Hides the hint and stores that it was seen.
  void Dismiss();

  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowFor(PlayDevice device);
  PlayDevice device_ = PlayDevice::Keys;
  uint64_t shownFrame_ = 0;
};

}  // namespace lf
