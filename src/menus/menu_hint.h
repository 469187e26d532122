#pragma once
// The line of menu controls under the main menu: the keys and the pad's buttons by name,
// and while a controller is in use the connected layout's pictures of its confirm and
// back buttons instead. Rewritten only when the controls in use or the layout change.
#include <string>

#include "core/play_device.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIText;

class MenuHint : public Component {
  LF_COMPONENT(MenuHint)

 public:
  Ref<UIText> label;
  std::string words;  ///< the line without a controller

  void OnStart() override { Show(); }
  void OnUpdate() override;

 private:
  void Show();
  PlayDevice device_ = PlayDevice::Keys;
  ControllerLayout layout_ = ControllerLayout::Xbox;
};

}  // namespace lf
