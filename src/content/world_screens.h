#pragma once
// The world boards' screens, built in code: the name keyboard (opened from OPTIONS) and
// SCORES' world tabs and the daily screen's world top three.
#include <functional>

namespace lf {
class GameObject;
class OptionsController;
class UISelectable;
}  // namespace lf

namespace lf::content {

/// The on-screen keyboard for the world boards' name, over `root` in place of `options`'
/// panel: OPTIONS' world switch opens it, and it gives the panel back when it closes.
void AddNameKeyboard(GameObject& root, GameObject& optionsPanel, OptionsController& options, UISelectable* worldButton);

/// SCORES' WORLD TODAY and WORLD ALL-TIME tabs, and the daily screen's world top three.
void AddWorldTabs(GameObject& scoresPanel, GameObject& dailyPanel);

}  // namespace lf::content
