// SCORES a page at a time (as on a phone held sideways, where thumb-sized lines leave room
// for only a few): the lines of the page shown, the page buttons, and WATCH and the
// details of the line a view shows rather than of the view's place.
#include "menus/scores_panel.h"

#include <string>
#include <vector>

#include "content/scenes/score_screens.h"
#include "content/ui_kit.h"
#include "engine/ui/ui.h"
#include "menu_fixture.h"

namespace lf::testing {
namespace {

class ScoresPagesTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    GameObject& root = ui::Canvas("Root");
    scores = content::BuildScoresPanel(
                 root, [] {}, 4)
                 .Get<ScoresPanel>();
    ScoresTab tab;
    tab.title = "TEN";
    tab.fill = [](std::vector<ScoreRow>& rows, std::string&) {
      for (int i = 0; i < 10; i++) {
        ScoreRow r;
        r.rank = i + 1;
        r.score = 1000 - i;
        r.watchable = true;
        r.details = "LINE " + std::to_string(i + 1);
        rows.push_back(r);
      }
    };
    tab.watch = [this](int index, std::string&) {
      watched.push_back(index);
      return false;
    };
    scores->AddTab(std::move(tab));
    scores->ShowTab(1);
    Frame();
  }
  // The ranks the views show, "" for a view hidden.
  std::vector<std::string> Ranks() {
    std::vector<std::string> out;
    for (const ScoresPanel::RowView& v : scores->rows) {
      GameObject* row = v.root.Get();
      out.push_back(row && row->activeInHierarchy() ? std::string(v.cells[ScoresPanel::kRank].Get()->text()) : "");
    }
    return out;
  }
  bool Press(const char* button) {
    bool pressed = EventSystem::PressButtonByName(button);
    Frame();
    return pressed;
  }

  ScoresPanel* scores = nullptr;
  std::vector<int> watched;
};

TEST_F(ScoresPagesTest, ThePageButtonsTurnThroughTheLinesAndStopAtTheEnds) {
  using Ranks_ = std::vector<std::string>;
  EXPECT_EQ(Ranks(), (Ranks_{"1", "2", "3", "4", "", "", "", "", "", ""}));
  EXPECT_EQ(scores->pageText.Get()->text(), "1/3");
  EXPECT_FALSE(scores->previousPage->interactable);
  ASSERT_TRUE(Press("ScoresNextPage"));
  EXPECT_EQ(Ranks(), (Ranks_{"5", "6", "7", "8", "", "", "", "", "", ""}));
  // The last page holds what is left; its next is spent and hands the focus back.
  EventSystem::current()->SetSelected(scores->nextPage.Get());
  ASSERT_TRUE(Press("ScoresNextPage"));
  EXPECT_EQ(Ranks(), (Ranks_{"9", "10", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(scores->pageText.Get()->text(), "3/3");
  EXPECT_FALSE(scores->nextPage->interactable);
  EXPECT_EQ(EventSystem::current()->selected(), scores->previousPage.Get());
  EXPECT_FALSE(Press("ScoresNextPage"));
  EXPECT_EQ(scores->shownPage(), 2);
  // Another tab, or the same one opened again, starts at its first page.
  scores->ShowTab(1);
  Frame();
  EXPECT_EQ(Ranks()[0], "1");
}

TEST_F(ScoresPagesTest, WatchAndTheDetailsAreOfTheLineAViewShows) {
  ASSERT_TRUE(Press("ScoresNextPage"));
  ASSERT_TRUE(Press("ScoresNextPage"));
  ASSERT_TRUE(Press("WatchButton2"));
  EXPECT_EQ(watched, std::vector<int>{9});
  EventSystem::current()->SetSelected(scores->rows[1].watch.Get());
  EXPECT_EQ(scores->status.Get()->text(), "LINE 10");
  EventSystem::current()->SetSelected(scores->rows[0].watch.Get());
  EXPECT_EQ(scores->status.Get()->text(), "LINE 9");
}

TEST_F(ScoresPagesTest, ATableThatFitsOnePageHasNoPageButtons) {
  ScoresTab few;
  few.title = "THREE";
  few.fill = [](std::vector<ScoreRow>& rows, std::string&) { rows.resize(3); };
  scores->AddTab(std::move(few));
  scores->ShowTab(2);
  Frame();
  EXPECT_FALSE(scores->nextPage->gameObject().activeInHierarchy());
  EXPECT_FALSE(scores->previousPage->gameObject().activeInHierarchy());
  EXPECT_EQ(scores->pageText.Get()->text(), "");
}

}  // namespace
}  // namespace lf::testing
