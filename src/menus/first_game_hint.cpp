#include "menus/first_game_hint.h"

#include <cctype>
#include <string>

#include "core/input_actions.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/ui.h"

namespace lf {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyOf(Actions a) {
  Input* in = Input::current();
  if (!in) return "?";
  return Upper(Input::DescribeBinding(in->GetBinding(ToId(a), InputDevice::KeyboardMouse), false));
}

}  // namespace

bool FirstGameHint::shown() const {
  GameObject* p = panel.Get();
  return p && p->activeSelf();
}

void FirstGameHint::OnStart() {
  bool show = !hidden && Prefs::GetInt(kSeenKey, 0) == 0;
  if (GameObject* p = panel.Get()) p->SetActive(show);
  if (show) {
    device_ = CurrentPlayDevice();
    ShowFor(device_);
    shownFrame_ = Time::frameCount();
  }
}

void FirstGameHint::ShowFor(PlayDevice device) {
  // Built only when the hint comes up or the player changes controls, never per frame.
  std::string controls, dismiss;
  switch (device) {
    case PlayDevice::Keys:
      controls = "MOVE: WASD / ARROWS   AIM: MOUSE   FIRE: " + KeyOf(Actions::Fire) + "   PAUSE: " +
                 KeyOf(Actions::Pause);
      dismiss = "PRESS ENTER OR CLICK HERE: GOT IT";
      break;
    case PlayDevice::Controller:
      controls = "MOVE: LEFT STICK   AIM AND FIRE: RIGHT STICK   PAUSE: START";
      dismiss = "PRESS A: GOT IT";
      break;
    case PlayDevice::Touch:
      controls = "LEFT THUMB: DRIVE   RIGHT THUMB: AIM AND FIRE   II: PAUSE";
      dismiss = "TAP HERE: GOT IT";
      break;
  }
  if (UIText* t = controlsText.Get()) t->SetText(controls);
  if (UIText* t = dismissText.Get()) t->SetText(dismiss);
}

void FirstGameHint::Dismiss() {
  if (!shown()) return;
  if (GameObject* p = panel.Get()) p->SetActive(false);
  Prefs::SetInt(kSeenKey, 1);
  Prefs::Save();
}

void FirstGameHint::OnUpdate() {
  if (!shown()) return;
  Input* in = Input::current();
  if (!in) return;
  // Not the press that started the game: a hint must be seen before it can go.
  if (Time::frameCount() > shownFrame_ + 1 && in->GetButtonDown(Input::UI(UIAction::Submit))) {
    Dismiss();
    return;
  }
  PlayDevice now = CurrentPlayDevice();
  if (now != device_) {
    device_ = now;
    ShowFor(now);
  }
}

}  // namespace lf
