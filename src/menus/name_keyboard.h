#pragma once
// The name for the world boards, typed on a keyboard drawn on screen: its keys are
// buttons, so a pad or the arrows move over them and press them, touch and the mouse tap
// them, and a physical keyboard types straight into the name (Backspace deletes, Enter is
// OK; Escape or BACK leaves without a change). OK checks the name (1 to 16 characters),
// keeps it, turns the world boards on and goes back to where the keyboard was opened from.
#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIText;
class UISelectable;
class OptionsController;

class NameKeyboard : public Component {
  LF_COMPONENT(NameKeyboard)

 public:
  Ref<UIText> field;    ///< the name as typed, with a cursor
  Ref<UIText> message;  ///< what is sent, or why a name is refused
  Ref<UISelectable> firstKey;
  /// Where the keyboard was opened from: shown again when it closes, with the focus on
  /// `returnFocus` and the options' world switch brought up to date.
  ObjectHandle returnTo;
  Ref<UISelectable> returnFocus;
  Ref<OptionsController> options;

  /// Shows the keyboard with the stored name.
  void Open();
  void Press(char c);
  void Delete();
  void Confirm();
  void Close();
  const std::string& text() const { return text_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void Show();
  void Return();
  std::string text_;
};

}  // namespace lf
