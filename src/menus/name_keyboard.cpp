/*
 * Edits a working copy of the stored name and hands it to Boards only on Confirm, so Close leaves
 * the stored name as it was. Typed characters go through the same Press, Delete and Confirm that
 * other code can call. Both ways out end in Return, which hides the keyboard before it shows the
 * opener and moves the focus there.
 */
#include "menus/name_keyboard.h"

#include <cctype>

#include "boards/boards.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "menus/options_controller.h"

namespace lf {

namespace {
constexpr size_t kMaxName = 16;
constexpr const char* kWhatIsSent = "SENT: YOUR NAME AND YOUR RUNS";

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, and a plain char above 127 can be
  // negative.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void NameKeyboard::Open() {
  text_ = Boards::name();
  if (text_.size() > kMaxName) text_.resize(kMaxName);
  gameObject().SetActive(true);
  if (UIText* m = message.Get()) m->SetText(kWhatIsSent);
  if (EventSystem* es = EventSystem::current(); es && firstKey.Get()) es->SetSelected(firstKey.Get());
  Show();
}

void NameKeyboard::Press(char c) {
  if (text_.size() >= kMaxName || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return;
  text_.push_back(c);
  Show();
}

void NameKeyboard::Delete() {
  if (!text_.empty()) text_.pop_back();
  Show();
}

void NameKeyboard::Confirm() {
  std::string error;
  if (!Boards::ChooseName(text_, error)) {
    // A refused name stays in the field for correction, and the keyboard stays open.
    if (UIText* m = message.Get()) m->SetText(Upper(error));
    return;
  }
  Boards::SetOn(true);
  Return();
}

void NameKeyboard::Close() { Return(); }

void NameKeyboard::Return() {
  gameObject().SetActive(false);
  if (GameObject* o = returnTo.Get()) o->SetActive(true);
  if (OptionsController* c = options.Get()) c->ShowWorldBoards();
  if (EventSystem* es = EventSystem::current(); es && returnFocus.Get()) es->SetSelected(returnFocus.Get());
}

void NameKeyboard::OnEnable() {
  if (Input* in = Input::current()) in->SetTyping(true);
}

void NameKeyboard::OnDisable() {
  if (Input* in = Input::current()) in->SetTyping(false);
}

void NameKeyboard::OnUpdate() {
  Input* in = Input::current();
  if (!in) return;
  for (char c : in->typed()) {
    if (c == '\b') Delete();
    else if (c == '\n') {
      Confirm();
      // Confirm may have closed the keyboard, so whatever was typed after Enter in this frame is
      // dropped.
      return;
    } else {
      Press(c);
    }
  }
}

void NameKeyboard::Show() {
  // The cursor counts as a character: 15 letters show 16, and a full name shows no cursor.
  if (UIText* f = field.Get()) f->SetText(text_.size() < kMaxName ? text_ + "_" : text_);
}

}  // namespace lf
