// The UI: anchored layout, drawing in hierarchy order under group opacity, focus
// navigation, pointer clicks, the headless button press, and the remapping screen.
#include "engine/ui/ui.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/input_actions.h"
#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/bindings_screen.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// Each test gets a fresh headless engine whose scene holds one EventSystem and one canvas. A test
// builds widgets under the canvas, injects input, runs a Frame of 1/60 s so the input is taken up,
// and then reads focus, callbacks or layout.
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // preferences. A directory left behind by an earlier process with the same id is removed
    // before use.
    dir = (std::filesystem::temp_directory_path() / ("lf_ui_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Time and Prefs are reached through static calls, so what an earlier test left in them would
    // carry over into this one. Prefs is opened on the emptied directory before the engine is
    // built.
    Time::Reset();
    Prefs::Reset();
    Prefs::Open(dir);
    engine = testing::MakeHeadlessEngine();
    events = &scene().CreateObject("EventSystem").Add<EventSystem>();
    canvas = &scene().CreateObject("Canvas");
    canvas->Add<UICanvas>();
  }
  void TearDown() override {
    // The engine goes while Prefs is still open and its directory still exists. From here on the
    // raw pointers the fixtures keep into the scene dangle.
    engine.reset();
    Prefs::Reset();
    std::filesystem::remove_all(dir);
  }
  Scene& scene() { return engine->scene(); }
  Input& input() { return engine->input(); }
  void Frame() { engine->Frame(1 / 60.f); }
  // Injects one press by action name and runs the frame that handles it, so the caller can check
  // the outcome as soon as this returns.
  void Press(const char* action) {
    input().InjectPress(action);
    Frame();
  }
  /// Canvas pixels to window pixels (they differ when the UI is scaled).
  Vec2 ToWindow(Vec2 canvasPoint) {
    // Each axis is scaled on its own. With a canvas 1280 wide in a window 640 wide, canvas x 230
    // becomes window x 115.
    Vec2 c = engine->renderer().canvasSize(), w = input().windowSize();
    return Vec2(canvasPoint.x * w.x / c.x, canvasPoint.y * w.y / c.y);
  }
  // Anchor and pivot are both the top left corner, so topLeft is the offset from the parent's top
  // left corner to the widget's own. The returned reference belongs to the scene and is good only
  // as long as the object lives.
  template <class T = UIButton>
  T& Widget(GameObject& parent, const std::string& name, Vec2 topLeft, Vec2 size = {100, 30}) {
    GameObject& o = scene().CreateObject(name, &parent);
    o.Add<UIRect>().Anchor({0, 0}, {0, 0}, topLeft, size);
    o.Add<UIImage>();
    return o.Add<T>();
  }

  std::string dir;
  std::unique_ptr<Engine> engine;
  // Owned by the engine's scene, as is the canvas; valid from SetUp until TearDown resets the
  // engine.
  EventSystem* events = nullptr;
  GameObject* canvas = nullptr;
};

// Works on bare UIRects without an engine or a scene: Compute takes the parent's box and returns
// the child's. Y grows downwards, so anchor (0, 1) is the bottom left corner.
TEST(UIRectLayout, AnchoredCornersStayInTheirCornersOnEveryShape) {
  struct Case {
    Vec2 canvas;
  };
  const Case shapes[] = {{{1280, 720}}, {{960, 540}}, {{1170, 540}}, {{640, 300}}};
  for (const Case& c : shapes) {
    SCOPED_TRACE(c.canvas.x);
    UIBox root{{0, 0}, c.canvas};
    UIRect topRight;
    topRight.Anchor({1, 0}, {1, 0}, {-8, 8}, {120, 20});
    // The pivot is the rect's own top right corner, held 8 in from the edge, so the left side is
    // at width - 8 - 120. On the 1280 canvas that is 1152.
    EXPECT_EQ(topRight.Compute(root).min, Vec2(c.canvas.x - 128, 8));
    UIRect bottomLeft;
    bottomLeft.Anchor({0, 1}, {0, 1}, {8, -8}, {40, 40});
    // The lower edge is 8 above the bottom and the rect is 40 high: 720 - 8 - 40 = 672 on the
    // first shape.
    EXPECT_EQ(bottomLeft.Compute(root).min, Vec2(8, c.canvas.y - 48));
    UIRect centred;
    centred.Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    EXPECT_EQ(centred.Compute(root).Center(), c.canvas * 0.5f);
    UIRect stretched;
    stretched.Stretch(10);
    UIBox s = stretched.Compute(root);
    EXPECT_EQ(s.min, Vec2(10, 10));
    // The margin of 10 is taken off both sides of each axis, which makes the size 20 smaller.
    EXPECT_EQ(s.size, c.canvas - Vec2(20, 20));
    // A bar along the top edge: stretches across, fixed height.
    UIRect bar;
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};
    // Where the anchors lie apart, size is added to the span between them: 1280 - 16 = 1264 wide.
    // The pivot at 0.5 shares the missing 16 equally, so the bar starts at x 8. Vertically the
    // anchors coincide, and 6 is the plain height.
    bar.size = {-16, 6};
    UIBox b = bar.Compute(root);
    EXPECT_EQ(b.min, Vec2(8, 0));
    EXPECT_EQ(b.size, Vec2(c.canvas.x - 16, 6));
  }
}

TEST_F(UITest, DrawsInHierarchyOrderUnderTheGroupsOpacity) {
  GameObject& panel = scene().CreateObject("Panel", canvas);
  panel.Add<UIRect>().Anchor({0, 0}, {0, 0}, {20, 10}, {200, 100});
  panel.Add<UIImage>().color = Color(1, 0, 0, 1);
  panel.Add<UICanvasGroup>().alpha = 0.5f;
  GameObject& label = scene().CreateObject("Label", &panel);
  label.Add<UIRect>().Stretch();
  UIText& text = label.Add<UIText>();
  text.SetText("HI");
  text.align = TextAlign::Left;
  GameObject& hidden = scene().CreateObject("Hidden", &panel);
  hidden.Add<UIImage>();
  hidden.SetActive(false);
  GameObject& inner = scene().CreateObject("Inner", &panel);
  inner.Add<UICanvasGroup>().alpha = 0.5f;
  inner.Add<UIImage>().color = Color(0, 1, 0, 0.8f);

  DrawList list;
  // Collect is called directly, with no frame run first, so it has to work out the boxes it draws
  // by itself.
  canvas->Get<UICanvas>()->Collect(list, 1);
  // One command each for the panel, the label and the inner image; the inactive object adds none.
  // It has to be an ASSERT, because the lines below index the list.
  ASSERT_EQ(list.commands().size(), 3u);
  const DrawCommand& rect = list.commands()[0];
  const DrawCommand& glyphs = list.commands()[1];
  const DrawCommand& nested = list.commands()[2];
  EXPECT_TRUE(rect.screenSpace && glyphs.screenSpace && nested.screenSpace);
  EXPECT_EQ(rect.kind, DrawCommand::Kind::Rect);
  EXPECT_EQ(rect.position, Vec2(20, 10));
  EXPECT_EQ(rect.position2, Vec2(200, 100));
  // The group sits on the same object as this image and fades it as well as the children: 1 × 0.5.
  EXPECT_EQ(rect.color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(glyphs.kind, DrawCommand::Kind::Text);
  EXPECT_STREQ(glyphs.text, "HI");
  // The label stretches over the whole panel and is aligned left, so its text starts at the
  // panel's left edge.
  EXPECT_EQ(glyphs.position.x, 20);
  EXPECT_EQ(glyphs.color, Color(1, 1, 1, 0.5f));
  // The image's 0.8 is multiplied by its own group's 0.5 and by the panel's 0.5, which gives 0.2.
  EXPECT_EQ(nested.color, Color(0, 1, 0, 0.8f * 0.25f));  // groups multiply down the tree
}

class MenuTest : public UITest {
 protected:
  // Builds a column with one left edge: buttons at y 100, 140 and 180, then the slider at 220.
  // Going down from the first button therefore passes the other two and ends on the slider.
  void SetUp() override {
    UITest::SetUp();
    for (int i = 0; i < 3; i++) {
      buttons[i] = &Widget(*canvas, "Button" + std::to_string(i), {100, 100 + 40 * float(i)});
      // The callbacks write into the fixture through this. That holds because TearDown drops the
      // engine, and the widgets with it, before the fixture's members go.
      buttons[i]->onClick = [this, i] { clicks[i]++; };
      buttons[i]->onPointerEnter = [this, i] { enters[i]++; };
      buttons[i]->onDeselect = [this, i] { deselects[i]++; };
    }
    slider = &Widget<UISlider>(*canvas, "Slider", {100, 220}, {200, 20});
    // The starting value is set silently and before the callback is attached, so changes holds
    // nothing but what a test causes.
    slider->SetValueWithoutNotify(0.5f);
    slider->onValueChanged = [this](float v) { changes.push_back(v); };
    // Tests read rect() straight away, so one layout pass must have run by then.
    Frame();
  }
  UISelectable* Selected() { return events->selected(); }
  UIButton* buttons[3] = {};
  int clicks[3] = {}, enters[3] = {}, deselects[3] = {};
  UISlider* slider = nullptr;
  std::vector<float> changes;
};

TEST_F(MenuTest, DirectionsMoveTheFocusToTheNearestThatWay) {
  EXPECT_EQ(Selected(), nullptr);
  Press("UIDown");  // nothing focused yet: the first one takes it
  EXPECT_EQ(Selected(), buttons[0]);
  Press("UIDown");
  EXPECT_EQ(Selected(), buttons[1]);
  EXPECT_EQ(deselects[0], 1);
  Press("UIDown");
  EXPECT_EQ(Selected(), buttons[2]);
  Press("UIUp");
  EXPECT_EQ(Selected(), buttons[1]);
  Press("UILeft");  // nothing that way: the focus stays
  EXPECT_EQ(Selected(), buttons[1]);
  // A widget that has the focus reads as Highlighted, with no pointer involved.
  EXPECT_EQ(buttons[1]->state(), UISelectable::State::Highlighted);
  Press("UISubmit");
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[0] + clicks[2], 0);
}

// While the slider has the focus, left and right change its value and leave the focus alone; up
// still moves the focus away.
TEST_F(MenuTest, LeftAndRightMoveAFocusedSliderByItsStep) {
  events->SetSelected(buttons[2]);
  Press("UIDown");
  ASSERT_EQ(Selected(), slider);
  Press("UIRight");
  Press("UILeft");
  Press("UILeft");
  EXPECT_EQ(Selected(), slider);
  ASSERT_EQ(changes.size(), 3u);
  // Each press moves the value by 0.1 and notifies once: 0.5 to 0.6, back to 0.5, then 0.4.
  EXPECT_FLOAT_EQ(changes[0], 0.6f);
  EXPECT_FLOAT_EQ(changes[1], 0.5f);
  EXPECT_FLOAT_EQ(changes[2], 0.4f);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  Press("UIUp");
  EXPECT_EQ(Selected(), buttons[2]);
  slider->SetValue(0.4f);  // unchanged: no notification
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(MenuTest, TheFocusSkipsWhatCannotBeUsed) {
  buttons[1]->interactable = false;
  events->SetSelected(buttons[0]);
  Press("UIDown");
  // Button1 is nearer but not interactable, so the search passes over it instead of stopping
  // there.
  EXPECT_EQ(Selected(), buttons[2]);
  buttons[0]->gameObject().SetActive(false);
  Press("UIUp");
  // Button0 is now inactive and Button1 disabled, so nothing usable is left above and the focus
  // stays.
  EXPECT_EQ(Selected(), buttons[2]);
  EXPECT_EQ(buttons[1]->state(), UISelectable::State::Disabled);
}

TEST_F(MenuTest, APointerHoversAndClicksAndDragsTheSlider) {
  Vec2 onButton = ToWindow(buttons[1]->rect().Center());
  // Hover, press and release each get a frame of their own, so the UI sees them as separate steps.
  input().InjectPointer(onButton, false);
  Frame();
  EXPECT_EQ(enters[1], 1);
  EXPECT_EQ(events->hovered(), buttons[1]);
  input().InjectPointer(onButton, true);
  Frame();
  EXPECT_EQ(buttons[1]->state(), UISelectable::State::Pressed);
  EXPECT_EQ(clicks[1], 0);  // a click is a release over the same button
  input().InjectPointer(onButton, false);
  Frame();
  EXPECT_EQ(clicks[1], 1);

  // Pressed on one button, released elsewhere: no click.
  input().InjectPointer(ToWindow(buttons[0]->rect().Center()), true);
  Frame();
  // The point (600, 600) is clear of the whole menu, which ends at x 300 and y 240.
  input().InjectPointer(ToWindow({600, 600}), false);
  Frame();
  EXPECT_EQ(clicks[0], 0);

  const UIBox& r = slider->rect();
  // The value follows the pointer's place along the width: 0.2 of 200 is 40, so canvas x 140 gives
  // 0.2. The y offset of 10 is the middle of the 20 high slider.
  input().InjectPointer(ToWindow(r.min + Vec2(r.size.x * 0.2f, 10)), true);
  Frame();
  EXPECT_NEAR(slider->value(), 0.2f, 1e-5f);
  // The pointer is still down from the frame before, so this is a drag: canvas x 280 lies 180
  // along the 200 and gives 0.9.
  input().InjectPointer(ToWindow(r.min + Vec2(r.size.x * 0.9f, 10)), true);
  Frame();
  EXPECT_NEAR(slider->value(), 0.9f, 1e-5f);
  EXPECT_EQ(Selected(), slider);
}

TEST_F(MenuTest, ATouchTapOnAButtonClicksItInsteadOfSpawningAStick) {
  Vec2 canvasSize = engine->renderer().canvasSize();
  // SDL gives finger positions as fractions of the window from 0 to 1, so a canvas point is
  // divided by the canvas size and not passed through ToWindow. The fixed finger id makes the down
  // and the up one touch.
  auto finger = [&](Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / canvasSize.x;
    e.tfinger.y = at.y / canvasSize.y;
    input().HandleEvent(e);
    events->OnUpdate();  // as in a frame: events first, then the UI
  };
  Vec2 at = buttons[2]->rect().Center();
  finger(SDL_FINGERDOWN, at);
  // The button has taken this finger, so the input must not start a stick with it.
  EXPECT_FALSE(input().touchActive());
  finger(SDL_FINGERUP, at);
  EXPECT_EQ(clicks[2], 1);
  finger(SDL_FINGERDOWN, {5, 5});  // away from the menu it is a stick
  EXPECT_TRUE(input().touchActive());
  EXPECT_EQ(clicks[0] + clicks[1], 0);
}

TEST_F(MenuTest, SteadyFramesAllocateNothing) {
  events->SetSelected(buttons[0]);
  DrawList list;
  UICanvas* c = canvas->Get<UICanvas>();
  // A few rounds run before counting, so that buffers growing to their working size are not taken
  // for a steady cost.
  for (int i = 0; i < 3; i++) {
    list.Clear();
    c->Collect(list, 1);
    events->OnUpdate();
  }
  uint64_t before = AllocationCount();
  for (int i = 0; i < 30; i++) {
    list.Clear();
    c->Collect(list, 1);
    events->OnUpdate();
  }
  // The counts must be equal, so even a single allocation in the 30 rounds fails the test.
  EXPECT_EQ(AllocationCount(), before);
}

TEST_F(UITest, EveryButtonIsLaidOutWhereverItSitsAmongLabelsPanelsAndCanvases) {
  // A HUD's kind of tree: labels and plates everywhere, a button deep in panels that move,
  // buttons under a faded and a locked group, a second canvas over the first.
  auto object = [&](GameObject& parent, const std::string& name, Vec2 topLeft, Vec2 size) -> GameObject& {
    GameObject& o = scene().CreateObject(name, &parent);
    o.Add<UIRect>().Anchor({0, 0}, {0, 0}, topLeft, size);
    return o;
  };
  auto labels = [&](GameObject& parent, const std::string& name) {
    for (int i = 0; i < 3; i++) {
      GameObject& o = object(parent, name + std::to_string(i), {float(5 + 40 * i), 5}, {30, 12});
      o.Add<UIText>().SetText("00");
      object(o, name + "Shadow" + std::to_string(i), {1, 1}, {30, 12}).Add<UIImage>();
    }
  };
  labels(*canvas, "Caption");
  GameObject& panel = object(*canvas, "Panel", {200, 100}, {400, 300});
  labels(panel, "PanelLabel");
  GameObject& inner = object(panel, "Inner", {20, 40}, {300, 200});
  labels(inner, "InnerLabel");
  UIButton& deep = Widget(inner, "Deep", {10, 10});  // (230, 150) to (330, 180)
  GameObject& plate = object(*canvas, "Plate", {40, 500}, {200, 100});
  labels(plate, "PlateLabel");
  // Over covers (300, 160) to (400, 190) and shares x 300 to 330, y 160 to 180 with Deep. The case
  // at (315, 170) falls in that shared part.
  UIButton& over = Widget(*canvas, "Over", {300, 160});  // later: over Deep where they meet
  // Faded and Locked come after Deep and Over and spread across both, but hold no button
  // themselves. The clicks on Deep and Over must still get through them.
  GameObject& faded = object(*canvas, "Faded", {0, 0}, {1280, 720});
  faded.Add<UICanvasGroup>().alpha = 0;
  UIButton& hidden = Widget(faded, "Hidden", {600, 100});
  GameObject& locked = object(*canvas, "Locked", {0, 0}, {1280, 720});
  locked.Add<UICanvasGroup>().interactable = false;
  UIButton& lockedButton = Widget(locked, "LockedButton", {600, 200});
  GameObject& front = scene().CreateObject("Front");
  front.Add<UICanvas>().sortOrder = 5;
  labels(front, "FrontLabel");
  UIButton& top = Widget(front, "Top", {380, 170});  // over Over where they meet
  labels(*canvas, "Footer");

  std::map<const UIButton*, int> clicks;
  // Each button counts under its own address, with b captured by value because the loop variable
  // changes. A click that reaches the wrong button shows up as an extra entry.
  for (UIButton* b : {&deep, &over, &hidden, &lockedButton, &top}) b->onClick = [&clicks, b] { clicks[b]++; };
  auto clickAt = [&](Vec2 p) {
    input().InjectPointer(ToWindow(p), true);
    Frame();
    input().InjectPointer(ToWindow(p), false);
    Frame();
  };
  Frame();
  EXPECT_EQ(deep.rect().min, Vec2(230, 150));
  EXPECT_EQ(deep.rect().size, Vec2(100, 30));
  struct Case {
    const char* where;
    Vec2 at;
    const UIButton* clicked;
  };
  const Case cases[] = {
      {"on Deep alone", {250, 165}, &deep},
      {"where Over lies on Deep", {315, 170}, &over},
      {"on Over alone", {350, 165}, &over},
      {"where the front canvas's button lies on Over", {390, 180}, &top},
      {"on the faded group's button", {650, 115}, nullptr},
      {"on the locked group's button", {650, 215}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    clicks.clear();
    clickAt(c.at);
    // The size is checked before clicks is indexed below, because operator[] would add a missing
    // button with a count of 0 and hide that it was never clicked.
    EXPECT_EQ(clicks.size(), c.clicked ? 1u : 0u);
    if (c.clicked) {
      EXPECT_EQ(clicks[c.clicked], 1);
    }
  }
  EXPECT_EQ(lockedButton.state(), UISelectable::State::Disabled);

  // The panel moves and Over goes under the plate: both are found where they are now.
  panel.Get<UIRect>()->position = {200, 300};
  // The offset of (300, 160) is kept but now counts from the plate at (40, 500), which puts the
  // button at (340, 660).
  over.gameObject().SetParent(&plate);
  Frame();
  // The moved panel carries Deep along: x is 200 + 20 + 10 and y is 300 + 40 + 10.
  EXPECT_EQ(deep.rect().min, Vec2(230, 350));
  EXPECT_EQ(over.rect().min, Vec2(340, 660));
  clicks.clear();
  clickAt({250, 165});  // where Deep was
  EXPECT_TRUE(clicks.empty());
  clickAt({250, 365});
  clickAt({350, 670});
  EXPECT_EQ(clicks[&deep], 1);
  EXPECT_EQ(clicks[&over], 1);
}

TEST_F(UITest, AMenuOfHundredsOfNestedButtonsIsLaidOutWhole) {
  // More ways down to a button than the layout pass keeps track of: it lays out everything.
  std::vector<UIButton*> buttons;
  // 40 rows of 10 cells make 400 buttons, each inside a cell of its own. Buttons are stored row by
  // row, so index i is in row i / 10 and column i % 10.
  for (int row = 0; row < 40; row++) {
    GameObject& line = scene().CreateObject("Row" + std::to_string(row), canvas);
    line.Add<UIRect>().Anchor({0, 0}, {0, 0}, {0, float(row * 16)}, {1280, 16});
    for (int col = 0; col < 10; col++) {
      GameObject& cell = scene().CreateObject("Cell", &line);
      cell.Add<UIRect>().Anchor({0, 0}, {0, 0}, {float(col * 120), 0}, {120, 16});
      buttons.push_back(&Widget(cell, "Button", {2, 2}, {100, 12}));
    }
  }
  int clicked = -1;
  for (size_t i = 0; i < buttons.size(); i++) buttons[i]->onClick = [&clicked, i] { clicked = int(i); };
  Frame();
  for (int i : {0, 137, 399}) {
    SCOPED_TRACE(i);
    const UIButton& b = *buttons[size_t(i)];
    // For 137 the column is 7 and the row 13, which gives x 7 × 120 + 2 = 842 and y 13 × 16 + 2 =
    // 210. The integer division has to come before the multiplication.
    EXPECT_EQ(b.rect().min, Vec2(float(i % 10 * 120 + 2), float(i / 10 * 16 + 2)));
    input().InjectPointer(ToWindow(b.rect().Center()), true);
    Frame();
    input().InjectPointer(ToWindow(b.rect().Center()), false);
    Frame();
    EXPECT_EQ(clicked, i);
  }
}

TEST_F(UITest, PressButtonByNameOnlyPressesShownButtons) {
  int presses = 0;
  // Hidden and Locked are placed exactly where Shown is and come after it, yet Shown must still be
  // pressed: the press goes by name and state, not by what lies on top.
  auto make = [&](GameObject& parent, const char* name) -> UIButton& {
    UIButton& b = Widget(parent, name, {0, 0});
    b.onClick = [&presses] { presses++; };
    return b;
  };
  make(*canvas, "Shown");
  make(*canvas, "Hidden").gameObject().SetActive(false);
  make(*canvas, "Locked").interactable = false;
  // The two groups bracket the opacity at which a button counts as shown: 0.4 is too faint, 0.6 is
  // enough. The test does not pin the exact limit between them.
  GameObject& faint = scene().CreateObject("FaintGroup", canvas);
  faint.Add<UICanvasGroup>().alpha = 0.4f;
  make(faint, "Faint");
  GameObject& half = scene().CreateObject("FadedInGroup", canvas);
  half.Add<UICanvasGroup>().alpha = 0.6f;
  make(half, "FadedIn");
  GameObject& frozen = scene().CreateObject("FrozenGroup", canvas);
  frozen.Add<UICanvasGroup>().interactable = false;
  make(frozen, "Frozen");
  Frame();

  struct Case {
    const char* name;
    bool pressed;
  };
  const Case cases[] = {{"Shown", true},   {"Hidden", false}, {"Locked", false}, {"Faint", false},
                        {"FadedIn", true}, {"Frozen", false}, {"Nothing", false}};
  for (const Case& c : cases) {
    int before = presses;
    // The return value and the callback are checked separately, so a press that is reported but
    // not carried out fails as well. A name that matches no button returns false.
    EXPECT_EQ(EventSystem::PressButtonByName(c.name), c.pressed) << c.name;
    EXPECT_EQ(presses - before, c.pressed ? 1 : 0) << c.name;
  }
}

// ---- The remapping screen ------------------------------------------------------------

class BindingsScreenTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    root = &scene().CreateObject("BindingsScreen");
    BindingsScreen::BuildBindingsScreen(*root);
    screen = root->Get<BindingsScreen>();
    Frame();
  }
  void Open() {
    // A failed ASSERT in a helper returns only from the helper; the test itself records the
    // failure and runs on.
    ASSERT_TRUE(Send(root, "Open", {}, Receiver::Required));
    Frame();
  }
  // Runs no frame, so tests can check what closing does at once.
  void Close() { ASSERT_TRUE(Send(root, "Close", false, Receiver::Required)); }
  const ActionBinding& Binding(Actions a) { return input().GetBinding(ToId(a), InputDevice::KeyboardMouse); }
  static ActionBinding Key(const char* name) {
    ActionBinding b;
    InputSource s;
    EXPECT_TRUE(Input::ParseSource(std::string("key:") + name, s));
    b.Add(s);
    return b;
  }
  GameObject* root = nullptr;
  BindingsScreen* screen = nullptr;
};

TEST_F(BindingsScreenTest, OpenShowsItAndFocusesTheFirstRow) {
  EXPECT_FALSE(BindingsScreen::IsOpen());
  EXPECT_FALSE(EventSystem::PressButtonByName("BindingsBackButton"));  // hidden until opened
  Open();
  EXPECT_TRUE(BindingsScreen::IsOpen());
  EXPECT_EQ(events->selected(), screen->cells[0][0].Get());
  Press("UIDown");
  EXPECT_EQ(events->selected(), screen->cells[1][0].Get());
  Press("UIRight");
  EXPECT_EQ(events->selected(), screen->cells[1][1].Get());
  // The primary and the alternate each have a cell of their own.
  EXPECT_EQ(screen->cellTexts[size_t(Actions::Pause)][BindingsScreen::Column(InputDevice::KeyboardMouse, 0)]->text(),
            "Escape");
  EXPECT_EQ(screen->cellTexts[size_t(Actions::Pause)][BindingsScreen::Column(InputDevice::KeyboardMouse, 1)]->text(),
            "P");
  // An axis binding shows its positive key first, then its negative one.
  EXPECT_EQ(screen->cellTexts[size_t(Actions::LeftStickHorizontal)][0]->text(), "D / A");
  EXPECT_EQ(screen->cellTexts[size_t(Actions::LeftStickHorizontal)][1]->text(), "Right / Left");
  EXPECT_EQ(screen->cellTexts[size_t(Actions::Fire)][0]->text(), "Left click");
}

TEST_F(BindingsScreenTest, ABindingConfirmedBeforeCloseWithoutSavingIsKept) {
  Open();
  // Pressing a row's cell starts a capture, and the next injected key becomes the binding.
  ASSERT_TRUE(EventSystem::PressButtonByName("BindKeyboard_Fire"));
  Frame();
  input().InjectKey("F");
  Frame();
  EXPECT_EQ(Binding(Actions::Fire), Key("F"));
  EXPECT_EQ(Prefs::GetString("bind.Fire.keyboard"), "+key:F");  // stored when confirmed
  Close();
  EXPECT_FALSE(BindingsScreen::IsOpen());
  EXPECT_EQ(Binding(Actions::Fire), Key("F"));
  Open();
  EXPECT_EQ(screen->cellTexts[size_t(Actions::Fire)][0]->text(), "F");
}

TEST_F(BindingsScreenTest, ClosingAbandonsOnlyTheCaptureInProgress) {
  Open();
  ASSERT_TRUE(EventSystem::PressButtonByName("BindKeyboard_Pause"));
  Frame();
  Close();
  // Checked before another frame runs: closing itself must end the capture.
  EXPECT_NE(input().captureState(), CaptureState::Waiting);
  // Were the capture still waiting, this key would become the binding for Pause.
  input().InjectKey("G");
  Frame();
  EXPECT_EQ(Binding(Actions::Pause), Input::DefaultBinding(ToId(Actions::Pause), InputDevice::KeyboardMouse));
  EXPECT_FALSE(Prefs::HasKey("bind.Pause.keyboard"));
}

TEST_F(BindingsScreenTest, ConflictsShowInTheWarningColourUntilReset) {
  Open();
  ASSERT_TRUE(EventSystem::PressButtonByName("BindKeyboard_Fire"));
  Frame();
  input().InjectKey("W");  // also "move up"
  Frame();
  auto colour = [&](Actions a) { return screen->cellTexts[size_t(a)][0]->color; };
  EXPECT_EQ(colour(Actions::Fire), UIStyle::current().warningText);
  EXPECT_EQ(colour(Actions::LeftStickVertical), UIStyle::current().warningText);
  EXPECT_EQ(colour(Actions::Pause), UIStyle::current().text);
  // Only the cells whose own input is shared: move's arrows and the controller's cells are not.
  auto cell = [&](Actions a, InputDevice d, int slot) {
    return screen->cellTexts[size_t(a)][BindingsScreen::Column(d, slot)]->color;
  };
  EXPECT_EQ(cell(Actions::LeftStickVertical, InputDevice::KeyboardMouse, 1), UIStyle::current().text);
  EXPECT_EQ(cell(Actions::LeftStickVertical, InputDevice::Controller, 0), UIStyle::current().text);
  EXPECT_EQ(cell(Actions::Fire, InputDevice::Controller, 0), UIStyle::current().text);
  ASSERT_TRUE(EventSystem::PressButtonByName("BindReset_Fire"));
  // Fire's reset alone clears this warning, though this action's own binding never changed: W is
  // no longer shared. No frame runs in between, so the reset recolours the other rows itself.
  EXPECT_EQ(colour(Actions::LeftStickVertical), UIStyle::current().text);
  EXPECT_EQ(Binding(Actions::Fire), Input::DefaultBinding(ToId(Actions::Fire), InputDevice::KeyboardMouse));
}

TEST_F(BindingsScreenTest, APairRebindKeepsTheAlternateAndATimeOutKeepsBoth) {
  const ActionId move = ToId(Actions::LeftStickHorizontal);
  const auto kb = InputDevice::KeyboardMouse;
  // Kept as a copy, to compare with the alternate after each rebind.
  const ActionBinding other = input().GetBinding(move, kb, 1);
  Open();
  ASSERT_TRUE(EventSystem::PressButtonByName("BindKeyboard_LeftStickHorizontal"));
  Frame();
  // A two-way action takes two keys in turn: the first becomes the positive side, the second the
  // negative.
  input().InjectKey("K");
  Frame();
  input().InjectKey("H");
  Frame();
  Frame();
  EXPECT_EQ(Input::FormatBinding(input().GetBinding(move, kb, 0)), "+key:K|-key:H");
  EXPECT_EQ(input().GetBinding(move, kb, 1), other);
  EXPECT_EQ(screen->cellTexts[size_t(move.index)][BindingsScreen::Column(kb, 1)]->text(), "Right / Left");
  // Both slots are stored in one string: a semicolon parts the primary from the alternate, and a
  // bar parts the two signed keys of a pair.
  EXPECT_EQ(Prefs::GetString("bind.LeftStickHorizontal.keyboard"), "+key:K|-key:H;+key:Right|-key:Left");

  // The first key of the next pair, then nothing for five seconds.
  ASSERT_TRUE(EventSystem::PressButtonByName("BindKeyboard_LeftStickHorizontal"));
  Frame();
  input().InjectKey("O");
  Frame();
  // 330 frames at 1/60 s are 5.5 s, safely past the time-out. The O already taken as the first key
  // must be dropped with it, leaving K and H.
  for (int i = 0; i < 330; i++) Frame();
  EXPECT_EQ(Input::FormatBinding(input().GetBinding(move, kb, 0)), "+key:K|-key:H");
  EXPECT_EQ(input().GetBinding(move, kb, 1), other);
  EXPECT_EQ(screen->cellTexts[size_t(move.index)][BindingsScreen::Column(kb, 0)]->text(), "K / H");
  EXPECT_EQ(screen->prompt->text(), "Nothing pressed - unchanged.");
}

TEST_F(BindingsScreenTest, TheResetButtonSaysWhatItDoesWhenItHasTheFocus) {
  Open();
  UIButton* reset = screen->resetButtons[size_t(Actions::Fire)].Get();
  ASSERT_NE(reset, nullptr);
  GameObject* child = reset->gameObject().children().empty() ? nullptr : reset->gameObject().children()[0].Get();
  UIText* label = child ? child->Get<UIText>() : nullptr;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Reset");
  events->SetSelected(reset);
  // No frame runs after SetSelected, so the prompt has to change as part of the focus change.
  EXPECT_NE(screen->prompt->text().find("Fire"), std::string::npos) << screen->prompt->text();
  EXPECT_NE(screen->prompt->text().find("default"), std::string::npos) << screen->prompt->text();
}

TEST_F(BindingsScreenTest, BackAndCancelLeaveThroughTheBackHook) {
  Open();
  int backs = 0;
  // While a hook is set, the back button and UICancel call it instead of closing the screen. It
  // refers to a local variable, so it must not be called once the test has returned.
  screen->onBack = [&] { backs++; };
  ASSERT_TRUE(EventSystem::PressButtonByName("BindingsBackButton"));
  Press("UICancel");
  EXPECT_EQ(backs, 2);
  EXPECT_TRUE(BindingsScreen::IsOpen());  // the hook decides
  screen->onBack = nullptr;
  Press("UICancel");
  EXPECT_FALSE(BindingsScreen::IsOpen());
}

// Built for a phone held sideways: 66 canvas pixels make a thumb, 585 are the screen's height.
class TouchBindingsScreenTest : public BindingsScreenTest {
 protected:
  // Calls UITest::SetUp and not the direct base's, which would already have built a screen with
  // the default layout and the same object names.
  void SetUp() override {
    UITest::SetUp();
    root = &scene().CreateObject("BindingsScreen");
    BindingsScreen::Layout layout;
    layout.targetSide = 66;
    layout.canvasHeight = 585;
    layout.touch = true;
    BindingsScreen::BuildBindingsScreen(*root, layout);
    screen = root->Get<BindingsScreen>();
    Frame();
  }
  // A name that is not found counts as not shown, so a misspelt name would also pass an
  // EXPECT_FALSE.
  bool Shown(const char* name) {
    GameObject* o = scene().FindIncludingInactive(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(TouchBindingsScreenTest, EveryButtonIsThumbSizedAndTheRowsThatDoNotFitArePaged) {
  Open();
  EXPECT_GE(EventSystem::SmallestTargetSide(), 66);
  GameObject* window = scene().FindIncludingInactive("BindingsWindow");
  ASSERT_NE(window, nullptr);
  EXPECT_LE(window->Get<UIRect>()->size.y, 585 - 16) << "the window fits the screen";
  ASSERT_EQ(screen->rowsPerPage, 4);
  ASSERT_EQ(screen->pageCount(), 2);
  // The first page: the first four rows, the page back unusable.
  EXPECT_TRUE(Shown("BindKeyboard_LeftStickHorizontal"));
  EXPECT_FALSE(Shown("BindKeyboard_Fire"));
  EXPECT_FALSE(screen->previousPage->interactable);
  EXPECT_EQ(screen->pageText->text(), "1/2");
  ASSERT_TRUE(EventSystem::PressButtonByName("BindingsNextPage"));
  Frame();
  EXPECT_EQ(screen->pageText->text(), "2/2");
  EXPECT_FALSE(Shown("BindKeyboard_LeftStickHorizontal"));
  EXPECT_TRUE(Shown("BindKeyboard_Fire"));
  EXPECT_TRUE(Shown("BindReset_Pause"));
  EXPECT_FALSE(Shown("BindController_Fire")) << "only the device shown";
  // Out of pages, the focus goes to the way back.
  events->SetSelected(screen->nextPage.Get());
  screen->ShowPage(5);
  // Page indexes start at 0, so 5 is past the end and is held to 1, the page labelled 2/2.
  EXPECT_EQ(screen->shownPage(), 1);
  EXPECT_FALSE(screen->nextPage->interactable);
  EXPECT_EQ(events->selected(), screen->previousPage.Get());
  // Remapping a row of the other page turns to it.
  screen->BeginRebind(int(Actions::LeftStickVertical), InputDevice::Controller);
  EXPECT_EQ(screen->shownPage(), 0);
  // The keyboard's cells were showing until now, so the rebind has to switch the device as well as
  // the page.
  EXPECT_TRUE(Shown("BindController_LeftStickVertical"));
}

TEST_F(TouchBindingsScreenTest, TheTouchTabTellsWhatTheFingersDoWithNothingToRemap) {
  Open();
  ASSERT_TRUE(EventSystem::PressButtonByName("BindingsTouchTab"));
  Frame();
  EXPECT_TRUE(screen->touchShown());
  EXPECT_FALSE(Shown("BindKeyboard_LeftStickHorizontal"));
  EXPECT_FALSE(Shown("BindReset_LeftStickHorizontal"));
  // Words, not buttons: every row at once, with no pages to turn.
  EXPECT_FALSE(Shown("BindingsNextPage"));
  for (int row = 0; row < screen->rowCount; row++) {
    UIText* line = screen->touchTexts[size_t(row)].Get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->gameObject().activeInHierarchy());
    // Rows are matched to actions through rowActions, and each line must be exactly the touch text
    // in that action's table entry.
    EXPECT_EQ(std::string(line->text()), Input::Info(screen->rowActions[size_t(row)]).touchName);
  }
  // The game's own words, from its action table: each action says what touch does.
  EXPECT_NE(screen->touchTexts[size_t(Actions::LeftStickHorizontal)]->text().find("Left half"), std::string::npos);
  EXPECT_NE(Input::Info(ToId(Actions::Pause)).touchName.find("II"), std::string::npos);
  // Back to a device's cells.
  ASSERT_TRUE(EventSystem::PressButtonByName("BindingsKeyboardTab"));
  Frame();
  EXPECT_FALSE(screen->touchShown());
  EXPECT_TRUE(Shown("BindKeyboard_LeftStickHorizontal"));
  EXPECT_FALSE(screen->touchTexts[0]->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace lf
