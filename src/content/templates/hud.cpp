#include "content/templates/hud.h"

#include <string_view>

#include "arena/game_board.h"
#include "boards/world_rank_line.h"
#include "content/ui_kit.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "pickups/power_ups.h"
#include "runs/runs.h"
#include "score/game_over_controller.h"
#include "score/score_controller.h"

namespace lf::content {

namespace {

UIText& AddText(GameObject& o, int scale, TextAlign align, Color color = Color::White()) {
  UIText& t = o.Add<UIText>();
  t.scale = scale;
  t.align = align;
  t.color = color;
  return t;
}

void BuildScoreHud(GameObject& o) {
  // Top-right: the score, the "x" number under it and the combo's name beside that.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {-68, 32}, {220, 30});
  AddText(o, 4, TextAlign::Right).SetText("0");
  ScoreController& s = o.Add<ScoreController>();
  const std::vector<std::string>& names = ScoreController::MultiplierNames();
  s.multiplierNames.assign(names.begin(), names.end());
  GameObject& number = o.scene().CreateObject("MultNumber", &o);
  number.Add<UIRect>().Anchor({1, 1}, {1, 0}, {0, 6}, {90, 20});
  s.multNumber = &AddText(number, 3, TextAlign::Right, Color(1.0f, 0.85f, 0.3f, 1));
  s.multNumber->SetText("x1");
  GameObject& name = o.scene().CreateObject("MultName", &o);
  name.Add<UIRect>().Anchor({1, 1}, {1, 0}, {-96, 9}, {220, 16});
  s.multText = &AddText(name, 2, TextAlign::Right, Color(1.0f, 0.55f, 0.25f, 1));
  s.multText->SetText("Combo");
}

void BuildPowerUpTimer(GameObject& o) {
  // One bar: the pickup's icon, then a frame with a fill that shrinks from the right.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {0, 0}, {150, 26});
  PowerUpController& bar = o.Add<PowerUpController>();
  GameObject& icon = o.scene().CreateObject("Icon", &o);
  icon.Add<UIRect>().Anchor({0, 0.5f}, {0, 0.5f}, {0, 0}, {26, 26});
  bar.icon = &icon.Add<UIImage>();
  // The power-up's name, to the bar's left, on a plate so it reads over the arena.
  GameObject& name = o.scene().CreateObject("Name", &o);
  name.Add<UIRect>().Anchor({0, 0.5f}, {1, 0.5f}, {-6, 0}, {196, 22});
  name.Add<UIImage>().color = ui::kPlate;
  GameObject& words = o.scene().CreateObject("Words", &name);
  words.Add<UIRect>().Stretch(4);
  bar.label = &AddText(words, ui::Metrics().text, TextAlign::Right, ui::kText);
  GameObject& frame = o.scene().CreateObject("Frame", &o);
  frame.Add<UIRect>().Anchor({0, 0.5f}, {0, 0.5f}, {32, 0}, {118, 14});
  frame.Add<UIImage>().sprite = SpriteLibrary::Get("HudBarFrame");
  GameObject& fill = o.scene().CreateObject("Fill", &frame);
  UIRect& r = fill.Add<UIRect>();
  r.Stretch(2);
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  UIImage& f = fill.Add<UIImage>();
  f.sprite = SpriteLibrary::Get("HudBarFill");
  f.color = Color(0.75f, 0.5f, 1.0f, 1);
  bar.barImage = fill.handle();
}

void BuildPowerUpHub(GameObject& o) {
  // Under the score and combo, one bar per running power-up.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {-68, 112}, {150, 200});
  PowerUpTimerControllerHub& hub = o.Add<PowerUpTimerControllerHub>();
  hub.powerUpTimer = Templates::Find("PowerUpTimer");
  hub.barSpacing = 30;
}

void BuildGameOverOverlay(GameObject& o) {
  UIRect& r = o.Add<UIRect>();
  r.Stretch();
  UICanvasGroup& g = o.Add<UICanvasGroup>();
  g.alpha = 0;
  g.interactable = false;
  g.blocksRaycasts = false;
  o.Add<UIImage>().color = Color(0.02f, 0.03f, 0.05f, 0.88f);  // the arena barely shows: every line reads
  GameOverController& over = o.Add<GameOverController>();
  over.layersReached = [] { return int(GameBoard::ActivatedLayerCount()); };
  over.standing = [] { return Runs::StandingText(); };
  over.challenge = [] { return Runs::ChallengeText(); };
  struct Line {
    const char* name;
    const char* text;
    int scale;
    float y;
    Color color;
  };
  // Children 0 to 6 in the order they come on; 2 is the run in numbers, 3 and 5 get the
  // final and best score, 6 says how to play again. Laid out for a canvas 360 tall.
  const Line lines[7] = {
      {"Title", "GAME OVER", 6, -132, ui::kAlarm},
      {"ScoreCaption", "SCORE", 2, -62, ui::kDim},
      {"RunStats", "", 2, -96, ui::kText},
      {"FinalScore", "0", 5, -32, ui::kText},
      {"BestCaption", "BEST", 2, 8, ui::kDim},
      {"BestScore", "0", 4, 38, ui::kGold},
      {"PressAnyKey", "PRESS ANY KEY TO PLAY AGAIN", 2, 120, ui::kAccent},
  };
  for (const Line& l : lines) {
    UIText& t =
        ui::Label(o, l.name, l.text, ui::Centred({0.5f, 0.5f}, {0, l.y}, {900, float(l.scale * 10)}), l.scale, l.color);
    if (l.name == std::string_view("RunStats")) over.runText = &t;
    if (l.name == std::string_view("PressAnyKey")) over.restartText = &t;
    if (l.name == std::string_view("BestCaption")) over.bestCaption = &t;
  }
  // The callout under the best score, on a plate of its own so it stands out from it.
  GameObject* best = o.FindChild("BestScore");
  GameObject& callout = ui::Panel(*best, "NewBest", ui::Centred({0.5f, 0.5f}, {0, 36}, {150, 26}), ui::kGold);
  ui::Label(callout, "NewBestText", "NEW BEST", ui::Centred({0.5f, 0.5f}, {0, 0}, {150, 26}), 2,
            Color(0.12f, 0.06f, 0.02f, 1));
  over.newBestCallout = callout.handle();
  // The world boards' line, under the words to play again.
  GameObject* again = o.FindChild("PressAnyKey");
  ui::Label(*again, "WorldRank", "", ui::Centred({0.5f, 0.5f}, {0, 26}, {900, 20}), 2, ui::kDim)
      .gameObject()
      .Add<WorldRankLine>();
}

}  // namespace

void RegisterHudTemplates() {
  Templates::Register("ScoreHud", BuildScoreHud);
  Templates::Register("PowerUpTimer", BuildPowerUpTimer);
  Templates::Register("PowerUpHub", BuildPowerUpHub);
  Templates::Register("GameOverOverlay", BuildGameOverOverlay);
}

}  // namespace lf::content
