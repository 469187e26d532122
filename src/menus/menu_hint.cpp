/*
 * Composes the hint line for the device in use and remembers the device and controller layout it
 * was composed for, so the check on each update rewrites the text only after one of them changes.
 */
#include "menus/menu_hint.h"

#include "core/controller_glyphs.h"
#include "engine/ui/ui.h"

namespace lf {

void MenuHint::Show() {
  UIText* t = label.Get();
  Input* in = Input::current();
  // Both are recorded before the label is checked, so a missing label does not make OnUpdate call
  // Show again on every frame.
  device_ = CurrentPlayDevice();
  layout_ = in ? in->controllerLayout() : ControllerLayout::Xbox;
  if (!t) return;
  if (device_ == PlayDevice::Touch) {  // a finger presses what it sees: no keys to tell of
    ShowPrompt(*t, "");
    return;
  }
  if (device_ != PlayDevice::Controller || !in) {
    ShowPrompt(*t, words);
    return;
  }
  const PromptPiece pieces[] = {{"STICK: CHOOSE    ", ControllerGlyph(*in, Input::UI(UIAction::Submit)), "A"},
                                {": CONFIRM    ", ControllerGlyph(*in, Input::UI(UIAction::Cancel)), "B"},
                                {": BACK", "", ""}};
  ShowPrompt(*t, pieces);
}

void MenuHint::OnUpdate() {
  Input* in = Input::current();
  if (CurrentPlayDevice() != device_ || (in && in->controllerLayout() != layout_)) Show();
}

}  // namespace lf
