// The main menu scene and the menu pieces of the game scene, built in code.
#include "content/scenes/menu.h"

#include <algorithm>

#include <string>

#include "content/layer_setup.h"
#include "content/scenes/score_screens.h"
#include "content/sound/sounds.h"
#include "content/ui_kit.h"
#include "content/world_screens.h"
#include "core/types.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"
#include "menus/demo_mode.h"
#include "menus/main_menu.h"
#include "menus/menu_hint.h"
#include "menus/options_controller.h"
#include "menus/pause_guard.h"
#include "menus/pause_menu.h"
#include "menus/scores_panel.h"
#include "core/messages.h"

namespace lf::content {

namespace {

using ui::Centred;

struct MenuButton {
  UIButton* button;
  UIImage* image;
  UIText* label;
};

// A kit button that plays the menu's cues.
MenuButton Button(GameObject& parent, const char* name, std::string_view label, Vec2 anchor, Vec2 pos, Vec2 size,
                  std::function<void()> onClick, UISounds::Cue cue = UISounds::Cue::Confirm) {
  UIButton& b = ui::MenuButton(parent, name, label, Centred(anchor, pos, size), std::move(onClick), cue);
  return {&b, b.gameObject().Get<UIImage>(), ui::ButtonLabel(b)};
}

/// Calls `Method` on the component when the button is pressed. The method is part of the
/// type, so the callback holds one reference and fits inside its std::function.
template <auto Method, class T>
std::function<void()> Call(T& target) {
  Ref<T> ref(&target);
  return [ref] {
    if (T* t = ref.Get()) (t->*Method)();
  };
}

/// The same for an option's setter that takes a slider's value.
template <void (OptionsController::*Set)(float)>
std::function<void(float)> SetOption(OptionsController& target) {
  Ref<OptionsController> ref(&target);
  return [ref](float v) {
    if (OptionsController* t = ref.Get()) (t->*Set)(v);
  };
}

/// Sends `message` (one of the game's message constants, kept by address) to the object.
std::function<void()> Message(GameObject& target, const msg::Message& message) {
  ObjectHandle h = target.handle();
  const msg::Message* m = &message;
  return [h, m] {
    if (GameObject* o = h.Get()) Send(o, *m, {}, Receiver::Required);
  };
}
std::function<void()> Message(GameObject& target, msg::Message&& message) = delete;

// The logo's animation: at rest until "Animate"; then a punch and a rise to the top of
// the screen, ending in LogoAnimationFinished on the menu's root.
const AnimatorController& LogoController() {
  static const AnimatorController controller = [] {
    AnimatorController c;
    AnimationClip idle;
    idle.name = "LogoIdle";
    idle.target = "Logo";
    idle.length = 1;
    idle.scaleKeys = {{0, {1, 1}}};
    idle.positionKeys = {{0, {0, 0}}};
    c.AddState("Idle", std::move(idle));
    AnimationClip intro;
    intro.name = "LogoIntro";
    intro.target = "Logo";
    intro.loop = false;
    intro.length = 1.0f;
    intro.scaleKeys = {{0, {1, 1}}, {0.12f, {1.18f, 1.18f}}, {0.3f, {0.96f, 0.96f}}, {0.45f, {1, 1}}};
    intro.positionKeys = {{0, {0, 0}}, {0.35f, {0, 0}}, {0.9f, {0, -0.2f}}};
    intro.AddEvent(0.95f, std::string(msg::kLogoAnimationFinished.name));
    c.AddState("Intro", std::move(intro));
    c.AddBool("Animate");
    c.AddTransition("Idle", "Intro").WhenBool("Animate", true);
    return c;
  }();
  return controller;
}

void AddFloor(Scene& scene) {
  SetUpSortingLayers();
  const Sprite* floor = SpriteLibrary::Get("Floor");
  GameObject& arena = scene.CreateObject("MenuFloor");
  for (int x = -26; x < 26; x++)
    for (int y = -13; y < 13; y++) {
      GameObject& cell = scene.CreateObject("Floor", &arena);
      cell.SetLocalPosition(Vec2(float(x), float(y)));
      SpriteRenderer& sr = cell.Add<SpriteRenderer>();
      sr.sprite = floor;
      sr.SetSortingLayer(sorting::kBottomLayer);
    }
  if (Engine* e = Engine::current()) {
    CameraSystem& cam = e->camera();
    cam.SetTarget(ObjectHandle{});
    cam.ClearBounds();
    cam.SetCenter(Vec2(0, 0));
  }
}

void AddSounds(GameObject& root) {
  Scene& scene = root.scene();
  UISounds& sounds = root.Add<UISounds>();
  auto source = [&](const char* name) {
    GameObject& o = scene.CreateObject(name, &root);
    AudioSource& a = o.Add<AudioSource>();
    a.clip = sound::Find(name);
    return Ref<AudioSource>(&a);
  };
  sounds.move = source("UIMove");
  sounds.confirm = source("UIConfirm");
  sounds.back = source("UIBack");
}

// The menu's own music: a plain looping source, gone with the menu, so that a new game
// starts its own music loop afresh.
void AddMenuMusic(Scene& scene) {
  GameObject& music = scene.CreateObject("MenuMusic");
  AudioSource& source = music.Add<AudioSource>();
  source.clip = &sound::Music();
  source.loop = true;
  source.playOnAwake = true;
  source.bus = Bus::Music;
}

// The options window, a grid read left to right, top to bottom: the three sliders, then
// the switches in two columns (three where two would stand taller than the screen: a phone
// held sideways), then BACK. `back` leaves it (the button and backing out), `controls`
// opens the remapping screen. Returns the panel (shown by its owner).
GameObject& AddOptionsPanel(GameObject& root, OptionsController& options, std::function<void()> back,
                            std::function<void()> controls, UIButton** backButton = nullptr) {
  // The rows from the top. On a touch screen the sliders and buttons grow to a thumb's size
  // and the steps between them with them, the title moving over the sliders' names to leave
  // the panel room.
  const Vec2 sliderSize = ui::Target({252, 22}), cellSize = ui::Target({216, 30});
  const bool thumbs = ui::TouchTargetSide() > 0;
  const float gap = thumbs ? 4 : 8;
  const float sliderPitch = std::max(30.0f, sliderSize.y + gap);
  const float slidersY[] = {50, 50 + sliderPitch, 50 + 2 * sliderPitch};
  const float cellPitch = std::max(36.0f, cellSize.y + gap);
  const float cell0 = slidersY[2] + std::max(38.0f, (sliderSize.y + cellSize.y) / 2 + gap);
  constexpr int kSwitches = 8;  // seven switches and the world boards' note
  const float columnPitch = cellSize.x + 12;
  const Vec2 canvas = Engine::current() ? Engine::current()->renderer().canvasSize() : Vec2(1280, 720);
  auto backYWith = [&](int columns) {
    const int rows = (kSwitches + columns - 1) / columns;
    return cell0 + float(rows - 1) * cellPitch + std::max(36.0f, cellSize.y + gap);
  };
  const float bottom = cellSize.y / 2 + 11;  // BACK's lower half and the margin under it
  const int columns = backYWith(2) + bottom > canvas.y - 8 && 3 * columnPitch + 12 <= canvas.x ? 3 : 2;
  const float backY = backYWith(columns);
  const float width = std::max(480.0f, float(columns) * columnPitch + 12);
  GameObject& panel = ui::Panel(root, "OptionsPanel", Centred({0.5f, 0.5f}, {0, 0}, {width, backY + bottom}));
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  // The sliders' names and the sliders, from the panel's middle.
  const float nameX = -146, sliderX = 74;
  const ui::Spot titleAt =
      thumbs ? Centred({0.5f, 0}, {nameX, 18}, {148, 24}) : Centred({0.5f, 0}, {0, 18}, {width - 40, 24});
  ui::Label(panel, "OptionsTitle", "OPTIONS", titleAt, 2, ui::kDim);

  auto slider = [&](const char* label, const char* name, float y, std::function<void(float)> onChanged) {
    UIText& text = ui::Label(panel, "SliderLabel", label, Centred({0.5f, 0}, {nameX, y}, {148, 24}), 2, ui::kText,
                             TextAlign::Left);
    UISlider& s = ui::Slider(panel, name, Centred({0.5f, 0}, {sliderX, y}, sliderSize), std::move(onChanged));
    UISounds::Hook(s);
    return std::pair<UISlider*, UIText*>(&s, &text);
  };
  auto sound = slider("SOUND 100%", "SFXSlider", slidersY[0], SetOption<&OptionsController::SfxVol>(options));
  options.sfxSlider = sound.first;
  options.sfxLabel = sound.second;
  auto music = slider("MUSIC 100%", "MusicSlider", slidersY[1], SetOption<&OptionsController::MusVol>(options));
  options.musSlider = music.first;
  options.musLabel = music.second;
  auto shake = slider("SHAKE 100%", "ShakeSlider", slidersY[2], SetOption<&OptionsController::ScreenShake>(options));
  options.shakeSlider = shake.first;
  options.shakeLabel = shake.second;

  // The switches fill the grid in reading order, `slot` from 0.
  auto at = [&](int slot) {
    const int column = slot % columns, row = slot / columns;
    return Vec2((float(column) - float(columns - 1) / 2) * columnPitch, cell0 + float(row) * cellPitch);
  };
  auto cell = [&](const char* name, const char* label, int slot, std::function<void()> onClick,
                  UISounds::Cue cue = UISounds::Cue::Confirm) {
    return Button(panel, name, label, {0.5f, 0}, at(slot), cellSize, std::move(onClick), cue);
  };
  options.fullscreenLabel =
      cell("FullscreenButton", "FULLSCREEN: OFF", 0, Call<&OptionsController::ToggleFullscreen>(options)).label;
  options.vsyncLabel = cell("VsyncButton", "VSYNC: ON", 1, Call<&OptionsController::ToggleVsync>(options)).label;
  options.uiScaleLabel =
      cell("UIScaleButton", "UI SCALE: AUTO", 2, Call<&OptionsController::CycleUiScale>(options)).label;
  options.flashingLabel =
      cell("FlashingButton", "FLASHING: FULL", 3, Call<&OptionsController::ToggleReducedFlashing>(options)).label;
  options.shotsLabel =
      cell("ShotsButton", "SHOTS: STANDARD", 4, Call<&OptionsController::ToggleColourSafeShots>(options)).label;
  UIButton* controlsButton = cell("ControlsButton", "CONTROLS", 5, std::move(controls)).button;
  options.controlsButton = controlsButton;
  MenuButton world =
      cell("WorldBoardsButton", "WORLD BOARDS: OFF", 6, Call<&OptionsController::ToggleWorldBoards>(options));
  options.worldLabel = world.label;
  ui::Label(panel, "WorldBoardsNote", "SENDS: NAME, RUNS", Centred({0.5f, 0}, at(7), {cellSize.x, 16}),
            ui::Metrics().text, ui::kDim);
  MenuButton b =
      Button(panel, "BackButton", "BACK", {0.5f, 0}, {0, backY}, cellSize, std::move(back), UISounds::Cue::Back);
  AddNameKeyboard(root, panel, options, world.button);
  // Backing out does what BACK does, with its cue; the callback holds the button, so it
  // fits inside its std::function.
  group.onCancel = [button = Ref<UIButton>(b.button)] {
    UISounds::Play(UISounds::Cue::Back);
    if (UIButton* bb = button.Get(); bb && bb->onClick) bb->onClick();
  };
  if (backButton) *backButton = b.button;
  return panel;
}

// The controls screen as this screen needs it: thumb-sized, paged to the canvas and with
// its TOUCH tab on a touch screen; the desktop's layout elsewhere.
void BuildControlsScreen(GameObject& root) {
  BindingsScreen::Layout layout;
  layout.targetSide = ui::TouchTargetSide();
  layout.touch = layout.targetSide > 0;
  if (Engine* e = Engine::current()) layout.canvasHeight = e->renderer().canvasSize().y;
  BindingsScreen::BuildBindingsScreen(root, layout);
}

}  // namespace

// Over a hundred lines on purpose: scene data, the menu's objects laid out top to bottom.
void BuildMenuScene(Scene& scene) {
  ApplyStoredSettings();
  AddFloor(scene);
  AddMenuMusic(scene);

  const Vec2 canvas = Engine::current() ? Engine::current()->renderer().canvasSize() : Vec2(1280, 720);
  const float logoScale = canvas.y >= 600 ? 3.0f : 2.0f;

  GameObject& root = ui::Canvas("MainMenu", nullptr, 10);
  MainMenuController& menu = root.Add<MainMenuController>();
  OptionsController& options = root.Add<OptionsController>();
  if (Engine* e = Engine::current()) options.mixer = &e->mixer();
  root.Add<MenuIdleWatcher>();
  root.Add<WindowSettingsKeeper>();
  AddSounds(root);

  ui::Panel(root, "Veil", {}, ui::kVeil).Get<UIRect>()->Stretch();

  // The logo: the animator on the root drives the child "Logo" and calls the root back.
  GameObject& logo =
      ui::Image(root, "Logo", Centred({0.5f, 0.4f}, {0, 0}, {200 * logoScale, 30 * logoScale}), "Logo").gameObject();
  LogoPose& pose = logo.Add<LogoPose>();
  pose.baseAnchor = {0.5f, 0.4f};
  pose.baseSize = {200 * logoScale, 30 * logoScale};
  Animator& animator = root.Add<Animator>();
  animator.controller = &LogoController();

  // The pulsing words sit on a pale plate, so the dark red of the pulse reads.
  GameObject& plate =
      ui::Panel(root, "PressAnyKeyPlate", Centred({0.5f, 0.64f}, {0, 0}, {300, 34}), Color(0.72f, 0.77f, 0.82f, 0.9f));
  // Under the pulse the same words stay in a steady dark ink: the pulse only tints them
  // red, so they read at every moment of it.
  ui::Label(plate, "PressAnyKeyInk", "TAP OR PRESS ANY KEY", Centred({0.5f, 0.5f}, {0, 0}, {300, 34}), 2,
            Color(0.06f, 0.07f, 0.1f, 1));
  UIText& words = ui::Label(plate, "FlashingText", "TAP OR PRESS ANY KEY", Centred({0.5f, 0.5f}, {0, 0}, {300, 34}), 2,
                            Color::White());
  GameObject& flashing = words.gameObject();
  MainMenuFader& fader = flashing.Add<MainMenuFader>();
  fader.logoAnimator = &animator;
  menu.flashingText = plate.handle();

  GameObject& main = ui::Element(root, "MainPanel", Centred({0.5f, 0.67f}, {0, 0}, {260, 200}));
  main.Add<UICanvasGroup>();
  MainPanelFadeIn& fade = main.Add<MainPanelFadeIn>();
  menu.mainPanel = main.handle();
  struct Entry {
    const char* name;
    const char* label;
    const msg::Message* message;
  };
  const Entry entries[] = {{"PlayButton", "PLAY", &msg::kStartSoloGame},
                           {"DailyButton", "DAILY", nullptr},
                           {"ScoresButton", "SCORES", &msg::kOpenScores},
                           {"OptionsButton", "OPTIONS", &msg::kOpenOptionsPanel},
                           {"QuitButton", "QUIT", &msg::kQuitGame}};
#ifdef __EMSCRIPTEN__
  const int shown = 4;  // a page is left by closing its tab: no QUIT
#else
  const int shown = 5;
#endif
  // A column about the panel's middle; on a touch screen the buttons (and the steps between
  // them) grow to a thumb's size.
  const Vec2 buttonSize = ui::Target({240, 32});
  const float pitch = buttonSize.y + 6;
  for (int i = 0; i < shown; i++) {
    MenuButton b =
        Button(main, entries[i].name, entries[i].label, {0.5f, 0.5f}, {0, pitch * (float(i) - 2)}, buttonSize,
               entries[i].message ? Message(root, *entries[i].message) : Call<&MainMenuController::OpenDaily>(menu));
    fade.buttons.push_back(b.image);
    FadeWithImage& f = b.label->gameObject().Add<FadeWithImage>();
    f.image = b.image;
    f.text = b.label;
    b.label->color.a = 0;
    if (i == 0) menu.playButton = b.button;
    if (i == 1) menu.dailyOpenButton = b.button;
    if (i == 2) menu.scoresOpenButton = b.button;
    if (i == 3) menu.optionsOpenButton = b.button;
  }

  // SCORES and the daily screen, in place of the buttons.
  menu.scoresPanel = BuildScoresPanel(root, Message(root, msg::kCloseScores)).handle();
  menu.dailyPanel =
      BuildDailyPanel(root, Message(root, msg::kStartDailyGame), Call<&MainMenuController::CloseDaily>(menu)).handle();
  if (GameObject* scoresPanel = menu.scoresPanel.Get())
    if (GameObject* dailyPanel = menu.dailyPanel.Get()) AddWorldTabs(*scoresPanel, *dailyPanel);
  menu.logo = logo.handle();

  GameObject& optionsPanel = AddOptionsPanel(root, options, Call<&MainMenuController::GoBackToMainPanel>(menu),
                                             Call<&MainMenuController::OpenControls>(menu));
  menu.optionsPanel = optionsPanel.handle();
  menu.optionsFirst = Ref<UISelectable>(options.sfxSlider.Get());
  menu.optionsControls = Ref<UISelectable>(options.controlsButton.Get());
  MenuHint& hint = root.Add<MenuHint>();
  hint.words = "ARROWS: CHOOSE   ENTER: CONFIRM   ESC: BACK";
  hint.label =
      &ui::Label(root, "Hint", hint.words, Centred({0.5f, 1}, {0, -12}, {620, 16}), ui::Metrics().text, ui::kDim);
  menu.hint = hint.label->gameObject().handle();

  GameObject& bindings = scene.CreateObject("BindingsScreen");
  BuildControlsScreen(bindings);
  bindings.Get<BindingsScreen>()->onBack = Call<&MainMenuController::CloseControls>(menu);
}

Vec2 PauseMenuButtonSize() { return ui::Target({220, 44}); }

float PauseMenuRowY(int row) {
  // Rows 50 apart about a middle 55 below the panel's; a thumb's buttons take more.
  const float pitch = std::max(50.0f, PauseMenuButtonSize().y + 6);
  if (row < 0) return PauseMenuRowY(0) - PauseMenuButtonSize().y / 2 - 48;
  return 55 + (float(row) - 1.5f) * pitch;
}

void AddPauseMenuExits(Scene& scene, GameObject& pauseRoot) {
  ApplyStoredSettings();
  GameObject* panel = pauseRoot.FindChild("PauseMenu");
  if (panel) {
    // Under the panel's resume button, in its look.
    auto button = [&](const char* name, const char* label, int row, const msg::Message& message) {
      ui::Button(*panel, name, label, Centred({0.5f, 0.5f}, {0, PauseMenuRowY(row)}, PauseMenuButtonSize()),
                 Message(pauseRoot, message));
    };
    button("PauseOptionsButton", "OPTIONS", 1, msg::kOpenOptions);
    button("BindingsButton", "CONTROLS", 2, msg::kOpenBindingsScreen);
    button("QuitToMenuButton", "QUIT TO MENU", 3, msg::kQuitGame);
  }

  // The same options as the main menu's, over the paused game.
  OptionsController& options = pauseRoot.Add<OptionsController>();
  if (Engine* e = Engine::current()) options.mixer = &e->mixer();
  GameObject& optionsPanel = AddOptionsPanel(pauseRoot, options, Message(pauseRoot, msg::kCloseOptions),
                                             Message(pauseRoot, msg::kOpenBindingsScreen));
  if (PauseMenuController* menu = pauseRoot.Get<PauseMenuController>()) {
    menu->optionsPanel = optionsPanel.handle();
    menu->optionsFirst = Ref<UISelectable>(options.sfxSlider.Get());
  }
  optionsPanel.SetActive(false);

  GameObject& bindings = scene.CreateObject("BindingsScreen");
  BuildControlsScreen(bindings);
  bindings.Get<BindingsScreen>()->onBack = Message(pauseRoot, msg::kCloseBindingsScreen);

  // The reconnect prompt, over the pause panel.
  GameObject& guardRoot = ui::Canvas("PauseGuard", nullptr, 60, false);
  guardRoot.Add<WindowSettingsKeeper>();
  PauseGuard& guard = guardRoot.Add<PauseGuard>();
  guardRoot.Add<ArenaPointer>();
  GameObject& prompt = ui::Panel(guardRoot, "ReconnectPrompt", Centred({0.5f, 0.12f}, {0, 0}, {520, 44}),
                                 Color(0.35f, 0.12f, 0.08f, 0.92f));
  ui::Label(prompt, "ReconnectText", "CONTROLLER DISCONNECTED", Centred({0.5f, 0.5f}, {0, -8}, {500, 16}), 2,
            ui::kGold);
  ui::Label(prompt, "ReconnectHint", "reconnect it, or resume with any other controls",
            Centred({0.5f, 0.5f}, {0, 12}, {500, 12}), 1, ui::kText);
  guard.reconnectPrompt = prompt.handle();

  if (DemoMode::active()) {
    GameObject& demo = ui::Canvas("DemoOverlay", nullptr, 40, false);
    demo.Add<DemoModeController>();
    ui::Image(demo, "DemoLogo", Centred({0.5f, 0.16f}, {0, 0}, {400, 60}), "Logo");
    GameObject& plate = ui::Panel(demo, "DemoPlate", Centred({0.5f, 0.86f}, {0, 0}, {360, 34}), ui::kPlate);
    ui::Label(plate, "DemoText", "DEMO - PRESS ANY KEY", Centred({0.5f, 0.5f}, {0, 0}, {360, 34}), 2);
  }
}

}  // namespace lf::content
