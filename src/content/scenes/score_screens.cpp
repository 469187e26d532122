#include "content/scenes/score_screens.h"

#include <algorithm>
#include <string>

#include "content/ui_kit.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "menus/daily_panel.h"
#include "menus/scores_panel.h"

namespace lf::content {

namespace {

using ui::Centred;
using ui::Pinned;

// Backing out (Escape, the pad's B, a phone's back) does what the panel's BACK does.
void BackOut(GameObject& panel, UIButton& back) {
  UICanvasGroup& group = panel.Add<UICanvasGroup>();
  group.onCancel = [button = Ref<UIButton>(&back)] {
    UISounds::Play(UISounds::Cue::Back);
    if (UIButton* b = button.Get(); b && b->onClick) b->onClick();
  };
}

using ui::MenuButton;

// The table's columns: where each starts and ends, in canvas pixels from the panel's left
// edge, for text at the kit's smallest scale; numbers are right-aligned, words left. This
// device's runs show how each went; a world board's name who played them instead (the
// longest name and cause fit, and the cause ends well short of WATCH), the time, layers and
// kills going into the focused row's details.
ScoresPanel::Layout PlainColumns() {
  ScoresPanel::Layout l{};
  l[ScoresPanel::kRank] = {4, 30, "#"};
  l[ScoresPanel::kTag] = {34, 46};
  l[ScoresPanel::kScore] = {40, 136, "SCORE"};
  l[ScoresPanel::kTime] = {148, 208, "TIME"};
  l[ScoresPanel::kLayers] = {222, 284, "LAYER"};
  l[ScoresPanel::kKills] = {296, 358, "KILLS"};
  l[ScoresPanel::kEnded] = {374, 530, "ENDED BY"};
  return l;
}
ScoresPanel::Layout NamedColumns(float watchLeft) {
  ScoresPanel::Layout l{};
  l[ScoresPanel::kRank] = {4, 70, "#"};
  l[ScoresPanel::kName] = {82, 278, "NAME"};
  l[ScoresPanel::kScore] = {278, 362, "SCORE"};
  l[ScoresPanel::kEnded] = {378, watchLeft - 14, "ENDED BY"};
  return l;
}
constexpr TextAlign kAlign[ScoresPanel::kCells] = {TextAlign::Right, TextAlign::Left,  TextAlign::Right,
                                                   TextAlign::Right, TextAlign::Right, TextAlign::Right,
                                                   TextAlign::Left,  TextAlign::Left};
constexpr const char* kCellNames[ScoresPanel::kCells] = {"Rank",   "Daily", "Score", "Time",
                                                         "Layers", "Kills", "Name",  "Ended"};

UIText& Cell(GameObject& row, const char* name, float height, TextAlign align, Color color) {
  return ui::Label(row, name, "", Pinned({0, 0}, {0, 0}, {10, height}), ui::Metrics().text, color, align);
}

}  // namespace

GameObject& BuildScoresPanel(GameObject& root, std::function<void()> back, int rowsPerPage) {
  const ui::LayoutMetrics& m = ui::Metrics();
  // On a touch screen the tabs, WATCH and the buttons grow to a thumb's size, the lines'
  // steps with them; as many lines as the screen has room for are shown at a time, and
  // page buttons beside BACK turn to the rest.
  const float tabHeight = std::max(m.tabHeight, ui::TouchTargetSide());
  const Vec2 watchSize = ui::Target({m.smallButtonWidth, m.rowHeight});
  const Vec2 backSize = ui::Target({160, m.buttonHeight}), pageSize = ui::Target({60, m.buttonHeight});
  const float pitch = std::max(m.rowPitch, watchSize.y + 4), rowHeight = std::max(m.rowHeight, watchSize.y);
  const float width = 544 + watchSize.x;  // WATCH clear of the last column however wide it grows
  const float headY = 6 + tabHeight + 8, rowsY = headY + m.textHeight + 4;
  const float below = 4 + m.textHeight + 2 + backSize.y + 6;  // the status line and BACK
  int perPage = rowsPerPage > 0 ? std::min(rowsPerPage, ScoresPanel::kRows) : ScoresPanel::kRows;
  if (rowsPerPage <= 0 && ui::TouchTargetSide() > 0) {
    const Vec2 canvas = Engine::current() ? Engine::current()->renderer().canvasSize() : Vec2(1280, 720);
    perPage = std::clamp(int((canvas.y - 8 - rowsY - below) / pitch), 1, ScoresPanel::kRows);
  }
  const float statusY = rowsY + float(perPage) * pitch + 4;
  const float height = statusY + below - 4;
  GameObject& panel = ui::Panel(root, "ScoresPanel", Centred({0.5f, 0.5f}, {0, 0}, {width, height}));
  ScoresPanel& scores = panel.Add<ScoresPanel>();
  scores.chosenTabColor = ui::kGold;
  scores.otherTabColor = ui::kDim;
  scores.rowsPerPage = perPage;

  // The tabs along the top: THIS DEVICE now, room for two more.
  const float tabWidth = (width - 16 - 2 * 6) / ScoresPanel::kTabs;
  for (int i = 0; i < ScoresPanel::kTabs; i++) {
    Ref<ScoresPanel> ref(&scores);
    UIButton& tab = MenuButton(panel, ("ScoresTab" + std::to_string(i + 1)).c_str(), "",
                               Pinned({0, 0}, {8 + float(i) * (tabWidth + 6), 6}, {tabWidth, tabHeight}), [ref, i] {
                                 if (ScoresPanel* p = ref.Get()) p->ShowTab(i);
                               });
    tab.gameObject().SetActive(false);
    scores.tabButtons[size_t(i)] = &tab;
  }

  scores.plainLayout = PlainColumns();
  scores.namedLayout = NamedColumns(width - 8 - watchSize.x);
  GameObject& head = ui::Element(panel, "ScoresHeadings", Pinned({0, 0}, {0, headY}, {width, m.textHeight}));
  for (int c = 0; c < ScoresPanel::kCells; c++)
    scores.headings[size_t(c)] = &Cell(head, "Heading", m.textHeight, kAlign[c], ui::kDim);
  // Which page is shown, over the WATCH column.
  scores.pageText = &ui::Label(head, "ScoresPage", "", Pinned({1, 0}, {-8, 0}, {watchSize.x, m.textHeight}), m.text,
                               ui::kDim, TextAlign::Right);

  for (int i = 0; i < ScoresPanel::kRows; i++) {
    const std::string n = std::to_string(i + 1);
    GameObject& row =
        ui::Element(panel, "ScoreRow" + n, Pinned({0, 0}, {0, rowsY + float(i) * pitch}, {width, rowHeight}));
    ScoresPanel::RowView& v = scores.rows[size_t(i)];
    v.root = row.handle();
    GameObject& marker = ui::Panel(row, "Mine", Pinned({0, 0}, {2, 0}, {width - 4, rowHeight}),
                                   Color(ui::kAccent.r, ui::kAccent.g, ui::kAccent.b, 0.18f));
    marker.SetActive(false);
    v.marker = marker.handle();
    for (int c = 0; c < ScoresPanel::kCells; c++)
      v.cells[size_t(c)] = &Cell(row, kCellNames[c], rowHeight, kAlign[c],
                                 c == ScoresPanel::kRank  ? ui::kDim
                                 : c == ScoresPanel::kTag ? ui::kAccent
                                                          : ui::kText);
    Ref<ScoresPanel> ref(&scores);
    UIButton& watch =
        MenuButton(row, ("WatchButton" + n).c_str(), "WATCH", Pinned({1, 0}, {-8, 0}, watchSize), [ref, i] {
          if (ScoresPanel* p = ref.Get()) p->Watch(p->firstShownRow() + i);
        });
    watch.onSelect = [ref, i] {
      UISounds::Play(UISounds::Cue::Move);
      if (ScoresPanel* p = ref.Get()) p->Describe(p->firstShownRow() + i);
    };
    v.watch = &watch;
  }

  scores.status = &ui::Label(panel, "ScoresStatus", "", Pinned({0.5f, 0}, {0, statusY}, {width - 16, m.textHeight}),
                             m.text, ui::kDim);
  const float buttonsY = -6 - backSize.y / 2;
  UIButton& backButton = MenuButton(panel, "ScoresBackButton", "BACK", Centred({0.5f, 1}, {0, buttonsY}, backSize),
                                    std::move(back), UISounds::Cue::Back);
  scores.backButton = &backButton;
  if (perPage < ScoresPanel::kRows) {
    Ref<ScoresPanel> ref(&scores);
    const float offset = backSize.x / 2 + 12 + pageSize.x / 2;
    scores.previousPage =
        &MenuButton(panel, "ScoresPreviousPage", "<", Centred({0.5f, 1}, {-offset, buttonsY}, pageSize), [ref] {
          if (ScoresPanel* p = ref.Get()) p->ShowPage(p->shownPage() - 1);
        });
    scores.nextPage =
        &MenuButton(panel, "ScoresNextPage", ">", Centred({0.5f, 1}, {offset, buttonsY}, pageSize), [ref] {
          if (ScoresPanel* p = ref.Get()) p->ShowPage(p->shownPage() + 1);
        });
  }
  BackOut(panel, backButton);
  scores.AddTab(ScoresPanel::DeviceTab());
  return panel;
}

GameObject& BuildDailyPanel(GameObject& root, std::function<void()> play, std::function<void()> back) {
  const ui::LayoutMetrics& m = ui::Metrics();
  // Thumb-sized buttons make the panel taller by what they grow.
  const Vec2 buttonSize = ui::Target({160, m.buttonHeight});
  const float width = 480, height = 330 + buttonSize.y - m.buttonHeight;
  GameObject& panel = ui::Panel(root, "DailyPanel", Centred({0.5f, 0.5f}, {0, 0}, {width, height}));
  DailyPanel& daily = panel.Add<DailyPanel>();
  ui::Label(panel, "DailyTitle", "DAILY CHALLENGE", Pinned({0.5f, 0}, {0, 12}, {width - 20, 3 * 10}), 3, ui::kGold);
  daily.date = &ui::Label(panel, "DailyDate", "", Pinned({0.5f, 0}, {0, 50}, {width - 20, m.textHeight}), m.text);
  daily.seed = &ui::Label(panel, "DailySeed", "", Pinned({0.5f, 0}, {0, 50 + m.rowPitch}, {width - 20, m.textHeight}),
                          m.text, ui::kDim);
  daily.attempts = &ui::Label(panel, "DailyAttempts", "",
                              Pinned({0.5f, 0}, {0, 58 + 2 * m.rowPitch}, {width - 20, m.textHeight}), m.text);
  daily.best = &ui::Label(panel, "DailyBest", "",
                          Pinned({0.5f, 0}, {0, 58 + 3 * m.rowPitch}, {width - 20, m.textHeight}), m.text, ui::kGold);
  // The world's top three of the day go here: a heading and three lines' room.
  const float worldY = 66 + 4 * m.rowPitch;
  GameObject& world = ui::Element(panel, "DailyWorld", Pinned({0.5f, 0}, {0, worldY}, {width - 40, 4 * m.rowPitch}));
  daily.world = world.handle();
  UIButton& playButton = MenuButton(panel, "DailyPlayButton", "PLAY",
                                    Centred({0.5f, 1}, {-90, -10 - buttonSize.y / 2}, buttonSize), std::move(play));
  UIButton& backButton =
      MenuButton(panel, "DailyBackButton", "BACK", Centred({0.5f, 1}, {90, -10 - buttonSize.y / 2}, buttonSize),
                 std::move(back), UISounds::Cue::Back);
  daily.playButton = &playButton;
  BackOut(panel, backButton);
  return panel;
}

}  // namespace lf::content
