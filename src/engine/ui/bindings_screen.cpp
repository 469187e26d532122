#include "engine/ui/bindings_screen.h"

#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"

namespace lf {

int BindingsScreen::openCount_ = 0;
BindingsScreen::GlyphNamer BindingsScreen::glyphNamer_ = nullptr;

void BindingsScreen::RegisterMessages(MessageTable<BindingsScreen>& m) {
  m.On("Open", &BindingsScreen::Open);
  m.On("Close", &BindingsScreen::Close);
}

void BindingsScreen::Open() {
  Disarm();
  if (GameObject* p = panel.Get()) p->SetActive(true);
  if (!open_) openCount_++;
  open_ = true;
  Refresh();
  Input* in = Input::current();
  ShowDevice(in && in->lastInput() == InputKind::Controller ? InputDevice::Controller : InputDevice::KeyboardMouse);
}

void BindingsScreen::Close(bool save) {
  Input* in = Input::current();
  if (capturing_ && in) {
    // Only the capture in progress is dropped: confirmed bindings are already applied and stored.
    in->CancelCapture();
    in->AcknowledgeCapture();
  }
  capturing_ = false;
  captureRow_ = -1;
  if (open_) openCount_--;
  open_ = false;
  if (EventSystem* es = EventSystem::current())
    if (UISelectable* s = es->selected(); s && panel.Get() && s->gameObject().activeInHierarchy()) {
      for (GameObject* o = &s->gameObject(); o; o = o->parent())
        if (o == panel.Get()) {
          es->SetSelected(nullptr);
          break;
        }
    }
  if (GameObject* p = panel.Get()) p->SetActive(false);
  if (save && in) in->SaveBindings();
}

void BindingsScreen::Back() {
  if (onBack) onBack();
  else Close(false);
}

void BindingsScreen::OnDisable() {
  if (open_) openCount_--;
  open_ = false;
  if (capturing_)
    if (Input* in = Input::current()) {
      in->CancelCapture();
      in->AcknowledgeCapture();
    }
  capturing_ = false;
}

void BindingsScreen::BeginRebind(int row, InputDevice device, int slot) {
  Disarm();
  Input* in = Input::current();
  if (!in || row < 0 || row >= rowCount || !open_) return;
  slot &= 1;
  if (device != shownDevice_) ShowDevice(device);
  in->BeginCapture(rowActions[size_t(row)], device, slot);
  capturing_ = true;
  captureRow_ = row;
  captureDevice_ = device;
  captureSlot_ = slot;
  shownSeconds_ = shownStep_ = -1;
  // A cell clicked or tapped takes the focus, so the keyboard or pad carries on from there.
  if (EventSystem* es = EventSystem::current())
    if (UIButton* cell = cells[size_t(row)][Column(device, slot)].Get()) es->SetSelected(cell);
  if (UIText* t = cellTexts[size_t(row)][Column(device, slot)].Get()) {
    t->SetText("...");
    t->color = UIStyle::current().text;
  }
}

void BindingsScreen::ResetRow(int row) {
  Disarm();
  Input* in = Input::current();
  if (!in || row < 0 || row >= rowCount || capturing_) return;
  for (int d = 0; d < kDeviceCount; d++) {
    in->ResetBinding(rowActions[size_t(row)], InputDevice(d));
    in->StoreBinding(rowActions[size_t(row)], InputDevice(d));
  }
  Prefs::Save();
  Refresh();
  SetPrompt("Back to the default.");
}

void BindingsScreen::ExplainReset(int row) {
  Disarm();
  if (capturing_ || row < 0 || row >= rowCount) return;
  std::snprintf(promptBuffer_, sizeof promptBuffer_, "Reset: every key and button of\n%s back to the default.",
                Input::Info(rowActions[size_t(row)]).displayName.c_str());
  SetPrompt(promptBuffer_);
}

void BindingsScreen::ResetAll() {
  Input* in = Input::current();
  if (!in || capturing_) return;
  // Every control at once is asked twice: the first press only says what the second does.
  if (!resetAllArmed_) {
    resetAllArmed_ = true;
    SetPrompt("Press RESET ALL again to put\nevery control back to its default.");
    return;
  }
  resetAllArmed_ = false;
  in->ResetAllBindings();
  in->SaveBindings();
  Refresh();
  SetPrompt("Every control is back to its default.");
}

void BindingsScreen::SetPrompt(const char* text) {
  if (UIText* p = prompt.Get()) p->SetText(text);
}

void BindingsScreen::Disarm() { resetAllArmed_ = false; }

void BindingsScreen::ShowDevice(InputDevice device) {
  Disarm();
  shownDevice_ = device;
  for (int row = 0; row < rowCount; row++)
    for (int d = 0; d < kDeviceCount; d++)
      for (int slot = 0; slot < kBindingSlots; slot++)
        if (UIButton* b = cells[size_t(row)][Column(InputDevice(d), slot)].Get())
          b->gameObject().SetActive(InputDevice(d) == device);
  const UIStyle& style = UIStyle::current();
  for (int d = 0; d < kDeviceCount; d++)
    if (UIButton* tab = tabs[size_t(d)].Get())
      if (UIText* label = tab->gameObject().GetInChildren<UIText>())
        label->color = InputDevice(d) == device ? style.promptText : style.dimText;
  SetPrompt(device == InputDevice::KeyboardMouse ? "Choose a control to change it.\nThe mouse always aims the turret."
                                                 : "Choose a control to change it.");
  if (EventSystem* es = EventSystem::current())
    if (UIButton* first = cells[0][Column(device, 0)].Get()) es->SetSelected(first);
}

void BindingsScreen::Refresh() {
  Input* in = Input::current();
  if (!in) return;
  for (int row = 0; row < rowCount; row++) {
    ActionId a = rowActions[size_t(row)];
    for (int d = 0; d < kDeviceCount; d++)
      for (int slot = 0; slot < kBindingSlots; slot++) {
        UIText* t = cellTexts[size_t(row)][Column(InputDevice(d), slot)].Get();
        if (!t) continue;
        const ActionBinding& b = in->GetBinding(a, InputDevice(d), slot);
        t->SetText(Input::DescribeBinding(b, Input::Info(a).axis));
        if (InputDevice(d) == InputDevice::Controller) ShowGlyphs(row, slot, b);
        // Only the cell whose own input also drives another action is marked.
        t->color = in->HasConflict(a, InputDevice(d), slot) ? UIStyle::current().warningText : UIStyle::current().text;
      }
  }
}

void BindingsScreen::ShowGlyphs(int row, int slot, const ActionBinding& b) {
  auto& glyphs = cellGlyphs[size_t(row)][size_t(slot)];
  UIText* text = cellTexts[size_t(row)][Column(InputDevice::Controller, slot)].Get();
  const Sprite* sprites[2] = {nullptr, nullptr};
  Input* in = Input::current();
  if (glyphNamer_ && in && b.count >= 1 && b.count <= 2)
    for (int i = 0; i < b.count; i++)
      if (const char* name = glyphNamer_(in->controllerLayout(), b.sources[size_t(i)]); name && *name)
        sprites[i] = SpriteLibrary::Find(name);
  bool shown = sprites[0] && (b.count == 1 || sprites[1]);
  // One input: its picture, and for a stick the axis beside it; a pair: both pictures.
  const bool stickAxis = b.count == 1 && b.sources[0].kind == InputSource::Kind::PadAxis && b.sources[0].code < 4;
  const float x0 = b.count == 2 ? -18.0f : stickAxis ? -8.0f : 0.0f;
  for (int i = 0; i < 2; i++) {
    UIImage* image = glyphs[size_t(i)].Get();
    if (!image) continue;
    bool on = shown && sprites[i];
    image->gameObject().SetActive(on);
    if (!on) continue;
    image->sprite = sprites[i];
    if (UIRect* r = image->gameObject().Get<UIRect>()) r->position = Vec2(i == 0 ? x0 : 18.0f, 0);
  }
  if (!shown || !text) return;
  if (b.count == 2) text->SetText("/");
  else if (stickAxis) text->SetText(b.sources[0].code % 2 == 0 ? "      X" : "      Y");
  else text->SetText("");
}

void BindingsScreen::FinishCapture() {
  Input* in = Input::current();
  CaptureState state = in->captureState();
  ActionId a = rowActions[size_t(captureRow_)];
  if (state == CaptureState::Done) {
    in->SetBinding(a, captureDevice_, in->capturedBinding(), captureSlot_);
    in->StoreBinding(a, captureDevice_);
    Prefs::Save();
  }
  in->AcknowledgeCapture();
  capturing_ = false;
  Refresh();
  if (state == CaptureState::Done)
    SetPrompt(in->HasConflict(a, captureDevice_, captureSlot_) ? "Bound - that input also drives another action."
                                                               : "Bound.");
  else if (state == CaptureState::TimedOut) SetPrompt("Nothing pressed - unchanged.");
  else SetPrompt("Cancelled - unchanged.");
  captureRow_ = -1;
}

void BindingsScreen::OnUpdate() {
  if (!open_ || !capturing_) return;
  Input* in = Input::current();
  if (!in) return;
  if (in->captureState() != CaptureState::Waiting) {
    FinishCapture();
    return;
  }
  // The prompt changes only when its words do (the countdown's second, the second key).
  int seconds = int(std::ceil(in->captureTimeLeft()));
  int step = in->captureStep();
  if (seconds == shownSeconds_ && step == shownStep_) return;
  shownSeconds_ = seconds;
  shownStep_ = step;
  const ActionInfo& info = Input::Info(rowActions[size_t(captureRow_)]);
  bool kb = captureDevice_ == InputDevice::KeyboardMouse;
  if (info.axis) {
    const char* dir = (step == 0 ? info.positiveName : info.negativeName).c_str();
    if (kb)
      std::snprintf(promptBuffer_, sizeof promptBuffer_, "%s: %s\nPress a key or button (Esc cancels, %d)",
                    info.displayName.c_str(), dir, seconds);
    else if (step == 0)
      std::snprintf(promptBuffer_, sizeof promptBuffer_, "%s\nPush a stick %s, or press a button (%d)",
                    info.displayName.c_str(), dir, seconds);
    else
      std::snprintf(promptBuffer_, sizeof promptBuffer_, "%s\nNow a button for %s (%d)", info.displayName.c_str(), dir,
                    seconds);
  } else {
    std::snprintf(promptBuffer_, sizeof promptBuffer_,
                  kb ? "%s\nPress a key or button (Esc cancels, %d)" : "%s\nPress a button (%d)",
                  info.displayName.c_str(), seconds);
  }
  SetPrompt(promptBuffer_);
}

// ---- Building ------------------------------------------------------------------------
void BindingsScreen::BuildBindingsScreen(GameObject& root) {
  root.Add<UICanvas>().sortOrder = 100;  // over the HUD and the pause menu
  BindingsScreen& screen = root.Add<BindingsScreen>();

  GameObject& panel = root.scene().CreateObject("BindingsPanel", &root);
  panel.Add<UIRect>().Stretch();
  panel.Add<UIImage>().color = UIStyle::current().veil;
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  ComponentHandle self = screen.handle();
  auto with = [self](auto&& fn) {
    return [self, fn] {
      if (auto* s = dynamic_cast<BindingsScreen*>(self.Get())) fn(*s);
    };
  };
  group.onCancel = with([](BindingsScreen& s) { s.Back(); });
  screen.panel = panel.handle();

  // A window of 636 x 340 canvas pixels fits the narrowest canvas (640 wide) and a phone
  // held sideways (360 tall), with text of 12 canvas pixels a letter: one device's pair of
  // columns at a time, chosen by the two tabs at the top.
  const Vec2 centre{0.5f, 0.5f}, topLeft{0, 0};
  GameObject& window = widgets::Element(panel, "BindingsWindow", centre, centre, {0, 0}, {636, 340});
  window.Add<UIImage>().color = UIStyle::current().window;

  widgets::Label(window, "BindingsTitle", "CONTROLS", {0.5f, 0}, {0.5f, 0}, {0, 6}, {600, 24}, TextAlign::Center, 2);
  // Columns: the action, the device's pair of cells, reset.
  constexpr float kCellW = 156, kCellsX = 220, kResetX = 542, kRowY = 80;
  const Color header = UIStyle::current().dimText;
  static const char* const kTabNames[kDeviceCount] = {"BindingsKeyboardTab", "BindingsControllerTab"};
  static const char* const kTabLabels[kDeviceCount] = {"KEYBOARD + MOUSE", "CONTROLLER"};
  for (int d = 0; d < kDeviceCount; d++) {
    UIButton& tab =
        widgets::Button(window, kTabNames[d], kTabLabels[d], topLeft, topLeft, {100 + float(d) * 226, 32}, {216, 24});
    const auto device = InputDevice(d);
    tab.onClick = with([device](BindingsScreen& s) { s.ShowDevice(device); });
    screen.tabs[size_t(d)] = &tab;
  }
  for (int slot = 0; slot < kBindingSlots; slot++)
    widgets::Label(window, slot == 0 ? "HeaderPrimary" : "HeaderAlternate", slot == 0 ? "MAIN" : "OTHER", topLeft,
                   topLeft, {kCellsX + float(slot) * (kCellW + 4), 62}, {kCellW, 14}, TextAlign::Center, 1, header);

  static const char* const kPrefix[kDeviceCount][kBindingSlots] = {{"BindKeyboard_", "BindKeyboardAlt_"},
                                                                   {"BindController_", "BindControllerAlt_"}};
  for (int i = 0; i < Input::actionCount() && screen.rowCount < kRows; i++) {
    ActionId id{int16_t(i)};
    const ActionInfo& info = Input::Info(id);
    if (!info.remappable) continue;
    int row = screen.rowCount++;
    screen.rowActions[size_t(row)] = id;
    float y = kRowY + float(row) * 30;
    // Names built in place: a rebuilt scene makes its buttons without a new string.
    char name[64];
    widgets::Label(window, "ActionLabel", info.displayName, topLeft, topLeft, {10, y}, {206, 26}, TextAlign::Left);
    for (int d = 0; d < kDeviceCount; d++)
      for (int slot = 0; slot < kBindingSlots; slot++) {
        UIText* text = nullptr;
        float x = kCellsX + float(slot) * (kCellW + 4);
        std::snprintf(name, sizeof name, "%s%s", kPrefix[d][slot], info.name.c_str());
        UIButton& cell = widgets::Button(window, name, "", topLeft, topLeft, {x, y}, {kCellW, 26}, &text);
        auto device = InputDevice(d);
        // Small captures, so the callback fits inside its std::function.
        auto row8 = int8_t(row), slot8 = int8_t(slot);
        cell.onClick = with([row8, device, slot8](BindingsScreen& s) { s.BeginRebind(row8, device, slot8); });
        screen.cells[size_t(row)][Column(device, slot)] = &cell;
        if (device == InputDevice::Controller)
          for (int g = 0; g < 2; g++) {
            GameObject& glyph = window.scene().CreateObject("Glyph", &cell.gameObject());
            glyph.Add<UIRect>().Anchor(centre, centre, {0, 0}, {16, 16});
            screen.cellGlyphs[size_t(row)][size_t(slot)][size_t(g)] = &glyph.Add<UIImage>();
            glyph.SetActive(false);
          }
        screen.cellTexts[size_t(row)][Column(device, slot)] = text;
      }
    std::snprintf(name, sizeof name, "BindReset_%s", info.name.c_str());
    UIButton& reset = widgets::Button(window, name, "Reset", topLeft, topLeft, {kResetX, y}, {84, 26});
    reset.onClick = with([row](BindingsScreen& s) { s.ResetRow(row); });
    // What the button does, said where the player is looking once it has the focus.
    reset.onSelect = with([row](BindingsScreen& s) { s.ExplainReset(row); });
    screen.resetButtons[size_t(row)] = &reset;
  }

  GameObject& promptObject = widgets::Element(window, "BindingsPrompt", {0.5f, 1}, {0.5f, 1}, {0, -44}, {620, 38});
  UIText& promptText = promptObject.Add<UIText>();
  promptText.color = UIStyle::current().promptText;
  screen.prompt = &promptText;

  UIButton& resetAll =
      widgets::Button(window, "BindingsResetAllButton", "RESET ALL", {0, 1}, {0, 1}, {16, -10}, {140, 28});
  resetAll.onClick = with([](BindingsScreen& s) { s.ResetAll(); });
  UIButton& back = widgets::Button(window, "BindingsBackButton", "BACK", {1, 1}, {1, 1}, {-16, -10}, {140, 28});
  back.onClick = with([](BindingsScreen& s) { s.Back(); });

  panel.SetActive(false);
}

}  // namespace lf
