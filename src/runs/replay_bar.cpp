/*
 * Shows a watched replay's state through UI objects it refers to, and finds the button under a
 * point. Each Refresh works the fill and the texts out afresh from its arguments, while the marks
 * are placed once, from the loaded replay's layer frames. References are tested at each use, so a
 * bar that lacks a part still updates the others.
 */
#include "runs/replay_bar.h"

#include <cstdio>

#include "core/play_device.h"
#include "engine/game_object.h"
#include "engine/ui/ui.h"
#include "runs/runs.h"

namespace lf {

ReplayBar* ReplayBar::current = nullptr;

void ReplayBar::OnCreate() { current = this; }

void ReplayBar::OnDestroy() {
  // Another bar may have become `current` since; only the bar's own registration is cleared.
  if (current == this) current = nullptr;
}

void ReplayBar::Refresh(uint32_t played, uint32_t frames, float frameTime, int speed, bool paused, bool over) {
  const ReplayFile* replay = Runs::replay();
  // A replay of no frames shows a full bar instead of dividing by zero.
  float share = frames > 0 ? float(played) / float(frames) : 1.0f;
  if (share > 1) share = 1;
  if (UIRect* r = fill.Get()) r->Anchor({0, 0.5f}, {0, 0.5f}, {0, 0}, {width * share, r->size.y});
  if (!marksPlaced_ && replay) {
    // Set only once a replay is loaded, so a refresh without one leaves the marks to a later call.
    marksPlaced_ = true;
    for (size_t i = 0; i < marks.size(); i++) {
      UIRect* m = marks[i].Get();
      if (!m) continue;
      bool used = i < replay->layerFrames.size() && frames > 0;
      m->gameObject().SetActive(used);
      if (used) {
        // With a width of 400, a layer at frame 900 of 3600 is marked at x = 100.
        float at = float(replay->layerFrames[i]) / float(frames);
        m->Anchor({0, 0.5f}, {0.5f, 0.5f}, {width * (at > 1 ? 1 : at), 0}, m->size);
      }
    }
  }
  int now = int(float(played) * frameTime), all = int(float(frames) * frameTime);
  // Two lines: where the replay is, then only the keys that work now; on a touch screen the
  // buttons beside the bar say it all, and no key is hinted.
  const char* state = over ? "   THE END" : paused ? "   PAUSED" : "";
  const char* keys = CurrentPlayDevice() == PlayDevice::Touch ? ""
                     : over                                   ? "ANY KEY: BACK"
                     : paused                                 ? "ENTER: PLAY   RIGHT: STEP   ESC: BACK"
                                                              : "ENTER: PAUSE   UP/DOWN: SPEED   ESC: BACK";
  std::snprintf(text_, sizeof text_, "REPLAY %d:%02d / %d:%02d   %dX%s\n%s", now / 60, now % 60, all / 60, all % 60,
                speed, state, keys);
  if (UIText* t = label.Get()) t->SetText(text_);
  if (UIText* t = playLabel.Get()) t->SetText(paused || over ? "PLAY" : "PAUSE");
}

int ReplayBar::ButtonAt(Vec2 canvasPoint) const {
  for (size_t i = 0; i < buttons.size(); i++)
    if (const UISelectable* b = buttons[i].Get(); b && b->isActiveAndEnabled() && b->rect().Contains(canvasPoint))
      return int(i);
  return -1;
}

}  // namespace lf
