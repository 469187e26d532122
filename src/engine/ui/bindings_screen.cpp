/*
 * Shows the remappable actions as pages of rows, one device at a time, and lets the player rebind
 * or reset them. BuildBindingsScreen creates the objects once and wires the buttons to the methods
 * here; Open then fills and shows the panel. A cell click goes to BeginRebind, which starts a
 * capture in Input; OnUpdate polls it and FinishCapture stores the result. Refresh writes what the
 * cells say, while ShowRows decides which objects are visible, so a change of binding needs the
 * first and a change of tab or page the second.
 */
#include "engine/ui/bindings_screen.h"

#include <algorithm>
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

// Shared by all screens. Each screen adds itself at most once, because open_ guards both the
// increment in Open and the decrements in Close and OnDisable.
int BindingsScreen::openCount_ = 0;
BindingsScreen::GlyphNamer BindingsScreen::glyphNamer_ = nullptr;

void BindingsScreen::RegisterMessages(MessageTable<BindingsScreen>& m) {
  m.On("Open", &BindingsScreen::Open);
  m.On("Close", &BindingsScreen::Close);
}

// Calling this on an open screen is harmless to the count and simply starts over on the first
// page. Refresh comes before the tab is chosen because ShowDevice and ShowTouch change visibility,
// focus and prompt but never the cell texts.
void BindingsScreen::Open() {
  Disarm();
  if (GameObject* p = panel.Get()) p->SetActive(true);
  if (!open_) openCount_++;
  open_ = true;
  Refresh();
  page_ = 0;
  Input* in = Input::current();
  // The last input used picks the tab. Without an Input the touch tab wins if it was built;
  // otherwise keyboard and mouse is the fallback.
  if (touchTab.Get() && (!in || in->lastInput() == InputKind::Touch)) ShowTouch();
  else
    ShowDevice(in && in->lastInput() == InputKind::Controller ? InputDevice::Controller : InputDevice::KeyboardMouse);
}

// Safe to call when already closed: the count only drops if open_ was set. With save false the
// bindings are not written again here.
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
  // Drops the focus if it lies anywhere under the panel, found by walking up the parents. This
  // must come before the panel is switched off, since the test requires the selected object to be
  // active in the hierarchy.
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

// A set onBack replaces the default entirely, so that handler has to call Close itself if the
// screen should go away.
void BindingsScreen::Back() {
  if (onBack) onBack();
  else Close(false);
}

// Covers the object being switched off without Close: the open count is given back and a running
// capture is dropped, so Input is not left waiting for a screen that no longer polls it.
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

// Starts waiting for a new input for one cell. Tab and page are switched first, because ShowDevice
// moves the focus to the page's first cell and sets its own prompt; the focus is then put on the
// cell being bound.
void BindingsScreen::BeginRebind(int row, InputDevice device, int slot) {
  Disarm();
  Input* in = Input::current();
  if (!in || row < 0 || row >= rowCount || !open_) return;
  // Keeps the lowest bit, so the slot is 0 or 1 whatever was passed and can index the cell arrays.
  slot &= 1;
  // The touch tab leaves shownDevice_ as it was, so touchShown_ has to be tested as well to bring
  // the rows back.
  if (device != shownDevice_ || touchShown_) ShowDevice(device);
  // With 5 rows a page, row 7 gives 7 / 5 = 1, the second page.
  if (row / rowsPerPage != page_) ShowPage(row / rowsPerPage);
  in->BeginCapture(rowActions[size_t(row)], device, slot);
  capturing_ = true;
  captureRow_ = row;
  captureDevice_ = device;
  captureSlot_ = slot;
  // Forgets the countdown and step last shown, so the next OnUpdate writes the prompt even if both
  // equal those of an earlier capture.
  shownSeconds_ = shownStep_ = -1;
  // A cell clicked or tapped takes the focus, so the keyboard or pad carries on from there.
  if (EventSystem* es = EventSystem::current())
    if (UIButton* cell = cells[size_t(row)][Column(device, slot)].Get()) es->SetSelected(cell);
  // The dots stand in until Refresh writes the binding again. The colour is set too, as the cell
  // may still carry the conflict warning.
  if (UIText* t = cellTexts[size_t(row)][Column(device, slot)].Get()) {
    t->SetText("...");
    t->color = UIStyle::current().text;
  }
}

// Resets the action on both devices, not just the one shown, and is ignored during a capture. Each
// device is stored first, then the preferences are saved once.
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

// Runs when a reset button gains the focus. It keeps quiet during a capture so that the countdown
// prompt is not overwritten.
void BindingsScreen::ExplainReset(int row) {
  Disarm();
  if (capturing_ || row < 0 || row >= rowCount) return;
  std::snprintf(promptBuffer_, sizeof promptBuffer_, "Reset: every key and button of\n%s back to the default.",
                Input::Info(rowActions[size_t(row)]).displayName.c_str());
  SetPrompt(promptBuffer_);
}

// Unlike the other actions it does not call Disarm on entry, since that would forget the first
// press. Opening the screen, changing tab or page, starting a rebind, or selecting or using a
// row's reset disarms it, so the second press must follow without any of these between.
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

// Keeps the current page when the device changes. ShowRows has to run before the focus is set: it
// clamps the page, which keeps the cell index in range, and it activates the cell that is to be
// selected.
void BindingsScreen::ShowDevice(InputDevice device) {
  Disarm();
  shownDevice_ = device;
  touchShown_ = false;
  ShowRows();
  SetPrompt(device == InputDevice::KeyboardMouse ? "Choose a control to change it.\nThe mouse always aims the turret."
                                                 : "Choose a control to change it.");
  if (EventSystem* es = EventSystem::current())
    if (UIButton* first = cells[size_t(page_) * size_t(rowsPerPage)][Column(device, 0)].Get()) es->SetSelected(first);
}

// Nothing in the touch list can be selected, so the focus rests on the tab itself. The page and
// device stay remembered for the return to a device tab.
void BindingsScreen::ShowTouch() {
  Disarm();
  touchShown_ = true;
  ShowRows();
  SetPrompt("Touch controls are fixed:\nnothing here to change.");
  if (EventSystem* es = EventSystem::current())
    if (UIButton* tab = touchTab.Get()) es->SetSelected(tab);
}

// Rounds up: 12 rows at 5 a page give (12 + 4) / 5 = 3. No rows still count as one page, and the
// clamp prevents a division by zero.
int BindingsScreen::pageCount() const {
  const int perPage = std::clamp(rowsPerPage, 1, kRows);
  return std::max(1, (rowCount + perPage - 1) / perPage);
}

// Accepts any number: the page buttons pass the current page minus or plus one, and a page of -1
// becomes 0.
void BindingsScreen::ShowPage(int page) {
  Disarm();
  page_ = std::clamp(page, 0, pageCount() - 1);
  ShowRows();
  // A page button that ran out of pages hands the focus to the other one.
  EventSystem* es = EventSystem::current();
  UIButton* previous = previousPage.Get();
  UIButton* next = nextPage.Get();
  if (!es || !previous || !next) return;
  // Relies on ShowRows having just updated interactable. Without the hand-over, reaching the last
  // page by the next button would leave the focus on a button that no longer responds.
  if (es->selected() == previous && !previous->interactable) es->SetSelected(next);
  else if (es->selected() == next && !next->interactable) es->SetSelected(previous);
}

// Brings all visibility in line with page_, shownDevice_ and touchShown_; callers set those first.
// It changes neither bindings nor focus.
void BindingsScreen::ShowRows() {
  // Written back, not just used locally, because the division below and the row arithmetic in
  // BeginRebind and ShowDevice need a value of at least 1.
  rowsPerPage = std::clamp(rowsPerPage, 1, kRows);
  page_ = std::clamp(page_, 0, pageCount() - 1);
  for (int row = 0; row < rowCount; row++) {
    const bool shown = row / rowsPerPage == page_;
    // References may be empty, as the touch lines are when no touch tab was built, so an unset one
    // is skipped.
    auto show = [](auto& ref, bool on) {
      if (auto* c = ref.Get()) c->gameObject().SetActive(on);
    };
    // The TOUCH tab's lines are words, not buttons: all of them fit at once.
    show(actionLabels[size_t(row)], shown && !touchShown_);
    show(touchTexts[size_t(row)], touchShown_);
    show(resetButtons[size_t(row)], shown && !touchShown_);
    for (int d = 0; d < kDeviceCount; d++)
      for (int slot = 0; slot < kBindingSlots; slot++)
        show(cells[size_t(row)][Column(InputDevice(d), slot)], shown && !touchShown_ && InputDevice(d) == shownDevice_);
  }
  for (const Ref<UIText>& header : slotHeaders)
    if (UIText* t = header.Get()) t->gameObject().SetActive(!touchShown_);
  const UIStyle& style = UIStyle::current();
  auto mark = [&style](UIButton* tab, bool chosen) {
    if (!tab) return;
    if (UIText* label = tab->gameObject().GetInChildren<UIText>())
      label->color = chosen ? style.promptText : style.dimText;
  };
  for (int d = 0; d < kDeviceCount; d++) mark(tabs[size_t(d)].Get(), !touchShown_ && InputDevice(d) == shownDevice_);
  mark(touchTab.Get(), touchShown_);
  // The touch list counts as a single page, which hides both page buttons and blanks the page
  // number.
  const int pages = touchShown_ ? 1 : pageCount();
  for (UIButton* b : {previousPage.Get(), nextPage.Get()})
    if (b) b->gameObject().SetActive(pages > 1);
  if (UIButton* b = previousPage.Get()) b->interactable = page_ > 0;
  if (UIButton* b = nextPage.Get()) b->interactable = page_ + 1 < pages;
  if (UIText* t = pageText.Get()) {
    // 24 bytes hold two ints of up to 11 characters each, the slash and the terminator.
    char n[24] = "";
    if (pages > 1) std::snprintf(n, sizeof n, "%d/%d", page_ + 1, pages);
    t->SetText(n);
  }
}

// Rewrites the cells of all rows and both devices, hidden ones included, so changing tab or page
// needs no refresh.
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
        // Must follow SetText: when pictures are found, ShowGlyphs replaces the description just
        // written with a shorter text.
        if (InputDevice(d) == InputDevice::Controller) ShowGlyphs(row, slot, b);
        // Only the cell whose own input also drives another action is marked.
        t->color = in->HasConflict(a, InputDevice(d), slot) ? UIStyle::current().warningText : UIStyle::current().text;
      }
  }
}

// Swaps a controller cell's words for button pictures when each input of the binding has one.
// Otherwise the pictures are hidden and the text from Refresh stays.
void BindingsScreen::ShowGlyphs(int row, int slot, const ActionBinding& b) {
  auto& glyphs = cellGlyphs[size_t(row)][size_t(slot)];
  UIText* text = cellTexts[size_t(row)][Column(InputDevice::Controller, slot)].Get();
  const Sprite* sprites[2] = {nullptr, nullptr};
  Input* in = Input::current();
  if (glyphNamer_ && in && b.count >= 1 && b.count <= 2)
    for (int i = 0; i < b.count; i++)
      if (const char* name = glyphNamer_(in->controllerLayout(), b.sources[size_t(i)]); name && *name)
        sprites[i] = SpriteLibrary::Find(name);
  // All or nothing: a pair with only one picture found falls back to words instead of showing half
  // the binding.
  bool shown = sprites[0] && (b.count == 1 || sprites[1]);
  // One input: its picture, and for a stick the axis beside it; a pair: both pictures.
  const bool stickAxis = b.count == 1 && b.sources[0].kind == InputSource::Kind::PadAxis && b.sources[0].code < 4;
  // A pair sits at -18 and 18 with the slash between them; a stick moves left to -8 to leave room
  // for its axis letter; any other single input is centred.
  const float x0 = b.count == 2 ? -18.0f : stickAxis ? -8.0f : 0.0f;
  // Visits both images even for a single input, so a second picture left from an earlier pair is
  // switched off.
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
  // For a stick, even codes read X and odd ones Y, so code 3 gives Y. The leading spaces push the
  // letter to the right of the picture.
  if (b.count == 2) text->SetText("/");
  else if (stickAxis) text->SetText(b.sources[0].code % 2 == 0 ? "      X" : "      Y");
  else text->SetText("");
}

// Ends a capture that is no longer waiting. Only OnUpdate calls it, after checking that Input
// exists and a capture is running, so captureRow_ is a valid row here.
void BindingsScreen::FinishCapture() {
  Input* in = Input::current();
  // Read once before AcknowledgeCapture, so the prompt chosen further down does not depend on what
  // that call leaves behind. The captured binding is likewise taken before it.
  CaptureState state = in->captureState();
  ActionId a = rowActions[size_t(captureRow_)];
  if (state == CaptureState::Done) {
    in->SetBinding(a, captureDevice_, in->capturedBinding(), captureSlot_);
    in->StoreBinding(a, captureDevice_);
    Prefs::Save();
  }
  in->AcknowledgeCapture();
  capturing_ = false;
  // Needed for every outcome: after a cancel or timeout it puts the old binding back in place of
  // the dots.
  Refresh();
  // The conflict is looked up after SetBinding, so it reflects the new input. A conflicting
  // binding is kept and merely reported.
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
  // An axis is asked for by direction: step 0 names the positive one, a later step the negative
  // one. On a controller only the first step offers a stick.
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
    // Both formats take the name and then the seconds, so the argument list serves either. Text
    // too long for the buffer is cut.
    std::snprintf(promptBuffer_, sizeof promptBuffer_,
                  kb ? "%s\nPress a key or button (Esc cancels, %d)" : "%s\nPress a button (%d)",
                  info.displayName.c_str(), seconds);
  }
  SetPrompt(promptBuffer_);
}

// ---- Building ------------------------------------------------------------------------
void BindingsScreen::BuildBindingsScreen(GameObject& root, const Layout& layout) {
  root.Add<UICanvas>().sortOrder = 100;  // over the HUD and the pause menu
  // Sits on the root, not on the panel, so hiding the panel in Close does not disable this
  // component.
  BindingsScreen& screen = root.Add<BindingsScreen>();

  GameObject& panel = root.scene().CreateObject("BindingsPanel", &root);
  panel.Add<UIRect>().Stretch();
  panel.Add<UIImage>().color = UIStyle::current().veil;
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  // The callbacks keep a handle instead of a pointer and look the screen up at each call. If it is
  // gone the cast yields null and the click does nothing.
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
  // columns at a time, chosen by the tabs at the top. Thumb-sized buttons make it taller
  // (and the reset column wider), as many rows a page as the screen's height allows.
  const float side = layout.targetSide;
  // Raises both dimensions to the touch target size; a side of 0 leaves the given sizes alone.
  // With 44, the 84 x 26 reset button becomes 84 x 44.
  auto fit = [side](Vec2 size) { return Vec2(std::max(size.x, side), std::max(size.y, side)); };
  const float tabHeight = std::max(24.0f, side), cellHeight = std::max(26.0f, side);
  // Rows keep at least 4 pixels between cells: 26 high gives a pitch of 30, 44 high gives 48.
  const float pitch = std::max(30.0f, cellHeight + 4);
  const Vec2 resetSize = fit({84, 26}), bottomSize = fit({140, 28}), pageSize = fit({60, 28});
  constexpr float kCellW = 156, kCellsX = 220, kResetX = 542, kTabsY = 32;
  const float headerY = kTabsY + tabHeight + 6, rowY = headerY + 18;
  // From the top: a gap of 4, the prompt's 38, a gap of 6, the buttons and a margin of 10. The
  // anchors of the prompt and bottom buttons have to agree with this sum.
  const float below = 4 + 38 + 6 + bottomSize.y + 10;  // the prompt and the bottom buttons
  // Counted ahead of the row loop because the page size and window height depend on it, and capped
  // like that loop at kRows.
  int remappable = 0;
  for (int i = 0; i < Input::actionCount(); i++) remappable += Input::Info(ActionId{int16_t(i)}).remappable ? 1 : 0;
  remappable = std::min(remappable, int(kRows));
  int perPage = kRows;
  // With side 44 and a canvas 360 high, rowY is 100 and below is 102, so (360 - 16 - 100 - 102) /
  // 48 = 2.9 gives 2 rows a page.
  if (side > 0 && layout.canvasHeight > 0)
    perPage = std::clamp(int((layout.canvasHeight - 16 - rowY - below) / pitch), 1, int(kRows));
  screen.rowsPerPage = perPage;
  const float width = std::max(636.0f, kResetX + resetSize.x + 10);
  const float height = side > 0 ? rowY + float(std::min(perPage, remappable)) * pitch + below : 340;

  const Vec2 centre{0.5f, 0.5f}, topLeft{0, 0};
  GameObject& window = widgets::Element(panel, "BindingsWindow", centre, centre, {0, 0}, {width, height});
  window.Add<UIImage>().color = UIStyle::current().window;

  widgets::Label(window, "BindingsTitle", "CONTROLS", {0.5f, 0}, {0.5f, 0}, {0, 6}, {600, 24}, TextAlign::Center, 2);
  // Columns: the action, the device's pair of cells, reset.
  const Color header = UIStyle::current().dimText;
  static const char* const kTabNames[kDeviceCount] = {"BindingsKeyboardTab", "BindingsControllerTab"};
  static const char* const kTabLabels[kDeviceCount] = {"KEYBOARD + MOUSE", "CONTROLLER"};
  // Two tabs centred, or three across with TOUCH.
  const float tabWidth = layout.touch ? (width - 28) / 3 : 216;
  auto tabX = [&](int i) { return layout.touch ? 10 + float(i) * (tabWidth + 4) : 100 + float(i) * 226; };
  for (int d = 0; d < kDeviceCount; d++) {
    UIButton& tab = widgets::Button(window, kTabNames[d], kTabLabels[d], topLeft, topLeft, {tabX(d), kTabsY},
                                    {tabWidth, tabHeight});
    const auto device = InputDevice(d);
    tab.onClick = with([device](BindingsScreen& s) { s.ShowDevice(device); });
    screen.tabs[size_t(d)] = &tab;
  }
  if (layout.touch) {
    UIButton& tab = widgets::Button(window, "BindingsTouchTab", "TOUCH", topLeft, topLeft, {tabX(kDeviceCount), kTabsY},
                                    {tabWidth, tabHeight});
    tab.onClick = with([](BindingsScreen& s) { s.ShowTouch(); });
    screen.touchTab = &tab;
  }
  for (int slot = 0; slot < kBindingSlots; slot++)
    screen.slotHeaders[size_t(slot)] = &widgets::Label(
        window, slot == 0 ? "HeaderPrimary" : "HeaderAlternate", slot == 0 ? "MAIN" : "OTHER", topLeft, topLeft,
        {kCellsX + float(slot) * (kCellW + 4), headerY}, {kCellW, 14}, TextAlign::Center, 1, header);

  static const char* const kPrefix[kDeviceCount][kBindingSlots] = {{"BindKeyboard_", "BindKeyboardAlt_"},
                                                                   {"BindController_", "BindControllerAlt_"}};
  for (int i = 0; i < Input::actionCount() && screen.rowCount < kRows; i++) {
    ActionId id{int16_t(i)};
    const ActionInfo& info = Input::Info(id);
    if (!info.remappable) continue;
    // Rows are numbered without gaps although some actions are skipped, so rowActions is the way
    // back from a row to its action.
    int row = screen.rowCount++;
    screen.rowActions[size_t(row)] = id;
    // Pages lie on top of each other: at 2 rows a page, row 2 has the same y as row 0. ShowRows
    // keeps all but one page hidden.
    float y = rowY + float(row % perPage) * pitch;
    // Names built in place: a rebuilt scene makes its buttons without a new string.
    char name[64];
    screen.actionLabels[size_t(row)] = &widgets::Label(window, "ActionLabel", info.displayName, topLeft, topLeft,
                                                       {10, y}, {206, cellHeight}, TextAlign::Left);
    if (layout.touch) {
      // What touch does, and the action's name beside it (a child: they show together).
      const float touchY = rowY + float(row) * 30;
      UIText& words =
          widgets::Label(window, "TouchLabel", info.touchName.empty() ? "-" : std::string_view(info.touchName), topLeft,
                         topLeft, {kCellsX, touchY}, {width - 10 - kCellsX, 26}, TextAlign::Left);
      // Its position is relative to the words at x 220, so 10 - 220 = -210 puts it at 10, in line
      // with the action labels.
      widgets::Label(words.gameObject(), "TouchAction", info.displayName, topLeft, topLeft, {10 - kCellsX, 0},
                     {206, 26}, TextAlign::Left);
      screen.touchTexts[size_t(row)] = &words;
    }
    for (int d = 0; d < kDeviceCount; d++)
      for (int slot = 0; slot < kBindingSlots; slot++) {
        UIText* text = nullptr;
        float x = kCellsX + float(slot) * (kCellW + 4);
        std::snprintf(name, sizeof name, "%s%s", kPrefix[d][slot], info.name.c_str());
        UIButton& cell = widgets::Button(window, name, "", topLeft, topLeft, {x, y}, {kCellW, cellHeight}, &text);
        auto device = InputDevice(d);
        // Small captures, so the callback fits inside its std::function.
        auto row8 = int8_t(row), slot8 = int8_t(slot);
        cell.onClick = with([row8, device, slot8](BindingsScreen& s) { s.BeginRebind(row8, device, slot8); });
        screen.cells[size_t(row)][Column(device, slot)] = &cell;
        if (device == InputDevice::Controller)
          for (int g = 0; g < 2; g++) {
            // Two pictures per controller cell, made once and kept inactive; ShowGlyphs only
            // switches, fills and moves them.
            GameObject& glyph = window.scene().CreateObject("Glyph", &cell.gameObject());
            glyph.Add<UIRect>().Anchor(centre, centre, {0, 0}, {16, 16});
            screen.cellGlyphs[size_t(row)][size_t(slot)][size_t(g)] = &glyph.Add<UIImage>();
            glyph.SetActive(false);
          }
        screen.cellTexts[size_t(row)][Column(device, slot)] = text;
      }
    std::snprintf(name, sizeof name, "BindReset_%s", info.name.c_str());
    UIButton& reset = widgets::Button(window, name, "Reset", topLeft, topLeft, {kResetX, y}, resetSize);
    reset.onClick = with([row](BindingsScreen& s) { s.ResetRow(row); });
    // What the button does, said where the player is looking once it has the focus.
    reset.onSelect = with([row](BindingsScreen& s) { s.ExplainReset(row); });
    screen.resetButtons[size_t(row)] = &reset;
  }

  // The bottom buttons end 10 above the window's edge, so an offset of 16 plus their height leaves
  // 6 between them and the prompt.
  GameObject& promptObject =
      widgets::Element(window, "BindingsPrompt", {0.5f, 1}, {0.5f, 1}, {0, -(16 + bottomSize.y)}, {620, 38});
  UIText& promptText = promptObject.Add<UIText>();
  promptText.color = UIStyle::current().promptText;
  screen.prompt = &promptText;

  UIButton& resetAll =
      widgets::Button(window, "BindingsResetAllButton", "RESET ALL", {0, 1}, {0, 1}, {16, -10}, bottomSize);
  resetAll.onClick = with([](BindingsScreen& s) { s.ResetAll(); });
  UIButton& back = widgets::Button(window, "BindingsBackButton", "BACK", {1, 1}, {1, 1}, {-16, -10}, bottomSize);
  back.onClick = with([](BindingsScreen& s) { s.Back(); });
  // When all rows fit on one page these references stay empty, which ShowRows and ShowPage allow
  // for.
  if (perPage < remappable) {
    const Vec2 bottomMiddle{0.5f, 1};
    // Half a button plus 6 to each side of the middle leaves 12 between the two, so 60 wide
    // buttons sit at -36 and 36.
    const float offset = pageSize.x / 2 + 6;
    UIButton& previous = widgets::Button(window, "BindingsPreviousPage", "<", bottomMiddle, {0.5f, 1},
                                         {-offset, -10 - (bottomSize.y - pageSize.y) / 2}, pageSize);
    previous.onClick = with([](BindingsScreen& s) { s.ShowPage(s.shownPage() - 1); });
    UIButton& next = widgets::Button(window, "BindingsNextPage", ">", bottomMiddle, {0.5f, 1},
                                     {offset, -10 - (bottomSize.y - pageSize.y) / 2}, pageSize);
    next.onClick = with([](BindingsScreen& s) { s.ShowPage(s.shownPage() + 1); });
    screen.previousPage = &previous;
    screen.nextPage = &next;
    screen.pageText = &widgets::Label(window, "BindingsPage", "", topLeft, topLeft, {kResetX, headerY},
                                      {resetSize.x, 14}, TextAlign::Center, 1, header);
  }
  panel.SetActive(false);
}

}  // namespace lf
