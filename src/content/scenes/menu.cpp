// The main menu scene and the menu pieces of the game scene, built in code.
#include "content/scenes/menu.h"

#include <string>

#include "content/layer_setup.h"
#include "content/sound/sounds.h"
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
#include "menus/options_controller.h"
#include "menus/pause_guard.h"
#include "menus/pause_menu.h"

namespace lf::content {

namespace {

constexpr Color kVeil{0.03f, 0.04f, 0.07f, 0.72f};
constexpr Color kWindow{0.07f, 0.09f, 0.13f, 0.96f};
constexpr Color kText{0.90f, 0.95f, 1.0f, 1};
constexpr Color kDim{0.55f, 0.64f, 0.74f, 1};
// Buttons are a white image tinted by the state colours: slate at rest, teal with the focus.
constexpr Color kButtonNormal{0.16f, 0.22f, 0.30f, 1};
constexpr Color kButtonFocus{0.16f, 0.50f, 0.56f, 1};
constexpr Color kButtonPressed{0.10f, 0.34f, 0.40f, 1};

GameObject& Child(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.Add<UIRect>().Anchor(anchor, {0.5f, 0.5f}, pos, size);
  return o;
}

UIText& Text(GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size, int scale,
             Color color = kText, TextAlign align = TextAlign::Center) {
  GameObject& o = Child(parent, name, anchor, pos, size);
  UIText& t = o.Add<UIText>();
  t.SetText(text);
  t.scale = scale;
  t.color = color;
  t.align = align;
  return t;
}

struct MenuButton {
  UIButton* button;
  UIImage* image;
  UIText* label;
};

MenuButton Button(GameObject& parent, const char* name, std::string_view label, Vec2 anchor, Vec2 pos, Vec2 size,
                  std::function<void()> onClick, UISounds::Cue cue = UISounds::Cue::Confirm) {
  GameObject& o = Child(parent, name, anchor, pos, size);
  UIImage& image = o.Add<UIImage>();
  image.color = Color::White();
  UIButton& b = o.Add<UIButton>();
  b.normalColor = kButtonNormal;
  b.highlightedColor = kButtonFocus;
  b.pressedColor = kButtonPressed;
  b.onClick = std::move(onClick);
  HighlightFix::AttachTo(b);
  UISounds::Hook(b, cue);
  GameObject& l = parent.scene().CreateObject("Label", &o);
  l.Add<UIRect>().Stretch(2);
  UIText& t = l.Add<UIText>();
  t.SetText(label);
  t.scale = 2;
  t.color = kText;
  return {&b, &image, &t};
}

/// Calls `method` (a registered message) on the component's object when the button is pressed.
template <class T>
std::function<void()> Call(T& target, void (T::*method)()) {
  Ref<T> ref(&target);
  return [ref, method] {
    if (T* t = ref.Get()) (t->*method)();
  };
}

std::function<void()> Message(GameObject& target, const char* message) {
  ObjectHandle h = target.handle();
  return [h, message] {
    if (GameObject* o = h.Get()) Send(o, message, {}, Receiver::Required);
  };
}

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
    intro.AddEvent(0.95f, "LogoAnimationFinished");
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

void AddOptionsPanel(GameObject& root, MainMenuController& menu, OptionsController& options) {
  Scene& scene = root.scene();
  GameObject& panel = Child(root, "OptionsPanel", {0.5f, 0.64f}, {0, 0}, {480, 214});
  panel.Add<UIImage>().color = kWindow;
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  group.onCancel = [ref = Ref<MainMenuController>(&menu)] {
    UISounds::Play(UISounds::Cue::Back);
    if (MainMenuController* m = ref.Get()) m->GoBackToMainPanel();
  };
  menu.optionsPanel = panel.handle();
  Text(panel, "OptionsTitle", "OPTIONS", {0.5f, 0}, {0, 20}, {440, 24}, 2, kDim);

  auto slider = [&](const char* label, const char* name, float y, void (OptionsController::*set)(float)) {
    Text(panel, "SliderLabel", label, {0, 0}, {84, y}, {128, 24}, 2, kText, TextAlign::Left);
    GameObject& o = Child(panel, name, {0, 0}, {304, y}, {272, 22});
    UISlider& s = o.Add<UISlider>();
    s.SetValueWithoutNotify(1);
    s.highlightedColor = Color(0.55f, 1.0f, 1.0f, 1);
    s.onValueChanged = [ref = Ref<OptionsController>(&options), set](float v) {
      if (OptionsController* c = ref.Get()) (c->*set)(v);
    };
    UISounds::Hook(s);
    return &s;
  };
  options.sfxSlider = slider("SOUND", "SFXSlider", 58, &OptionsController::SfxVol);
  options.musSlider = slider("MUSIC", "MusicSlider", 94, &OptionsController::MusVol);
  menu.optionsFirst = Ref<UISelectable>(options.sfxSlider.Get());

  MenuButton full = Button(panel, "FullscreenButton", "FULLSCREEN: OFF", {0.5f, 0}, {-114, 136}, {216, 30},
                           Call(options, &OptionsController::ToggleFullscreen));
  MenuButton vsync = Button(panel, "VsyncButton", "VSYNC: ON", {0.5f, 0}, {114, 136}, {216, 30},
                            Call(options, &OptionsController::ToggleVsync));
  options.fullscreenLabel = full.label;
  options.vsyncLabel = vsync.label;
  Button(panel, "ControlsButton", "CONTROLS", {0.5f, 0}, {-114, 180}, {216, 30},
         Call(menu, &MainMenuController::OpenControls));
  MenuButton back = Button(panel, "BackButton", "BACK", {0.5f, 0}, {114, 180}, {216, 30},
                           Message(root, "GoBackToMainPanel"), UISounds::Cue::Back);
  menu.optionsBackButton = back.button;
  (void)scene;
}

}  // namespace

void BuildMenuScene(Scene& scene) {
  ApplyStoredSettings();
  AddFloor(scene);
  AddMenuMusic(scene);

  const Vec2 canvas = Engine::current() ? Engine::current()->renderer().canvasSize() : Vec2(1280, 720);
  const float logoScale = canvas.y >= 600 ? 3.0f : 2.0f;

  GameObject& root = scene.CreateObject("MainMenu");
  root.Add<UIRect>().Stretch();
  root.Add<UICanvas>().sortOrder = 10;
  root.Add<EventSystem>();
  MainMenuController& menu = root.Add<MainMenuController>();
  OptionsController& options = root.Add<OptionsController>();
  if (Engine* e = Engine::current()) options.mixer = &e->mixer();
  root.Add<MenuIdleWatcher>();
  root.Add<WindowSettingsKeeper>();
  AddSounds(root);

  GameObject& veil = Child(root, "Veil", {0.5f, 0.5f}, {0, 0}, {0, 0});
  veil.Get<UIRect>()->Stretch();
  veil.Add<UIImage>().color = kVeil;

  // The logo: the animator on the root drives the child "Logo" and calls the root back.
  GameObject& logo = Child(root, "Logo", {0.5f, 0.4f}, {0, 0}, {200 * logoScale, 30 * logoScale});
  logo.Add<UIImage>().sprite = SpriteLibrary::Get("Logo");
  LogoPose& pose = logo.Add<LogoPose>();
  pose.baseAnchor = {0.5f, 0.4f};
  pose.baseSize = {200 * logoScale, 30 * logoScale};
  Animator& animator = root.Add<Animator>();
  animator.controller = &LogoController();

  // The pulsing words sit on a pale plate, so the dark red of the pulse reads.
  GameObject& plate = Child(root, "PressAnyKeyPlate", {0.5f, 0.64f}, {0, 0}, {300, 34});
  plate.Add<UIImage>().color = Color(0.72f, 0.77f, 0.82f, 0.9f);
  GameObject& flashing = Child(plate, "FlashingText", {0.5f, 0.5f}, {0, 0}, {300, 34});
  UIText& words = flashing.Add<UIText>();
  words.SetText("TAP OR PRESS ANY KEY");
  words.scale = 2;
  MainMenuFader& fader = flashing.Add<MainMenuFader>();
  fader.logoAnimator = &animator;
  menu.flashingText = plate.handle();

  GameObject& main = Child(root, "MainPanel", {0.5f, 0.64f}, {0, 0}, {260, 150});
  main.Add<UICanvasGroup>();
  MainPanelFadeIn& fade = main.Add<MainPanelFadeIn>();
  menu.mainPanel = main.handle();
  struct Entry {
    const char* name;
    const char* label;
    const char* message;
  };
  const Entry entries[] = {{"PlayButton", "PLAY", "StartSoloGame"},
                           {"OptionsButton", "OPTIONS", "OpenOptionsPanel"},
                           {"QuitButton", "QUIT", "QuitGame"}};
  for (int i = 0; i < 3; i++) {
    MenuButton b = Button(main, entries[i].name, entries[i].label, {0.5f, 0.5f}, {0, -50.0f + 50.0f * float(i)},
                          {240, 40}, Message(root, entries[i].message));
    fade.buttons.push_back(b.image);
    FadeWithImage& f = b.label->gameObject().Add<FadeWithImage>();
    f.image = b.image;
    f.text = b.label;
    b.label->color.a = 0;
    if (i == 0) menu.playButton = b.button;
    if (i == 1) menu.optionsOpenButton = b.button;
  }

  AddOptionsPanel(root, menu, options);
  Text(root, "Hint", "ARROWS / STICK: CHOOSE    ENTER / A: CONFIRM    ESC / B: BACK", {0.5f, 1}, {0, -14},
       {760, 14}, 1, kDim);

  GameObject& bindings = scene.CreateObject("BindingsScreen");
  BindingsScreen::BuildBindingsScreen(bindings);
  bindings.Get<BindingsScreen>()->onBack = Call(menu, &MainMenuController::CloseControls);
}

void AddPauseMenuExits(Scene& scene, GameObject& pauseRoot) {
  ApplyStoredSettings();
  GameObject* panel = pauseRoot.FindChild("PauseMenu");
  if (panel) {
    // Under the panel's resume button, in its look.
    auto button = [&](const char* name, const char* label, float y, const char* message) {
      GameObject& o = scene.CreateObject(name, panel);
      o.Add<UIRect>().Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {220, 44});
      o.Add<UIImage>().color = Color(0.12f, 0.3f, 0.34f, 1);
      o.Add<UIButton>().onClick = Message(pauseRoot, message);
      GameObject& l = scene.CreateObject("Label", &o);
      l.Add<UIRect>().Stretch();
      UIText& t = l.Add<UIText>();
      t.SetText(label);
      t.scale = 2;
    };
    button("BindingsButton", "CONTROLS", 62, "OpenBindingsScreen");
    button("QuitToMenuButton", "QUIT TO MENU", 114, "QuitGame");
  }

  GameObject& bindings = scene.CreateObject("BindingsScreen");
  BindingsScreen::BuildBindingsScreen(bindings);
  bindings.Get<BindingsScreen>()->onBack = Message(pauseRoot, "CloseBindingsScreen");

  // The reconnect prompt, over the pause panel.
  GameObject& guardRoot = scene.CreateObject("PauseGuard");
  guardRoot.Add<UIRect>().Stretch();
  guardRoot.Add<UICanvas>().sortOrder = 60;
  guardRoot.Add<WindowSettingsKeeper>();
  PauseGuard& guard = guardRoot.Add<PauseGuard>();
  GameObject& prompt = Child(guardRoot, "ReconnectPrompt", {0.5f, 0.12f}, {0, 0}, {520, 44});
  prompt.Add<UIImage>().color = Color(0.35f, 0.12f, 0.08f, 0.92f);
  Text(prompt, "ReconnectText", "CONTROLLER DISCONNECTED", {0.5f, 0.5f}, {0, -8}, {500, 16}, 2,
       Color(1.0f, 0.85f, 0.45f, 1));
  Text(prompt, "ReconnectHint", "reconnect it, or resume with any other controls", {0.5f, 0.5f}, {0, 12},
       {500, 12}, 1, kText);
  guard.reconnectPrompt = prompt.handle();

  if (DemoMode::active()) {
    GameObject& demo = scene.CreateObject("DemoOverlay");
    demo.Add<UIRect>().Stretch();
    demo.Add<UICanvas>().sortOrder = 40;
    demo.Add<DemoModeController>();
    GameObject& logo = Child(demo, "DemoLogo", {0.5f, 0.16f}, {0, 0}, {400, 60});
    logo.Add<UIImage>().sprite = SpriteLibrary::Get("Logo");
    GameObject& plate = Child(demo, "DemoPlate", {0.5f, 0.86f}, {0, 0}, {360, 34});
    plate.Add<UIImage>().color = Color(0.03f, 0.04f, 0.07f, 0.75f);
    Text(plate, "DemoText", "DEMO - PRESS ANY KEY", {0.5f, 0.5f}, {0, 0}, {360, 34}, 2);
  }
}

}  // namespace lf::content
