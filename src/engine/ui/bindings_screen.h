#pragma once
// The control-remapping screen: a row per remappable action of the input mapping's table
// (in its order) with two keyboard+mouse cells and two controller cells: the primary
// binding and the alternate, each rebindable on its own. Pressing a cell waits for
// the next key, button or stick (5 s, Escape cancels); the new binding is applied and
// stored as soon as it is taken, so backing out keeps it. Bindings that share an input
// with another action show in the UI style's warning colour. Controller cells show the
// game's glyph pictures for the connected controller's layout (SetGlyphNamer). Each row's
// reset button explains itself in the prompt when it takes the focus. Built for a touch
// screen (Layout::touch), a TOUCH tab shows what the fingers do for each action (fixed,
// nothing to remap), every button is at least Layout::targetSide on its shorter side, and
// where the screen has no room for every row they are shown a page at a time, turned by
// the page buttons between RESET ALL and BACK.
//
// Messages: "Open" (no argument) shows it and focuses the first row; "Close" (bool: also
// write the preferences file now) hides it, abandoning a capture in progress.
#include <array>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input/input.h"

namespace lf {

class GameObject;
class UIButton;
class UIImage;
class UIText;

class BindingsScreen : public Component {
  LF_COMPONENT(BindingsScreen)

 public:
  static void RegisterMessages(MessageTable<BindingsScreen>& m);

  /// Any remapping screen is open: the game ignores the player's input meanwhile.
  static bool IsOpen() { return openCount_ > 0; }
  bool isOpen() const { return open_; }

  /// Called by the back button and by backing out (Escape, controller B); the pause menu
  /// sets it to its own close. Without it, back closes the screen.
  std::function<void()> onBack;

  void Open();
  void Close(bool save);
  /// Back button / cancel.
  void Back();
  /// Starts a capture for one cell (slot 0 the primary binding, 1 the alternate).
  void BeginRebind(int row, InputDevice device, int slot = 0);
  /// Puts both slots of a row on both devices back to their defaults.
  void ResetRow(int row);
  /// Says in the prompt what a row's reset button does (when it takes the focus).
  void ExplainReset(int row);
  void ResetAll();
  /// Another control took the focus: a first press of RESET ALL is forgotten.
  void Disarm();
  /// Shows the pair of columns of one device (the tabs at the top), the focus on its first cell.
  void ShowDevice(InputDevice device);
  InputDevice shownDevice() const { return shownDevice_; }
  /// Shows what touch does for each action in place of the cells (the TOUCH tab).
  void ShowTouch();
  bool touchShown() const { return touchShown_; }
  /// Turns to page `page` of the rows (from 0, kept within the pages).
  void ShowPage(int page);
  int shownPage() const { return page_; }
  int pageCount() const;

  void OnUpdate() override;
  void OnDisable() override;

  /// Builds the screen's UI under `root` (a canvas, the panel, rows and buttons) and adds
  /// the BindingsScreen component to it. Name the root "BindingsScreen".
  struct Layout {
    float targetSide = 0;    ///< no button's shorter side under this (canvas pixels; 0: the desktop's sizes)
    float canvasHeight = 0;  ///< the room for the window (0: as much as it takes)
    bool touch = false;      ///< a touch screen: the TOUCH tab, opened first
  };
  static void BuildBindingsScreen(GameObject& root, const Layout& layout);
  static void BuildBindingsScreen(GameObject& root) { BuildBindingsScreen(root, Layout()); }

  /// Names the glyph sprite of a controller input on a layout ("" for none); the game's
  /// content gives it. Without one the controller cells show names only.
  using GlyphNamer = const char* (*)(ControllerLayout layout, const InputSource& input);
  static void SetGlyphNamer(GlyphNamer namer) { glyphNamer_ = namer; }

  /// The most rows the screen has room for.
  static constexpr int kRows = 8;

  // Set up by BuildBindingsScreen (scene data may set its own).
  ObjectHandle panel;
  /// Cells by row and column; the column is Column(device, slot).
  static constexpr int kColumns = kDeviceCount * kBindingSlots;
  static constexpr size_t Column(InputDevice d, int slot) { return size_t(d) * size_t(kBindingSlots) + size_t(slot); }
  std::array<std::array<Ref<UIButton>, kColumns>, kRows> cells;
  std::array<std::array<Ref<UIText>, kColumns>, kRows> cellTexts;
  std::array<Ref<UIButton>, kRows> resetButtons;
  std::array<Ref<UIText>, kRows> actionLabels;
  std::array<Ref<UIText>, kRows> touchTexts;  ///< the TOUCH tab's line per row (all on one page)
  std::array<Ref<UIButton>, kDeviceCount> tabs;
  Ref<UIButton> touchTab;
  std::array<Ref<UIText>, kBindingSlots> slotHeaders;  ///< MAIN and OTHER over the cells
  Ref<UIButton> previousPage, nextPage;                ///< only where the rows take more than one page
  Ref<UIText> pageText;                                ///< "1/2" over the reset column, "" with one page
  int rowsPerPage = kRows;
  Ref<UIText> prompt;
  /// The controller cells' glyph pictures (two: one per half of a pair) by row and slot.
  std::array<std::array<std::array<Ref<UIImage>, 2>, kBindingSlots>, kRows> cellGlyphs;
  /// The action each row remaps; rowCount rows are in use.
  std::array<ActionId, kRows> rowActions{};
  int rowCount = 0;

 private:
  void Refresh();
  void SetPrompt(const char* text);
  void FinishCapture();

  void ShowGlyphs(int row, int slot, const ActionBinding& b);
  /// Shows the rows of the page and the cells of the tab shown, and hides the rest.
  void ShowRows();

  static int openCount_;
  static GlyphNamer glyphNamer_;
  bool open_ = false;
  bool capturing_ = false;
  bool resetAllArmed_ = false;  // RESET ALL was pressed once: the next press resets
  InputDevice shownDevice_ = InputDevice::KeyboardMouse;
  bool touchShown_ = false;
  int page_ = 0;
  int captureRow_ = -1;
  InputDevice captureDevice_ = InputDevice::KeyboardMouse;
  int captureSlot_ = 0;
  int shownSeconds_ = -1;
  int shownStep_ = -1;
  char promptBuffer_[160] = {};
};

}  // namespace lf
