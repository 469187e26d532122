#pragma once
// The main menu (the first scene of the game). It opens on the logo and a pulsing text;
// the first key or button press starts the logo's animation, whose end calls
// LogoAnimationFinished(), and the menu's buttons fade in. The buttons start a game
// ("Main"), open the options panel and quit; the options panel goes back.
//
//   MainMenuController  panels and button actions (on the object with the logo's animator)
//   MainMenuFader       the pulsing text; the first key starts the logo animation
//   MainPanelFadeIn     the buttons' fade-in, on "FadeIn"
//   FadeWithImage       a button's label follows the opacity of the button's image
//   LogoPose            the animated logo's placement on the canvas
//
// The buttons' sounds and focus highlight (UISounds, HighlightFix) are the UI kit's
// (content/ui_kit.h), as every screen's are.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "core/messages.h"
#include "menus/screens.h"

namespace lf {

class Animator;
class UIButton;
class UIImage;
class UISelectable;
class UIText;

class MainMenuController : public Component {
  LF_COMPONENT(MainMenuController)

 public:
  static void RegisterMessages(MessageTable<MainMenuController>& m) {
    m.On(msg::kLogoAnimationFinished, &MainMenuController::LogoAnimationFinished);
    m.On(msg::kStartSoloGame, &MainMenuController::StartSoloGame);
    m.On(msg::kStartDailyGame, &MainMenuController::StartDailyGame);
    m.On(msg::kOpenScores, &MainMenuController::OpenScores);
    m.On(msg::kCloseScores, &MainMenuController::CloseScores);
    m.On(msg::kOpenOptionsPanel, &MainMenuController::OpenOptionsPanel);
    m.On(msg::kGoBackToMainPanel, &MainMenuController::GoBackToMainPanel);
    m.On(msg::kQuitGame, &MainMenuController::QuitGame);
  }

  ObjectHandle mainPanel;  ///< carries MainPanelFadeIn
  ObjectHandle optionsPanel;
  ObjectHandle flashingText;  ///< carries MainMenuFader
  Ref<UIButton> playButton;
  Ref<UIButton> optionsOpenButton;
  Ref<UIButton> optionsBackButton;
  /// The first control of the options panel, focused when it opens (optional).
  Ref<UISelectable> optionsFirst;

  ObjectHandle scoresPanel;  ///< carries ScoresPanel
  ObjectHandle dailyPanel;   ///< carries DailyPanel
  ObjectHandle logo;         ///< hidden while a panel covers the menu
  ObjectHandle hint;         ///< the keys' hint at the foot, hidden under the tall panels
  Ref<UIButton> dailyOpenButton;
  Ref<UIButton> scoresOpenButton;
  /// The options panel's CONTROLS, focused again when the controls screen closes.
  Ref<UISelectable> optionsControls;

  void LogoAnimationFinished();
  void StartSoloGame();
  /// Today's daily challenge (UTC), from the daily screen's PLAY.
  void StartDailyGame();
  /// The daily screen: today's date, seed, attempts and best, and PLAY.
  void OpenDaily();
  void CloseDaily();
  void OpenScores();
  void CloseScores();
  void OpenOptionsPanel();
  void GoBackToMainPanel();
  void QuitGame();
  /// The options panel's "CONTROLS": the remapping screen "BindingsScreen" over the menu.
  void OpenControls();
  void CloseControls();

  void OnStart() override;

 private:
  void Focus(UISelectable* s);
  /// The menu's buttons, faded in once (at the logo's end, or at once when the menu opens
  /// on a screen the player came back to).
  void ShowMenuButtons();
  /// Shows `panel` in the menu's place (or the menu itself for a null handle), and names it.
  void Cover(ObjectHandle panel, Screen screen);
  bool buttonsShown_ = false;
};

class MainMenuFader : public Component {
  LF_COMPONENT(MainMenuFader)

 public:
  Ref<UIText> text;
  Color textTargetColor{0.4509804f, 0.1333333f, 0.1490196f, 1};
  Ref<Animator> logoAnimator;

  void OnStart() override;
  void OnUpdate() override;

 private:
  Color At(float t) const;
  Routine FlashOn();
  Routine FlashOff();
};

class MainPanelFadeIn : public Component {
  LF_COMPONENT(MainPanelFadeIn)

 public:
  static void RegisterMessages(MessageTable<MainPanelFadeIn>& m) { m.On(msg::kFadeIn, &MainPanelFadeIn::FadeIn); }

  std::vector<Ref<UIImage>> buttons;  ///< the first one decides when the fade is over

  void FadeIn();
  void OnStart() override;

 private:
  Routine FadeInButtons();
  bool fading_ = false;
};

class FadeWithImage : public Component {
  LF_COMPONENT(FadeWithImage)

 public:
  Ref<UIImage> image;
  Ref<UIText> text;
  void OnUpdate() override;
};

/// Lays the logo's UI rect out from its object's local scale and position, which the
/// logo's animation drives: the size is scaled, and the position moves the anchor by that
/// fraction of the canvas (y down, so a negative y raises the logo).
class LogoPose : public Component {
  LF_COMPONENT(LogoPose)

 public:
  Vec2 baseAnchor{0.5f, 0.4f};
  Vec2 baseSize{400, 60};
  void OnStart() override { Apply(); }
  void OnUpdate() override { Apply(); }
  void Apply();
};

}  // namespace lf
