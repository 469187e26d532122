/*
 * Fills and draws the score table: the fill function of the tab shown appends rows, Refresh keeps
 * them in rows_, and ShowRows copies one page of them into the fixed row views. ShowTab goes back
 * to the first page, refills and then moves the focus, while ShowPage redraws the rows already
 * held. Watch hands a row index to the tab's own watch function and loads the "Main" scene only if
 * that returns true.
 */
#include "menus/scores_panel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/ui.h"
#include "menus/screens.h"
#include "runs/runs.h"
#include "runs/score_table.h"

namespace lf {

namespace {

std::string Upper(std::string s) {
  // The cast matters: toupper is undefined for a negative value other than EOF, which a plain char
  // above 127 can be.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void SetText(const Ref<UIText>& t, std::string_view text) {
  if (UIText* label = t.Get()) label->SetText(text);
}

// A widget that is missing or hidden is passed over, so the selection stays where it was.
void Focus(UISelectable* s) {
  if (EventSystem* es = EventSystem::current(); es && s && s->gameObject().activeInHierarchy()) es->SetSelected(s);
}

}  // namespace

std::string ClockTime(float seconds) {
  // Fractions are cut off and negative times count as 0: 184.9 gives 184, then 184 / 60 = 3 and
  // 184 % 60 = 4, so "3:04". Minutes run on past the hour: 3700 gives "61:40".
  const int s = std::max(0, int(seconds));
  char text[24];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

std::string ShortCause(const std::string& kind) {
  if (kind.empty()) return "LEFT";
  // Capitals come first because the articles and tails below are matched in capitals.
  std::string words = Upper(CauseText(kind));
  // "A SHOTGUNNER'S BLAST" -> "SHOTGUNNER", "A LAYER COMING DOWN" -> "LAYER", "THE TANK" -> "TANK".
  for (std::string_view article : {"A ", "AN ", "THE "})
    if (words.rfind(article, 0) == 0) {
      words.erase(0, article.size());
      // One article at most is removed.
      break;
    }
  // The text is cut from the tail to its end, so anything after the tail goes too.
  for (std::string_view tail : {"'S BLAST", " COMING DOWN"})
    if (size_t at = words.find(tail); at != std::string::npos) words.erase(at);
  return words;
}

ScoresTab ScoresPanel::DeviceTab() {
  ScoresTab tab;
  tab.title = "THIS DEVICE";
  // Both lambdas share this list of replay names: fill rebuilds it in step with the rows, and
  // watch looks a row up in it by index. The shared pointer keeps it alive for as long as either
  // function exists.
  auto replays = std::make_shared<std::vector<std::string>>();
  tab.fill = [replays](std::vector<ScoreRow>& rows, std::string& status) {
    ScoreTable table = Runs::StoredTable();
    replays->clear();
    for (size_t i = 0; i < table.best.size() && i < size_t(kRows); i++) {
      const ScoreEntry& e = table.best[i];
      ScoreRow r;
      r.rank = int(i) + 1;
      r.score = e.score;
      r.seconds = e.seconds;
      r.layers = e.layers;
      r.kills = e.kills;
      r.ended = ShortCause(e.cause);
      r.daily = !e.daily.empty();
      r.watchable = !e.replay.empty();
      char details[160];
      // "2027-01-05 14:32:07" without its year and seconds: the line fits the narrowest canvas.
      const std::string_view date(e.date);
      // The sample date becomes "01-05 14:32". A date of five characters or fewer is kept whole,
      // as substr would throw if it started past the end.
      const std::string_view when = date.size() > 5 ? date.substr(5, 11) : date;
      // The view has no terminating zero of its own, so its length is passed through %.*s. Text
      // too long for the buffer is cut.
      std::snprintf(details, sizeof details, "%s%.*s  %s  SEED %llu", r.daily ? "DAILY  " : "", int(when.size()),
                    when.data(), e.weapon.empty() ? "" : Upper(e.weapon).c_str(),
                    static_cast<unsigned long long>(e.seed));
      r.details = details;
      rows.push_back(std::move(r));
      replays->push_back(e.replay);
    }
    status = rows.empty() ? "NO RUNS YET: PLAY A GAME" : "";
  };
  tab.watch = [replays](int index, std::string& status) {
    // A row without a stored replay fails quietly, leaving the status text as it was.
    if (index < 0 || size_t(index) >= replays->size() || (*replays)[size_t(index)].empty()) return false;
    std::string error;
    // The replay is loaded before the scene changes, so a failure can still be told on the open
    // panel.
    auto replay = Runs::Load(Runs::RunsFolder() + "/" + (*replays)[size_t(index)], error, Time::fixedFrameTime());
    if (!replay) {
      LF_WARN("cannot watch: %s", error.c_str());
      status = "THIS REPLAY CANNOT BE WATCHED (SEE THE LOG)";
      return false;
    }
    Runs::Watch(std::move(*replay), false);
    return true;
  };
  return tab;
}

void ScoresPanel::AddTab(ScoresTab tab) {
  // A tab beyond kTabs is dropped, since there is no button to show it.
  if (int(tabs_.size()) >= kTabs) return;
  tabs_.push_back(std::move(tab));
  // Every button is set again: those with a tab get its title, the rest are hidden.
  for (size_t i = 0; i < tabButtons.size(); i++)
    if (UIButton* b = tabButtons[i].Get()) {
      b->gameObject().SetActive(i < tabs_.size());
      if (i < tabs_.size())
        if (UIText* label = b->gameObject().GetInChildren<UIText>()) label->SetText(tabs_[i].title);
    }
}

void ScoresPanel::ShowTab(int index) {
  if (tabs_.empty()) return;
  shown_ = std::clamp(index, 0, int(tabs_.size()) - 1);
  page_ = 0;
  // Must come before the focus is chosen: it decides which WATCH buttons are active. With page_ at
  // 0, the first view holds the tab's first row.
  Refresh();
  UISelectable* first = rows[0].watch.Get();
  if (first && first->gameObject().activeInHierarchy()) Focus(first);
  else if (tabs_.size() > 1) Focus(tabButtons[size_t(shown_)].Get());
  else Focus(backButton.Get());
}

void ScoresPanel::Refresh() {
  rows_.clear();
  status_.clear();
  // Fill functions only append, so both outputs are cleared first. With no tabs yet, the table is
  // simply empty.
  if (size_t(shown_) < tabs_.size() && tabs_[size_t(shown_)].fill) tabs_[size_t(shown_)].fill(rows_, status_);
  if (rows_.size() > size_t(kRows)) rows_.resize(size_t(kRows));
  // The tab shown reads as chosen: its button stays lit.
  for (size_t i = 0; i < tabButtons.size(); i++)
    if (UIButton* b = tabButtons[i].Get())
      if (UIText* label = b->gameObject().GetInChildren<UIText>())
        label->color = int(i) == shown_ ? chosenTabColor : otherTabColor;
  Arrange(size_t(shown_) < tabs_.size() && tabs_[size_t(shown_)].named);
  ShowRows();
  SetText(status, status_);
}

int ScoresPanel::pageCount() const {
  const int perPage = std::clamp(rowsPerPage, 1, kRows);
  // Rounds up: 10 rows at 4 a page give (10 + 3) / 4 = 3 pages. An empty tab still counts as one
  // page, which keeps the clamps on page_ valid.
  return std::max(1, (int(rows_.size()) + perPage - 1) / perPage);
}

void ScoresPanel::ShowPage(int page) {
  page_ = std::clamp(page, 0, pageCount() - 1);
  ShowRows();
  // Puts the tab's own status back, as Describe may have left a row's details from the page
  // before.
  SetText(status, status_);
  // The button pressed may have run out of pages: the other one takes the focus.
  EventSystem* es = EventSystem::current();
  UIButton* previous = previousPage.Get();
  UIButton* next = nextPage.Get();
  if (!es || !previous || !next) return;
  if (es->selected() == previous && !previous->interactable) Focus(next);
  else if (es->selected() == next && !next->interactable) Focus(previous);
}

// Fills the views with the lines of the page shown, and shows the page buttons where the
// tab has more than one page.
void ScoresPanel::ShowRows() {
  // The public field itself is corrected, because firstShownRow multiplies by it unchecked.
  rowsPerPage = std::clamp(rowsPerPage, 1, kRows);
  // A refill keeps the page, but the tab may have fewer rows now, so the page is pulled back to
  // the last one that exists.
  page_ = std::clamp(page_, 0, pageCount() - 1);
  for (int i = 0; i < kRows; i++) {
    RowView& v = rows[size_t(i)];
    const int at = firstShownRow() + i;
    // With 10 rows at 4 a page, page_ 2 starts at row 8: views 0 and 1 show rows 8 and 9, and the
    // other views are hidden.
    const bool used = i < rowsPerPage && size_t(at) < rows_.size();
    if (GameObject* o = v.root.Get()) o->SetActive(used);
    if (!used) continue;
    const ScoreRow& r = rows_[size_t(at)];
    char n[24];
    std::snprintf(n, sizeof n, "%d", r.rank);
    SetText(v.cells[kRank], n);
    SetText(v.cells[kTag], r.daily ? "D" : "");
    std::snprintf(n, sizeof n, "%d", r.score);
    SetText(v.cells[kScore], n);
    std::string time = ClockTime(r.seconds);
    SetText(v.cells[kTime], time);
    std::snprintf(n, sizeof n, "%d", r.layers);
    SetText(v.cells[kLayers], n);
    std::snprintf(n, sizeof n, "%d", r.kills);
    SetText(v.cells[kKills], n);
    SetText(v.cells[kName], r.name);
    SetText(v.cells[kEnded], r.ended);
    if (GameObject* m = v.marker.Get()) m->SetActive(r.mine);
    if (UIButton* w = v.watch.Get()) w->gameObject().SetActive(r.watchable);
  }
  const int pages = pageCount();
  for (UIButton* b : {previousPage.Get(), nextPage.Get()})
    if (b) b->gameObject().SetActive(pages > 1);
  // ShowPage reads these flags after the redraw to see whether the focused button ran out.
  if (UIButton* b = previousPage.Get()) b->interactable = page_ > 0;
  if (UIButton* b = nextPage.Get()) b->interactable = page_ + 1 < pages;
  char n[24] = "";
  if (pages > 1) std::snprintf(n, sizeof n, "%d/%d", page_ + 1, pages);
  SetText(pageText, n);
}

// Puts the cells and headings where the layout has them, hiding the columns it has not.
void ScoresPanel::Arrange(bool named) {
  // arranged_ starts at -1, so the first call does the work. After that, changes to the layout in
  // place show only once the other layout has been arranged in between.
  if (arranged_ == int(named)) return;
  arranged_ = int(named);
  const Layout& layout = named ? namedLayout : plainLayout;
  auto place = [](const Ref<UIText>& cell, const Column& c) {
    UIText* t = cell.Get();
    if (!t) return;
    // A column left at its defaults has both edges at 0 and so is hidden.
    const bool shown = c.right > c.left;
    t->gameObject().SetActive(shown);
    if (UIRect* r = t->gameObject().Get<UIRect>(); r && shown) {
      r->position.x = c.left;
      r->size.x = c.right - c.left;
    }
  };
  for (size_t c = 0; c < size_t(kCells); c++) {
    place(headings[c], layout[c]);
    if (UIText* h = headings[c].Get()) h->SetText(layout[c].heading);
    for (RowView& v : rows) place(v.cells[c], layout[c]);
  }
}

// Here and in Watch, `row` counts through the whole tab, not the page: a view's row is
// firstShownRow() plus the view's place.
void ScoresPanel::Describe(int row) {
  if (row >= 0 && size_t(row) < rows_.size()) SetText(status, rows_[size_t(row)].details);
}

void ScoresPanel::Watch(int row) {
  if (size_t(shown_) >= tabs_.size() || row < 0 || size_t(row) >= rows_.size()) return;
  ScoresTab& tab = tabs_[size_t(shown_)];
  std::string why;
  if (!tab.watch || !tab.watch(row, why)) {
    // The text goes to the label only, not to status_, so the next refill or page turn replaces
    // it.
    if (!why.empty()) SetText(status, why);
    return;
  }
  Screens::ReturnTo(Screen::Scores);  // the replay's end comes back here
  gameObject().scene().LoadScene("Main");
}

}  // namespace lf
