#include "menus/first_game_hint.h"

#include <cctype>
#include <string>

#include "core/controller_glyphs.h"
#include "core/input_actions.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/ui.h"
#include "score/game_over_controller.h"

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

const char* PadGlyph(ActionId a) {
  Input* in = Input::current();
  return in ? ControllerGlyph(*in, a) : "";
}

// On a controller the hint shows the pad's own pictures for its sticks and buttons, each
// from the player's binding on the connected layout; the words stand in where one is missing.
void ShowControllerHint(UIText* controls, UIText* dismiss) {
  if (controls) {
    const PromptPiece pieces[] = {{"MOVE: ", PadGlyph(ToId(Actions::LeftStickHorizontal)), "LEFT STICK"},
                                  {"   AIM AND FIRE: ", PadGlyph(ToId(Actions::RightStickHorizontal)), "RIGHT STICK"},
                                  {"   PAUSE: ", PadGlyph(ToId(Actions::Pause)), "START"}};
    ShowPrompt(*controls, pieces);
  }
  if (dismiss) {
    const PromptPiece pieces[] = {{"PRESS ", PadGlyph(Input::UI(UIAction::Submit)), "A"}, {": GOT IT", "", ""}};
    ShowPrompt(*dismiss, pieces);
  }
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
      controls = "MOVE: WASD / ARROWS   AIM: MOUSE" + std::string(twoLines ? "\n" : "   ") +
                 "FIRE: " + KeyOf(Actions::Fire) + "   PAUSE: " + KeyOf(Actions::Pause);
      dismiss = "PRESS ENTER OR CLICK HERE: GOT IT";
      break;
    case PlayDevice::Controller: ShowControllerHint(controlsText.Get(), dismissText.Get()); return;
    case PlayDevice::Touch:
      controls = twoLines ? "LEFT THUMB: DRIVE   II: PAUSE\nRIGHT THUMB: AIM AND FIRE"
                          : "LEFT THUMB: DRIVE   RIGHT THUMB: AIM AND FIRE   II: PAUSE";
      dismiss = "TAP HERE: GOT IT";
      break;
  }
  // Plain words: no pictures left over from a controller.
  if (UIText* t = controlsText.Get()) ShowPrompt(*t, controls);
  if (UIText* t = dismissText.Get()) ShowPrompt(*t, dismiss);
}

void FirstGameHint::Dismiss() {
  if (!shown()) return;
  if (GameObject* p = panel.Get()) p->SetActive(false);
  Prefs::SetInt(kSeenKey, 1);
  Prefs::SaveInBackground();  // put away in play: the frame does not wait for the disk
}

void FirstGameHint::OnUpdate() {
  if (!shown()) return;
  // The game is over: the hint makes way for the overlay, unseen; it comes back next game
  // (the key that starts that game is not a "got it").
  if (GameOverController* over = GameOverController::current; over && over->ended) {
    if (GameObject* p = panel.Get()) p->SetActive(false);
    return;
  }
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
