/*
 * Builds the name keyboard panel and adds world rankings to the scores and daily panels, creating
 * the widgets in code and wiring their callbacks. Key presses reach the NameKeyboard through a
 * Ref, and options.askName swaps the options panel for the keyboard through object handles, so a
 * callback whose target has gone does nothing. The scores and daily panels must already carry
 * their own components, because AddWorldTabs looks these up and skips the part whose component is
 * absent.
 */
#include "content/world_screens.h"

#include <string>

#include "content/ui_kit.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "menus/name_keyboard.h"
#include "menus/options_controller.h"
#include "menus/daily_panel.h"
#include "menus/scores_panel.h"
#include "menus/world_tabs.h"

namespace lf::content {

namespace {
using ui::Centred;

UIButton& Key(GameObject& parent, const std::string& name, std::string_view label, Vec2 pos, Vec2 size,
              std::function<void()> onClick) {
  return ui::MenuButton(parent, name, label, Centred({0.5f, 0}, pos, size), std::move(onClick), UISounds::Cue::Move);
}
// A keyboard's method as a button's callback: the method is part of the type, so the
// callback holds one reference and fits inside its std::function (a rebuilt scene
// allocates nothing for it).
template <void (NameKeyboard::*Method)()>
std::function<void()> KeyboardCall(Ref<NameKeyboard> ref) {
  return [ref] {
    if (NameKeyboard* k = ref.Get()) (k->*Method)();
  };
}
}  // namespace

void AddNameKeyboard(GameObject& root, GameObject& optionsPanel, OptionsController& options,
                     UISelectable* worldButton) {
  // Keys of a thumb's size on a touch screen (the grid and the panel grow with them), the
  // bottom row SPACE, DEL, OK and BACK.
  const Vec2 key = ui::Target({40, 28});
  const float pitchX = key.x + 4, pitchY = key.y + 4;
  // Everything follows from the key size: for a 40 by 28 key the pitches are 44 and 32, the width
  // 460, row0 94 and bottom 222, which is four rows further down.
  const float width = 10 * pitchX + 20, row0 = 80 + key.y / 2, bottom = row0 + 4 * pitchY;
  GameObject& panel = ui::Panel(root, "NameKeyboard", Centred({0.5f, 0.5f}, {0, 0}, {width, bottom + key.y / 2 + 10}));
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  NameKeyboard& keyboard = panel.Add<NameKeyboard>();
  ui::Label(panel, "NameTitle", "YOUR NAME ON THE WORLD BOARDS", Centred({0.5f, 0}, {0, 16}, {width - 20, 20}), 2,
            ui::kDim);
  keyboard.field = &ui::Label(panel, "NameField", "_", Centred({0.5f, 0}, {0, 40}, {width - 20, 20}), 2, ui::kGold);
  keyboard.message =
      &ui::Label(panel, "NameMessage", "", Centred({0.5f, 0}, {0, 62}, {width - 20, 16}), ui::Metrics().text, ui::kDim);
  Ref<NameKeyboard> ref(&keyboard);
  auto type = [ref](char c) {
    return [ref, c] {
      if (NameKeyboard* k = ref.Get()) k->Press(c);
    };
  };
  // Each row must hold exactly ten characters, since the inner loop reads ten columns without
  // checking the length.
  static constexpr const char* kRows[] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-._!"};
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 10; c++) {
      char ch = kRows[r][c];
      std::string label(1, ch);
      // Subtracting 4.5 centres the ten columns: at a pitch of 44 they run from -198 to 198.
      UIButton& b =
          Key(panel, "Key" + label, label, {pitchX * (float(c) - 4.5f), row0 + pitchY * float(r)}, key, type(ch));
      if (r == 0 && c == 0) keyboard.firstKey = &b;
    }
  // Four wide keys share the width of ten columns, 2.5 pitches each less the gap of 4: at a pitch
  // of 44 they are 106 wide, centred at -165, -55, 55 and 165.
  const Vec2 wide{2.5f * pitchX - 4, key.y};
  Key(panel, "KeySpace", "SPACE", {-1.5f * 2.5f * pitchX, bottom}, wide, type(' '));
  Key(panel, "KeyDelete", "DEL", {-0.5f * 2.5f * pitchX, bottom}, wide, KeyboardCall<&NameKeyboard::Delete>(ref));
  Key(panel, "KeyOk", "OK", {0.5f * 2.5f * pitchX, bottom}, wide, KeyboardCall<&NameKeyboard::Confirm>(ref));
  Key(panel, "NameBackButton", "BACK", {1.5f * 2.5f * pitchX, bottom}, wide, KeyboardCall<&NameKeyboard::Close>(ref));
  group.onCancel = [ref] {
    UISounds::Play(UISounds::Cue::Back);
    if (NameKeyboard* k = ref.Get()) k->Close();
  };

  ObjectHandle optionsHandle = optionsPanel.handle();
  ObjectHandle keyboardHandle = panel.handle();
  keyboard.returnTo = optionsHandle;
  keyboard.returnFocus = Ref<UISelectable>(worldButton);
  keyboard.options = Ref<OptionsController>(&options);
  // The options controller keeps this callback, so it looks both panels up again at each call
  // instead of holding pointers to them.
  options.askName = [optionsHandle, keyboardHandle] {
    if (GameObject* o = optionsHandle.Get()) o->SetActive(false);
    if (GameObject* k = keyboardHandle.Get())
      if (NameKeyboard* nk = k->Get<NameKeyboard>()) nk->Open();
  };
  panel.SetActive(false);
}

void AddWorldTabs(GameObject& scoresPanel, GameObject& dailyPanel) {
  if (ScoresPanel* scores = scoresPanel.Get<ScoresPanel>()) {
    WorldTabsWatcher& watcher = scoresPanel.Add<WorldTabsWatcher>();
    // The count is read before each AddTab, so it is the index the new tab will get: with three
    // tabs present, todayTab is 3 and allTimeTab 4.
    watcher.todayTab = int(scores->tabCount());
    scores->AddTab(WorldTab(Boards::Board::Today));
    watcher.allTimeTab = int(scores->tabCount());
    scores->AddTab(WorldTab(Boards::Board::AllTime));
  }
  DailyPanel* daily = dailyPanel.Get<DailyPanel>();
  GameObject* area = daily ? daily->world.Get() : nullptr;
  // The score tabs are already in place here; only the daily top is skipped.
  if (!area) return;
  const ui::LayoutMetrics& m = ui::Metrics();
  const float width = area->Get<UIRect>() ? area->Get<UIRect>()->size.x : 440;
  DailyWorldTop& top = area->Add<DailyWorldTop>();
  top.heading = &ui::Label(*area, "DailyWorldHeading", "", ui::Pinned({0.5f, 0}, {0, 0}, {width, m.textHeight}), m.text,
                           ui::kDim);
  // Row 0 belongs to the heading, so line i sits i + 1 row pitches down, and the first place is
  // gold.
  for (size_t i = 0; i < top.lines.size(); i++)
    top.lines[i] = &ui::Label(*area, "DailyWorldLine" + std::to_string(i + 1), "",
                              ui::Pinned({0.5f, 0}, {0, m.rowPitch * float(i + 1)}, {width, m.textHeight}), m.text,
                              i == 0 ? ui::kGold : ui::kText);
}

}  // namespace lf::content
