/*
 * Drives the main menu from the flashing title text to the start of a game. The first key or
 * button press sets the logo's animation going and ends the flashing; LogoAnimationFinished then
 * asks the main panel to fade in and puts the focus on Play. From there the panel methods hide one
 * panel, show another and move the focus to a control on the new one. Many of them also note
 * activity, which restarts the idle clock that would begin a demo.
 */
#include "menus/main_menu.h"

#include <ctime>

#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/render/animation.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"
#include "menus/demo_mode.h"
#include "menus/options_controller.h"
#include "menus/scores_panel.h"
#include "runs/daily.h"
#include "runs/runs.h"
#include "core/messages.h"

namespace lf {

namespace {

// Alpha is 0 here and 1 in both fade targets, so a blended colour's alpha equals its progress and
// the fades can read their position back from it.
constexpr Color kClear{0, 0, 0, 0};

void Show(ObjectHandle h, bool on) {
  if (GameObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

// ---- MainMenuController ----------------------------------------------------------------

void MainMenuController::OnStart() {
  Show(optionsPanel, false);
  Show(scoresPanel, false);
  Runs::BackAtMenu();
}

// A null selectable leaves the focus where it is, whereas SetSelected(nullptr) would clear it.
void MainMenuController::Focus(UISelectable* s) {
  if (EventSystem* es = EventSystem::current(); es && s) es->SetSelected(s);
}

void MainMenuController::LogoAnimationFinished() {
  Send(mainPanel.Get(), msg::kFadeIn, {}, Receiver::Required);
  Show(flashingText, false);
  // Keyboard and controller players start on Play; a mouse or a finger need no focus.
  Focus(playButton.Get());
}

void MainMenuController::StartSoloGame() {
  MenuIdleWatcher::NoteActivity();
  gameObject().scene().LoadScene("Main");
}

void MainMenuController::StartDailyGame() {
  MenuIdleWatcher::NoteActivity();
  // Taken in UTC, so the day changes at the same moment in every time zone.
  Runs::StartDaily(UtcDate(std::time(nullptr)));
  gameObject().scene().LoadScene("Main");
}

void MainMenuController::OpenScores() {
  MenuIdleWatcher::NoteActivity();
  GameObject* panel = scoresPanel.Get();
  // Checked before the main panel is hidden, so a missing scores panel leaves the menu on screen.
  if (!panel) return;
  Show(mainPanel, false);
  // Activated before the focus is chosen: activeInHierarchy is false for anything under an
  // inactive parent.
  panel->SetActive(true);
  if (ScoresPanel* scores = panel->Get<ScoresPanel>()) {
    scores->Refresh();
    // The best run's WATCH first, or BACK on an empty table.
    UISelectable* first = scores->watch[0].Get();
    if (first && first->gameObject().activeInHierarchy()) Focus(first);
    else if (GameObject* back = panel->FindChild("ScoresBackButton")) Focus(back->Get<UIButton>());
  }
}

void MainMenuController::CloseScores() {
  MenuIdleWatcher::NoteActivity();
  Show(scoresPanel, false);
  Show(mainPanel, true);
  Focus(playButton.Get());
}

void MainMenuController::OpenOptionsPanel() {
  MenuIdleWatcher::NoteActivity();
  Show(mainPanel, false);
  Show(optionsPanel, true);
  Focus(optionsFirst.Get());
}

void MainMenuController::GoBackToMainPanel() {
  MenuIdleWatcher::NoteActivity();
  Show(optionsPanel, false);
  Show(mainPanel, true);
  // The volumes are stored the moment the panel closes: a phone may never exit cleanly.
  SaveSettings();
  // Focus returns to the button that opened the panel, not to Play.
  Focus(optionsOpenButton.Get());
}

void MainMenuController::QuitGame() {
  SaveSettings();
  gameObject().scene().Quit();
}

void MainMenuController::OpenControls() {
  MenuIdleWatcher::NoteActivity();
  GameObject* screen = gameObject().scene().Find("BindingsScreen");
  // Leaves the options panel up when there is no screen to replace it.
  if (!screen) return;
  Show(optionsPanel, false);
  Send(screen, msg::kOpen, {}, Receiver::Required);
}

void MainMenuController::CloseControls() {
  MenuIdleWatcher::NoteActivity();
  if (GameObject* screen = gameObject().scene().Find("BindingsScreen"))
    Send(screen, msg::kClose, false, Receiver::Required);
  Show(optionsPanel, true);
  Focus(optionsFirst.Get());
}

// ---- MainMenuFader ---------------------------------------------------------------------

Color MainMenuFader::At(float t) const { return Color::Lerp(kClear, textTargetColor, Clamp(t, 0.0f, 1.0f)); }

void MainMenuFader::OnStart() {
  // A game left from the pause menu arrives with time stopped.
  Time::SetTimeScale(1);
  text = gameObject().Get<UIText>();
  textTargetColor = Color(0.4509804f, 0.1333333f, 0.1490196f, 1);
  if (UIText* t = text.Get()) t->color = kClear;
  // The text was cleared above, so the first flash rises from alpha 0.
  StartRoutine("FlashOn", FlashOn());
}

void MainMenuFader::OnUpdate() {
  Input* in = Input::current();
  if (!in || !in->AnyKeyOrButtonDown()) return;
  if (Animator* a = logoAnimator.Get()) a->SetBool("Animate", true);
  StopAllRoutines();  // the text keeps the colour it has now
  // With updates off, later presses cannot trigger the animation again.
  SetEnabled(false);
}

Routine MainMenuFader::FlashOn() {
  for (;;) {
    UIText* t = text.Get();
    if (!t) co_return;
    if (t->color.a < 1) {
      // Adds scaled time, so a full rise takes one second and a time scale of 0 would freeze it.
      // At clamps the end: 0.99 plus 0.02 gives 1, and the next pass hands over to FlashOff.
      t->color = At(t->color.a + Time::deltaTime());
      co_await NextFrame();
    } else {
      StartRoutine("FlashOff", FlashOff());
      co_return;
    }
  }
}

Routine MainMenuFader::FlashOff() {
  for (;;) {
    UIText* t = text.Get();
    if (!t) co_return;
    if (t->color.a > 0) {
      t->color = At(t->color.a - Time::deltaTime());
      co_await NextFrame();
    } else {
      // The two routines start each other in turn until OnUpdate stops them or the text is gone.
      StartRoutine("FlashOn", FlashOn());
      co_return;
    }
  }
}

// ---- MainPanelFadeIn -------------------------------------------------------------------

void MainPanelFadeIn::OnStart() {
  for (const Ref<UIImage>& r : buttons)
    if (UIImage* image = r.Get()) {
      image->color = kClear;
      image->gameObject().SetActive(false);
    }
}

void MainPanelFadeIn::FadeIn() {
  // Reactivates the buttons before the routine starts, since it passes over inactive ones.
  for (const Ref<UIImage>& r : buttons)
    if (UIImage* image = r.Get()) image->gameObject().SetActive(true);
  StartRoutine("FadeInButtons", FadeInButtons());
}

Routine MainPanelFadeIn::FadeInButtons() {
  for (;;) {
    UIImage* first = buttons.empty() ? nullptr : buttons.front().Get();
    // The first button is the gauge for the whole row: the fade ends once its alpha reaches 1.
    if (!first || !(first->color.a < 1)) co_return;
    for (const Ref<UIImage>& r : buttons) {
      UIImage* image = r.Get();
      // A button that is inactive this frame keeps the alpha it had.
      if (!image || !image->gameObject().activeInHierarchy()) continue;
      float t = Clamp(image->color.a + Time::deltaTime(), 0.0f, 1.0f);
      image->color = Color::Lerp(kClear, Color::White(), t);
    }
    co_await NextFrame();
  }
}

// ---- HighlightFix, FadeWithImage -------------------------------------------------------

void HighlightFix::AttachTo(UISelectable& button) {
  HighlightFix* fix = button.gameObject().Get<HighlightFix>();
  if (!fix) fix = &button.gameObject().Add<HighlightFix>();
  // The callbacks hold a Ref and not the pointer, so they do nothing once the component is gone.
  // Assigning them replaces earlier onPointerEnter and onDeselect hooks.
  Ref<HighlightFix> ref(fix);
  button.onPointerEnter = [ref] {
    if (HighlightFix* h = ref.Get()) h->OnPointerEnter();
  };
  button.onDeselect = [ref] {
    if (HighlightFix* h = ref.Get()) h->OnDeselect();
  };
}

void FadeWithImage::OnUpdate() {
  UIImage* i = image.Get();
  UIText* t = text.Get();
  // Copies the alpha alone, so the label keeps its own hue while it fades with the image.
  if (i && t) t->color.a = i->color.a;
}

// ---- LogoPose --------------------------------------------------------------------------

void LogoPose::Apply() {
  UIRect* r = gameObject().Get<UIRect>();
  if (!r) return;
  Vec2 scale = gameObject().localScale();
  Vec3 at = gameObject().localPosition();
  // The local position is read as a fraction of the parent, not as pixels: a base anchor of (0.5,
  // 0.5) and a position of (0, -0.1) give (0.5, 0.4), a tenth of the parent's height further up.
  // Scale multiplies the base size, so 200 by 100 at 1.5 becomes 300 by 150.
  r->Anchor(baseAnchor + Vec2(at.x, at.y), {0.5f, 0.5f}, {0, 0}, Vec2(baseSize.x * scale.x, baseSize.y * scale.y));
}

// ---- UISounds --------------------------------------------------------------------------

UISounds* UISounds::current = nullptr;

void UISounds::OnEnable() { current = this; }

void UISounds::OnDisable() {
  // Another instance may have been enabled since; clearing only its own pointer keeps that one in
  // place.
  if (current == this) current = nullptr;
}

void UISounds::Play(Cue cue) {
  UISounds* s = current;
  if (!s) return;
  AudioSource* a = cue == Cue::Move ? s->move.Get() : cue == Cue::Confirm ? s->confirm.Get() : s->back.Get();
  if (a) a->Play();
}

void UISounds::Hook(UISelectable& s, Cue click) {
  // Focus moved by code sounds this cue too, as onSelect does not depend on what moved it.
  s.onSelect = [] { Play(Cue::Move); };
  // Uses onPress, which runs before onClick and leaves that free for the button's action. A slider
  // gets the move cue only.
  if (auto* b = dynamic_cast<UIButton*>(&s)) b->onPress = [click] { Play(click); };
}

}  // namespace lf
