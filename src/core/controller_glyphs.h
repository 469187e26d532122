#pragma once
// Controller button pictures: one sprite per control and layout ("GlyphXboxSouth",
// "GlyphPlayStationRightTrigger", "GlyphNintendoStart"), drawn by the art generator and
// shown on the controls screen and in prompts for the connected controller's layout.
#include <span>
#include <string_view>

#include "engine/input/input.h"

namespace lf {

class UIText;

/// Every control that has a glyph, by its place on the pad (see Input::PadControlName).
std::span<const char* const> GlyphControls();
/// "Xbox", "PlayStation", "Nintendo".
const char* LayoutName(ControllerLayout layout);
/// The glyph sprite of a control on a layout; "" when it has none. Names are made once.
const char* GlyphSprite(ControllerLayout layout, const char* control);
/// The glyph of a controller input on a layout; "" for other inputs.
const char* GlyphSprite(ControllerLayout layout, const InputSource& s);
/// The glyph of an action's controller binding (slot 0 the primary, 1 the alternate) on the
/// connected controller's layout; "" when that slot is unbound.
const char* ControllerGlyph(const Input& in, ActionId action, int slot = 0);
/// For prompts: the action's controller glyph while the player is using a controller,
/// else "" (show the key's name instead).
const char* PromptGlyph(const Input& in, ActionId action);

/// One piece of a prompt line: its words, then a glyph picture; `word` stands in for a
/// missing picture ("" glyph, or a sprite the art does not have).
struct PromptPiece {
  std::string_view text;
  const char* glyph = "";
  std::string_view word;
};
/// Writes a prompt line into `label` with its glyph pictures over gaps left in the words,
/// each at the text's size. The pictures are the label's children named "PromptGlyph",
/// made on first use and hidden when a later line needs fewer.
void ShowPrompt(UIText& label, std::span<const PromptPiece> pieces);
/// Words alone, any pictures of an earlier line hidden.
void ShowPrompt(UIText& label, std::string_view words);

}  // namespace lf
