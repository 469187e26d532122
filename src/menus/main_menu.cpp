/*
 * Runs the main menu: which panel shows, what has the focus, and the fades of the texts and
 * buttons. The title flashes its prompt until a key or button sets the logo moving, and
 * LogoAnimationFinished then turns the title into the menu. From there the options, scores and
 * daily panels open and close through Cover. Starting a game first records a screen with
 * Screens::ReturnTo, which OnStart reads when the menu is loaded again.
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
#include "menus/daily_panel.h"
#include "menus/demo_mode.h"
#include "menus/options_controller.h"
#include "menus/scores_panel.h"
#include "runs/daily.h"
#include "runs/runs.h"
#include "core/messages.h"

namespace lf {

namespace {

constexpr Color kClear{0, 0, 0, 0};

void Show(ObjectHandle h, bool on) {
  if (GameObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

// ---- MainMenuController ----------------------------------------------------------------

void MainMenuController::OnStart() {
  // A game left from the pause menu arrives with time stopped.
  Time::SetTimeScale(1);
  Show(optionsPanel, false);
  Show(scoresPanel, false);
  Show(dailyPanel, false);
  Runs::BackAtMenu();
  const Screen back = Screens::returnTo();
  // A demo that began on the title also returns with None, so it ends on the title again.
  if (back == Screen::None) {
    Screens::Show(Screen::Title);
    return;
  }
  // Back from a game or a replay: the menu opens where the player left it, the logo rising
  // into its place on its own.
  Show(flashingText, false);
  if (Animator* a = gameObject().Get<Animator>()) a->SetBool("Animate", true);
  if (back == Screen::Scores) OpenScores();
  else if (back == Screen::Daily) OpenDaily();
  else {
    ShowMenuButtons();
    Screens::Show(Screen::Menu);
    Focus(playButton.Get());
  }
}

// A null control or a missing event system leaves the focus as it is, so callers pass Get()
// unchecked.
void MainMenuController::Focus(UISelectable* s) {
  if (EventSystem* es = EventSystem::current(); es && s) es->SetSelected(s);
}

void MainMenuController::ShowMenuButtons() {
  // Cover calls this at every return to the menu, but the fade is sent only once. When OnStart
  // opens SCORES or the daily panel directly, that happens as the panel closes.
  if (buttonsShown_) return;
  buttonsShown_ = true;
  Send(mainPanel.Get(), msg::kFadeIn, {}, Receiver::Required);
}

// An empty handle means the menu itself. Cover({}, Screen::Menu) matches no panel, so all three go
// off and mainPanel and the logo come on; Cover(optionsPanel, Screen::Options) leaves only the
// options on and hides mainPanel and the logo.
void MainMenuController::Cover(ObjectHandle panel, Screen screen) {
  const bool menu = !panel.Get();
  for (ObjectHandle h : {optionsPanel, scoresPanel, dailyPanel})
    if (GameObject* o = h.Get()) o->SetActive(o == panel.Get());
  Show(mainPanel, menu);
  // The tall panels fill the canvas: the logo and the foot's hint would show through.
  Show(logo, menu);
  Show(hint, screen != Screen::Scores && screen != Screen::Daily && screen != Screen::Controls);
  if (menu) ShowMenuButtons();
  Screens::Show(screen);
}

void MainMenuController::LogoAnimationFinished() {
  Show(flashingText, false);
  if (Screens::current() != Screen::Title) return;  // the menu opened on another screen
  ShowMenuButtons();
  Screens::Show(Screen::Menu);
  // Keyboard and controller players start on Play; a mouse or a finger need no focus.
  Focus(playButton.Get());
}

void MainMenuController::StartSoloGame() {
  // A scripted press never shows in the input, so each handler reports itself; otherwise the idle
  // countdown would run on towards the demo.
  MenuIdleWatcher::NoteActivity();
  Screens::ReturnTo(Screen::Menu);
  gameObject().scene().LoadScene("Main");
}

void MainMenuController::StartDailyGame() {
  MenuIdleWatcher::NoteActivity();
  Screens::ReturnTo(Screen::Daily);
  Runs::StartDaily(UtcDate(std::time(nullptr)));
  gameObject().scene().LoadScene("Main");
}

void MainMenuController::OpenDaily() {
  MenuIdleWatcher::NoteActivity();
  GameObject* panel = dailyPanel.Get();
  // Checked before Cover, which would take an empty handle for a return to the menu.
  if (!panel) return;
  Cover(dailyPanel, Screen::Daily);
  if (DailyPanel* daily = panel->Get<DailyPanel>()) {
    // Read again at each opening, so the date and the attempts are not left over from the last
    // one.
    daily->Refresh();
    Focus(daily->playButton.Get());
  }
}

void MainMenuController::CloseDaily() {
  MenuIdleWatcher::NoteActivity();
  Cover({}, Screen::Menu);
  // The focus goes back to the button that opened the panel, or to Play where there is no such
  // button.
  Focus(dailyOpenButton.Get() ? static_cast<UISelectable*>(dailyOpenButton.Get()) : playButton.Get());
}

void MainMenuController::OpenScores() {
  MenuIdleWatcher::NoteActivity();
  GameObject* panel = scoresPanel.Get();
  if (!panel) return;
  Cover(scoresPanel, Screen::Scores);
  if (ScoresPanel* scores = panel->Get<ScoresPanel>()) scores->ShowTab(scores->shownTab());
}

void MainMenuController::CloseScores() {
  MenuIdleWatcher::NoteActivity();
  Cover({}, Screen::Menu);
  Focus(scoresOpenButton.Get() ? static_cast<UISelectable*>(scoresOpenButton.Get()) : playButton.Get());
}

void MainMenuController::OpenOptionsPanel() {
  MenuIdleWatcher::NoteActivity();
  Cover(optionsPanel, Screen::Options);
  Focus(optionsFirst.Get());
}

void MainMenuController::GoBackToMainPanel() {
  MenuIdleWatcher::NoteActivity();
  Cover({}, Screen::Menu);
  // The volumes are stored the moment the panel closes: a phone may never exit cleanly.
  SaveSettings();
  Focus(optionsOpenButton.Get());
}

void MainMenuController::QuitGame() {
  SaveSettings();
  gameObject().scene().Quit();
}

void MainMenuController::OpenControls() {
  MenuIdleWatcher::NoteActivity();
  // The bindings screen is found by name and is not one of the panels Cover switches, so the
  // options, logo and hint are hidden by hand. If it is not in the scene, the options stay open.
  GameObject* screen = gameObject().scene().Find("BindingsScreen");
  if (!screen) return;
  Show(optionsPanel, false);
  Show(logo, false);
  Show(hint, false);
  Screens::Show(Screen::Controls);
  Send(screen, msg::kOpen, {}, Receiver::Required);
}

void MainMenuController::CloseControls() {
  MenuIdleWatcher::NoteActivity();
  if (GameObject* screen = gameObject().scene().Find("BindingsScreen"))
    Send(screen, msg::kClose, false, Receiver::Required);
  // Brings back the options panel and the hint; the logo stays hidden, as it was under the
  // options.
  Cover(optionsPanel, Screen::Options);
  // Back on the button that opened the screen.
  Focus(optionsControls.Get() ? optionsControls.Get() : optionsFirst.Get());
}

// ---- MainMenuFader ---------------------------------------------------------------------

Color MainMenuFader::At(float t) const { return Color::Lerp(kClear, textTargetColor, Clamp(t, 0.0f, 1.0f)); }

void MainMenuFader::OnStart() {
  // A game left from the pause menu arrives with time stopped.
  Time::SetTimeScale(1);
  text = gameObject().Get<UIText>();
  // The target's alpha must be 1: At() then gives an alpha equal to t, which the flash routines
  // read back as their progress. With a target alpha of 0.5, FlashOn would never reach 1 and never
  // hand over to FlashOff.
  textTargetColor = Color(0.4509804f, 0.1333333f, 0.1490196f, 1);
  if (UIText* t = text.Get()) t->color = kClear;
  StartRoutine("FlashOn", FlashOn());
}

void MainMenuFader::OnUpdate() {
  Input* in = Input::current();
  if (!in || !in->AnyKeyOrButtonDown()) return;
  if (Animator* a = logoAnimator.Get()) a->SetBool("Animate", true);
  StopAllRoutines();  // the text keeps the colour it has now
  // One press is enough: once disabled, later presses no longer reach the animator from here.
  SetEnabled(false);
}

Routine MainMenuFader::FlashOn() {
  for (;;) {
    UIText* t = text.Get();
    if (!t) co_return;
    if (t->color.a < 1) {
      // The alpha is the fade's only clock, so a fade takes about one second of game time and
      // stands still while time is stopped. From 0.98, a step of 0.05 gives 1.03, which At()
      // clamps to 1, and the next pass starts FlashOff.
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
      // Each routine starts the other and ends, so only one of them changes the colour at a time.
      StartRoutine("FlashOn", FlashOn());
      co_return;
    }
  }
}

// ---- MainPanelFadeIn -------------------------------------------------------------------

void MainPanelFadeIn::OnStart() {
  if (fading_) return;  // told to fade in before its first run (the menu opened past the title)
  for (const Ref<UIImage>& r : buttons)
    if (UIImage* image = r.Get()) {
      image->color = kClear;
      image->gameObject().SetActive(false);
    }
}

void MainPanelFadeIn::FadeIn() {
  // Set before anything else, so that an OnStart still to come does not hide the buttons again.
  fading_ = true;
  for (const Ref<UIImage>& r : buttons)
    if (UIImage* image = r.Get()) image->gameObject().SetActive(true);
  StartRoutine("FadeInButtons", FadeInButtons());
}

Routine MainPanelFadeIn::FadeInButtons() {
  for (;;) {
    UIImage* first = buttons.empty() ? nullptr : buttons.front().Get();
    // The first button times the fade for all. If it is already opaque, because OnStart never
    // cleared it, the buttons simply appear without a fade.
    if (!first || !(first->color.a < 1)) co_return;
    for (const Ref<UIImage>& r : buttons) {
      UIImage* image = r.Get();
      // A hidden button keeps the alpha it had, and the fade cannot finish while the first one is
      // hidden.
      if (!image || !image->gameObject().activeInHierarchy()) continue;
      float t = Clamp(image->color.a + Time::deltaTime(), 0.0f, 1.0f);
      image->color = Color::Lerp(kClear, Color::White(), t);
    }
    co_await NextFrame();
  }
}

// ---- FadeWithImage ---------------------------------------------------------------------

void FadeWithImage::OnUpdate() {
  UIImage* i = image.Get();
  UIText* t = text.Get();
  // Only the alpha is copied, so the text fades along with its image but keeps its own colour.
  if (i && t) t->color.a = i->color.a;
}

// ---- LogoPose --------------------------------------------------------------------------

void LogoPose::Apply() {
  UIRect* r = gameObject().Get<UIRect>();
  if (!r) return;
  Vec2 scale = gameObject().localScale();
  Vec3 at = gameObject().localPosition();
  // The object's local position and scale are turned into a rect: the position shifts the anchor,
  // in fractions of the parent, and the scale multiplies the base size. A base anchor of (0.5,
  // 0.3) with position (0, -0.1) gives (0.5, 0.2), and a 100 by 40 base at scale 2 becomes 200 by
  // 80.
  r->Anchor(baseAnchor + Vec2(at.x, at.y), {0.5f, 0.5f}, {0, 0}, Vec2(baseSize.x * scale.x, baseSize.y * scale.y));
}

}  // namespace lf
