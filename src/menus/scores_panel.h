#pragma once
// SCORES: a panel of tabs over one table of rows. THIS DEVICE lists the ten best runs
// stored here; more tabs (the world's boards) plug in through AddTab with rows of the same
// shape: rank, score, time, layers, kills, what ended the run, a daily mark, and WATCH.
// The row that has the focus tells its details (when, seed, weapon) under the table.
// The tab shown is filled afresh every time the panel opens or the tab changes. Where the
// screen has no room for every line (thumb-sized rows on a phone held sideways), the table
// shows `rowsPerPage` lines at a time, turned by its page buttons.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class UIButton;
class UIText;

/// One line of a table as SCORES shows it, whichever board it comes from.
struct ScoreRow {
  int rank = 0;
  int score = 0;
  float seconds = 0;
  int layers = 0;
  int kills = 0;
  std::string name;        ///< who played it (the world boards)
  std::string ended;       ///< what ended the run, short ("PIT", "TANK", "LEFT")
  std::string details;     ///< under the table while the row has the focus
  bool daily = false;      ///< a daily challenge's run
  bool mine = false;       ///< the player's own row (marked)
  bool watchable = false;  ///< WATCH plays it
};

/// A tab of SCORES: its title, how it fills its rows, and how WATCH plays one.
struct ScoresTab {
  std::string title;
  /// Fills `rows` (ScoresPanel::kRows at most) and `status` ("NO RUNS YET", "OFFLINE").
  std::function<void(std::vector<ScoreRow>& rows, std::string& status)> fill;
  /// Plays the run of row `index` (of the rows last filled); false leaves the panel open.
  std::function<bool(int index, std::string& status)> watch;
  /// Rows of many players: a NAME column, and the time, layers and kills in the focused
  /// row's details instead of columns of their own.
  bool named = false;
};

class ScoresPanel : public Component {
  LF_COMPONENT(ScoresPanel)

 public:
  static constexpr int kRows = 10;
  static constexpr int kTabs = 3;

  /// The cells of a line, in order.
  enum Cell { kRank, kTag, kScore, kTime, kLayers, kKills, kName, kEnded, kCells };
  /// Where a cell sits, in canvas pixels from the line's left edge (hidden when `right` is
  /// not past `left`), and its column's heading.
  struct Column {
    float left = 0, right = 0;
    const char* heading = "";
  };
  using Layout = std::array<Column, kCells>;
  /// The columns of a tab of this device's runs, and of a named tab's.
  Layout plainLayout{}, namedLayout{};

  /// The widgets of one line of the table.
  struct RowView {
    ObjectHandle root;    ///< the line (hidden when unused)
    ObjectHandle marker;  ///< the plate behind the player's own row
    std::array<Ref<UIText>, kCells> cells;
    Ref<UIButton> watch;
  };
  std::array<RowView, kRows> rows;
  std::array<Ref<UIText>, kCells> headings;
  std::array<Ref<UIButton>, kTabs> tabButtons;
  Ref<UIButton> backButton;
  /// The lines shown at once (the first `rowsPerPage` views); kRows shows them all.
  int rowsPerPage = kRows;
  Ref<UIButton> previousPage, nextPage;      ///< shown only while the tab has more than one page
  Ref<UIText> pageText;                      ///< "2/3", or "" with one page
  Ref<UIText> status;                        ///< the focused row's details, or the tab's status
  Color chosenTabColor{1, 0.85f, 0.35f, 1};  ///< the label of the tab shown
  Color otherTabColor{0.9f, 0.95f, 1, 1};

  /// THIS DEVICE comes first (added when the panel is built); world boards add theirs.
  void AddTab(ScoresTab tab);
  size_t tabCount() const { return tabs_.size(); }
  int shownTab() const { return shown_; }
  /// Shows tab `index` (filled afresh) and puts the focus on its first WATCH, its tab or BACK.
  void ShowTab(int index);
  /// Fills the tab shown again.
  void Refresh();
  /// WATCH on line `row` (from 0) of the tab shown.
  void Watch(int row);
  /// Turns to page `page` (from 0; kept within the tab's pages) and keeps the focus on a page
  /// button that is still usable.
  void ShowPage(int page);
  int shownPage() const { return page_; }
  int pageCount() const;
  /// The line the first view shows.
  int firstShownRow() const { return page_ * rowsPerPage; }
  /// The focused line's details under the table.
  void Describe(int row);
  const std::vector<ScoreRow>& shownRows() const { return rows_; }

  /// The stored table of this device as rows (the THIS DEVICE tab).
  static ScoresTab DeviceTab();

 private:
  void Arrange(bool named);
  void ShowRows();

  std::vector<ScoresTab> tabs_;
  std::vector<ScoreRow> rows_;
  std::string status_;
  int shown_ = 0;
  int arranged_ = -1;  ///< the layout in place: 0 plain, 1 named
  int page_ = 0;
};

/// A time survived as minutes and seconds ("3:04").
std::string ClockTime(float seconds);
/// What ended a run in a word or two for a table's narrow column ("" when left: "LEFT").
std::string ShortCause(const std::string& kind);

}  // namespace lf
