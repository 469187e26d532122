/*
 * Turns the layer text files into checked templates that the board can copy. LoadLayerSet runs
 * each file through ParseLayerFile and FinishLayerTemplate, sorts the results into normal and boss
 * layers, and stores the set once CheckLayerSet accepts it. Parsing goes in two stages: the lines
 * are read first, then the grid's cells are turned into items with the help of the items list. The
 * symbols and item kinds come from two static tables that are rebuilt when the enemy records'
 * version changes, so an enemy kind must be registered before a file that uses it is parsed. The
 * first failure ends the work and leaves its message in the caller's error string.
 */
#include "arena/layer_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "arena/game_board.h"
#include "core/enemy_record.h"
#include "core/launch_options.h"
#include "engine/chars.h"
#include "engine/files.h"
#include "engine/log.h"

namespace lf {

namespace {

// What the layer files place besides the enemies, whose letters and item kinds are their
// records' (core/enemy_record.h).
const LayerSymbol kArenaSymbols[] = {
    {'#', "Wall", "destructible wall tile"},
    {'o', "Pit", "pit"},
    {'^', "HotPlate", "hot plate"},
    {'Y', "Tower", "splitter"},
    {'+', "BossArea", "ground a boss covers as it arrives (marked in the warning, cleared at activation)"},
};

// Each rule gives key, type, minimum, maximum and whether it is required. The limits are tested
// for numbers only, so the Name rules leave them at 0. A wall's health is the one optional
// parameter here: when it is left out, the item simply carries no such entry.
std::vector<LayerItemKind> ArenaItemKinds() {
  constexpr double kBig = 1e6;
  return {
      {"Spawner",
       {{"template", LayerParamType::Name, 0, 0, true},
        {"interval", LayerParamType::Number, kSpawnerShortestInterval, kBig, true},
        {"count", LayerParamType::Integer, 1, kSpawnerMostPerWave, true}},
       {0, 0}},
      {"OneTimeSpawner", {{"template", LayerParamType::Name, 0, 0, true}}, {0, 0}},
      {"Tower", {}, {0, 0}},
      {"HotPlate", {}, {0, 0}},
      {"Pit", {}, {0, 0}},
      {"Wall", {{"health", LayerParamType::Integer, 1, 1000, false}}, {0, 0}},
  };
}

}  // namespace

const std::vector<LayerSymbol>& LayerLegend() {
  // Symbols of kinds that later content brings may be drawn ahead of it: an item whose
  // template is not registered builds nothing (and says so).
  static std::vector<LayerSymbol> legend;
  // The table is rebuilt when the records' version differs from the one it was built for. A
  // rebuild replaces the elements, so a pointer from FindSymbol must not be kept across a change
  // of the enemy records.
  static int version = -1;
  if (version != EnemyRecordsVersion()) {
    legend.assign(std::begin(kArenaSymbols), std::end(kArenaSymbols));
    // A record that is placed but has no symbol gets no letter here; it can still be placed by
    // digit, since LayerItemKinds tests only the placed flag.
    for (const EnemyRecord* r : EnemyRecords())
      if (r->placed && r->symbol) legend.push_back({r->symbol, r->kind, r->meaning});
    version = EnemyRecordsVersion();
  }
  return legend;
}

const std::vector<LayerItemKind>& LayerItemKinds() {
  static std::vector<LayerItemKind> kinds;
  static int version = -1;
  // Same scheme as in LayerLegend. ListEntry::kind points into this vector during a parse, so the
  // records must not change until that parse has ended.
  if (version != EnemyRecordsVersion()) {
    kinds = ArenaItemKinds();
    for (const EnemyRecord* r : EnemyRecords())
      if (r->placed) kinds.push_back({r->kind, {r->params.begin(), r->params.end()}, {0, 0}});
    version = EnemyRecordsVersion();
  }
  return kinds;
}

namespace {

// The first match wins. The arena's symbols stand ahead of the enemies' in the legend, so a record
// that reuses one of their characters is never found by it.
const LayerSymbol* FindSymbol(char c) {
  for (const LayerSymbol& s : LayerLegend())
    if (s.symbol == c) return &s;
  return nullptr;
}

const LayerItemKind* FindKind(std::string_view name) {
  for (const LayerItemKind& k : LayerItemKinds())
    if (k.name == name) return &k;
  return nullptr;
}

// Every item sits at its cell's lower-left corner, so that the warning tile placed at its
// position marks exactly its cell; templates centre their actors in the cell themselves.
Vec2 OffsetOf(std::string_view templateName) {
  // A symbol's template need not be an item kind: the arena's own table of kinds has no BossArea,
  // for instance. Such a template gets no offset.
  if (const LayerItemKind* k = FindKind(templateName)) return k->offset;
  return {0, 0};
}

// The result is a view into the same characters, never a copy. ColumnOf depends on this, because
// it finds a column by subtracting pointers.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The text is a view into the file's contents, without its line ending, so a Line must not outlive
// the buffer given to ParseLayerFile. Numbers start at 1.
struct Line {
  std::string_view text;
  int number;
};

class Reader {
 public:
  Reader(std::string_view file, std::string& error) : file_(file), error_(error) {}

  bool Fail(int line, int column, const std::string& what) {
    // What the file held is shown, not echoed: a binary file's bytes never reach the terminal.
    error_ = std::string(file_) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + Shown(what, 240);
    return false;
  }

 private:
  std::string_view file_;
  std::string& error_;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    // Without this, a grid row from a file with Windows line endings would count 41 cells and be
    // refused.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back({l, number++});
    if (end == text.size()) break;
    start = end + 1;
  }
  // A final newline does not open another line.
  if (!lines.empty() && lines.back().text.empty() && !text.empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

// Meant for header and items lines only. Grid rows bypass it, because a row may well begin with a
// wall.
bool Skippable(std::string_view l) {
  std::string_view t = Trim(l);
  return t.empty() || t.front() == '#';
}

// Column (1-based) of `part`, a view into `line`.
int ColumnOf(std::string_view line, std::string_view part) { return int(part.data() - line.data()) + 1; }

// What one digit of the items list stands for. ParseItemLine fills everything but the placed
// count, which the grid pass raises for each cell that bears the digit.
struct ListEntry {
  const LayerItemKind* kind = nullptr;
  std::vector<LayerParam> params;
  float rotation = 0;
  int line = 0, column = 0;
  int placed = 0;  // cells of the grid that place it
  bool defined = false;

  // A missing key reads as 0, the same as a written 0. Callers should ask only for parameters the
  // kind requires.
  double Number(std::string_view key) const {
    for (const LayerParam& p : params)
      if (p.key == key) return p.number;
    return 0;
  }
};

// Prints up to six significant digits without trailing zeros: 3 gives "3" and 1.5 gives "1.5".
std::string Shown(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// The spawners' demands on the layer as a whole (kLayerMostSpawnsPerSecond and
// kLayerMostSpawnsAtOnce); a layer over either limit is reported at the items-list line of
// the item that asks the most.
bool CheckSpawnerLoad(Reader& r, const ListEntry (&entries)[10]) {
  // Example: item 1 is a Spawner with count 3 and interval 4, placed in two cells, and item 2 is a
  // OneTimeSpawner placed in three. Item 1 adds 2 * 3 / 4 = 1.5 copies a second and a first wave
  // of 6; item 2 adds no rate and 3 copies. The layer totals 1.5 a second and 9 at once, within
  // the limits of 3 and 24.
  double perSecond = 0, atOnce = 0;
  int busiest = 0, fullest = 0;
  double busiestRate = 0, fullestWave = 0;
  for (int d = 1; d <= 9; d++) {
    const ListEntry& e = entries[d];
    if (!e.defined || !e.kind || e.placed == 0) continue;
    double rate = 0, wave = 0;
    if (e.kind->name == "Spawner") {
      // The divisor cannot be zero: interval is a required parameter, and ParseItemLine refuses
      // anything below kSpawnerShortestInterval.
      rate = e.placed * e.Number("count") / e.Number("interval");
      wave = e.placed * e.Number("count");
    } else if (e.kind->name == "OneTimeSpawner") {
      wave = e.placed;
    }
    perSecond += rate;
    atOnce += wave;
    // The strict comparison keeps the lower digit when two items ask for the same amount.
    if (rate > busiestRate) busiestRate = rate, busiest = d;
    if (wave > fullestWave) fullestWave = wave, fullest = d;
  }
  auto spawners = [](const ListEntry& e) {
    std::string n = std::to_string(e.placed);
    if (e.kind->name == "OneTimeSpawner") return n + (e.placed == 1 ? " one-time spawner" : " one-time spawners");
    return n + (e.placed == 1 ? " spawner" : " spawners") + ", each " + Shown(e.Number("count")) + " every " +
           Shown(e.Number("interval")) + " s";
  };
  // A little slack for the sum of decimal fractions (three spawners of 1 every 1 s).
  if (perSecond > kLayerMostSpawnsPerSecond + 1e-9) {
    // The total can exceed the limit only if some item had a rate above zero, so busiest is a
    // digit from 1 to 9 here and its entry has a kind. The same holds for fullest below.
    const ListEntry& e = entries[busiest];
    return r.Fail(e.line, e.column,
                  "this layer's spawners release " + Shown(perSecond) + " copies a second, more than the " +
                      Shown(kLayerMostSpawnsPerSecond) + " a layer may (item " + std::to_string(busiest) + ": " +
                      spawners(e) + ")");
  }
  if (atOnce > kLayerMostSpawnsAtOnce) {
    const ListEntry& e = entries[fullest];
    return r.Fail(e.line, e.column,
                  "this layer's spawners release " + Shown(atOnce) + " copies as it becomes active, more than the " +
                      std::to_string(kLayerMostSpawnsAtOnce) + " a layer may (item " + std::to_string(fullest) + ": " +
                      spawners(e) + ")");
  }
  return true;
}

// The whole string must be one finite number. "4s" fails because characters are left over, and an
// infinity or a NaN fails the last test.
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = FromChars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// Fills the entry that the line's digit selects. "1: Spawner template=EnemyFodder interval=4
// count=3" makes entries[1] a Spawner with three parameters, where interval holds both the text
// "4" and the number 4. A failure can leave the entry half filled, which does no harm because
// ParseLayerFile then gives up the whole file.
bool ParseItemLine(Reader& r, const Line& line, std::string_view body, ListEntry (&entries)[10]) {
  // "<digit>: <Kind> key=value ..."
  std::string_view t = Trim(body);
  const int col = ColumnOf(line.text, t);
  if (t.size() < 2 || t[0] < '1' || t[0] > '9' || t[1] != ':')
    return r.Fail(line.number, col, "expected \"<digit 1-9>: <kind> key=value ...\"");
  ListEntry& e = entries[t[0] - '0'];
  if (e.defined)
    return r.Fail(line.number, col,
                  "item '" + std::string(1, t[0]) + "' is already defined on line " + std::to_string(e.line));
  e.defined = true;
  e.line = line.number;
  e.column = col;
  std::string_view rest = Trim(t.substr(2));
  size_t space = rest.find_first_of(" \t");
  // With no blank after the kind, space is npos and substr takes everything that is left, so a
  // kind without parameters needs no special case.
  std::string_view kindName = rest.substr(0, space);
  if (kindName.empty()) return r.Fail(line.number, ColumnOf(line.text, rest), "missing the item's kind");
  e.kind = FindKind(kindName);
  if (!e.kind)
    return r.Fail(line.number, ColumnOf(line.text, kindName), "unknown item kind \"" + std::string(kindName) + "\"");
  rest = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
  while (!rest.empty()) {
    size_t sp = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view() : Trim(rest.substr(sp));
    const int wcol = ColumnOf(line.text, word);
    size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0)
      return r.Fail(line.number, wcol, "expected key=value, not \"" + std::string(word) + "\"");
    std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    const int vcol = wcol + int(eq) + 1;
    for (const LayerParam& p : e.params)
      if (p.key == key) return r.Fail(line.number, wcol, "parameter \"" + std::string(key) + "\" is given twice");
    if (key == "rotation") {
      double v;
      if (!ParseNumber(value, v) || v < -360 || v > 360)
        return r.Fail(line.number, vcol,
                      "rotation must be a number of degrees from -360 to 360, not \"" + std::string(value) + "\"");
      e.rotation = float(v);
      continue;
    }
    const LayerParamRule* rule = nullptr;
    for (const LayerParamRule& s : e.kind->params)
      if (s.key == key) rule = &s;
    if (!rule)
      return r.Fail(line.number, wcol, std::string(e.kind->name) + " has no parameter \"" + std::string(key) + "\"");
    // Key and text are copied into strings of their own, since the item outlives the file's text
    // that the views point into.
    LayerParam p{std::string(key), std::string(value), 0};
    // Fail returns false, so "return bad(...)" both sets the message and ends the parse.
    auto bad = [&](const std::string& what) {
      return r.Fail(line.number, vcol,
                    "parameter \"" + std::string(key) + "\" of " + std::string(e.kind->name) + " must be " + what +
                        ", not \"" + std::string(value) + "\"");
    };
    char range[96];
    std::snprintf(range, sizeof range, " from %g to %g", rule->min, rule->max);
    switch (rule->type) {
      case LayerParamType::Name: {
        // Only the spelling is checked. Whether a template of that name is registered is not
        // looked up here.
        bool ok = !value.empty();
        for (char c : value) ok = ok && IsNameChar(c);
        if (!ok) return bad("a template name");
        break;
      }
      case LayerParamType::Integer:
        // Whole numbers are read as doubles and then compared with their floor. For a spawner's
        // count, 2.5 fails that comparison, while 0 and 11 fail the limits of 1 and 10.
        if (!ParseNumber(value, p.number) || p.number != std::floor(p.number) || p.number < rule->min ||
            p.number > rule->max)
          return bad(std::string("a whole number") + range);
        break;
      case LayerParamType::Number:
        if (!ParseNumber(value, p.number) || p.number < rule->min || p.number > rule->max)
          return bad(std::string("a number") + range);
        break;
    }
    e.params.push_back(std::move(p));
  }
  // This can run only after all the words are read, because parameters may come in any order. The
  // message points at the start of the item, as there is no word to point at.
  for (const LayerParamRule& s : e.kind->params) {
    if (!s.required) continue;
    bool given = false;
    for (const LayerParam& p : e.params) given = given || p.key == s.key;
    if (!given)
      return r.Fail(line.number, col, std::string(e.kind->name) + " needs parameter \"" + std::string(s.key) + "\"");
  }
  return true;
}

}  // namespace

// Over a hundred lines on purpose: one pass over the file's lines, each kind of line a short
// branch, so that every message can name its line and column.
bool ParseLayerFile(std::string_view text, std::string_view file, LayerTemplate& out, std::string& error) {
  // The output is reset first, so nothing from an earlier use remains. After a failure it may hold
  // part of the layer and must not be used.
  Reader r(file, error);
  out = LayerTemplate{};
  out.file.assign(file);
  // Some editors start a UTF-8 file with a byte-order mark; it is not part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<Line> lines = SplitLines(text);

  bool haveName = false, haveBoss = false, haveGrid = false, haveItems = false;
  std::vector<Line> grid;
  ListEntry entries[10];
  size_t i = 0;
  enum class Section { Header, Items } section = Section::Header;
  while (i < lines.size()) {
    const Line& line = lines[i++];
    if (Skippable(line.text)) continue;
    std::string_view t = Trim(line.text);
    const int col = ColumnOf(line.text, t);
    // Once the items list has begun, every line that is not skipped is taken as an item, so name,
    // boss and grid must come before it. A second "items:" is let through to the header branch
    // only to get its own message about being given twice.
    if (section == Section::Items && !(t.size() >= 6 && t.substr(0, 6) == "items:")) {
      if (!ParseItemLine(r, line, line.text, entries)) return false;
      continue;
    }
    size_t colon = t.find(':');
    if (colon == std::string_view::npos)
      return r.Fail(line.number, col, "expected \"key: value\", \"grid:\" or \"items:\"");
    std::string_view key = Trim(t.substr(0, colon));
    std::string_view value = Trim(t.substr(colon + 1));
    // An empty value has no character to point at, so the column is the one just past the line's
    // end: 6 for "name:".
    const int vcol = value.empty() ? int(line.text.size()) + 1 : ColumnOf(line.text, value);
    if (key == "name") {
      if (haveName) return r.Fail(line.number, col, "the name is given twice");
      if (value.empty()) return r.Fail(line.number, vcol, "the name is empty");
      if (value.size() > 24) return r.Fail(line.number, vcol, "the name is longer than 24 characters");
      for (size_t k = 0; k < value.size(); k++)
        if (value[k] < ' ' || value[k] > '~')
          return r.Fail(line.number, vcol + int(k), "the name may hold only printable ASCII characters");
      out.name.assign(value);
      out.nameLine = line.number;
      out.nameColumn = vcol;
      haveName = true;
    } else if (key == "boss") {
      if (haveBoss) return r.Fail(line.number, col, "boss is given twice");
      if (value == "yes") out.isBoss = true;
      else if (value == "no") out.isBoss = false;
      else return r.Fail(line.number, vcol, "boss must be yes or no, not \"" + std::string(value) + "\"");
      haveBoss = true;
    } else if (key == "grid") {
      if (haveGrid) return r.Fail(line.number, col, "the grid is given twice");
      if (!value.empty()) return r.Fail(line.number, vcol, "the grid's rows start on the next line");
      haveGrid = true;
      // The rows are taken as they stand: '#' is a wall here, not a comment.
      for (int row = 0; row < kLayerGridSize; row++) {
        if (i >= lines.size())
          return r.Fail(lines.empty() ? 1 : lines.back().number + 1, 1,
                        "the grid has " + std::to_string(row) + " rows, expected 40");
        // This advances the outer loop's index too, so header parsing resumes on the line after
        // the last row.
        const Line& g = lines[i++];
        if (g.text.size() != size_t(kLayerGridSize)) {
          // A header line right after a short grid reads better as a missing row.
          return r.Fail(
              g.number, int(std::min(g.text.size(), size_t(kLayerGridSize))) + 1,
              "grid row " + std::to_string(row + 1) + " has " + std::to_string(g.text.size()) + " cells, expected 40");
        }
        grid.push_back(g);
      }
    } else if (key == "items") {
      if (haveItems) return r.Fail(line.number, col, "the items list is given twice");
      if (!value.empty()) return r.Fail(line.number, vcol, "the items start on the next line");
      haveItems = true;
      section = Section::Items;
    } else {
      return r.Fail(line.number, col, "unknown key \"" + std::string(key) + "\"");
    }
  }
  if (!haveName) return r.Fail(1, 1, "the file has no \"name:\"");
  if (!haveGrid) return r.Fail(1, 1, "the file has no \"grid:\"");

  // Cells become items only now, because the items list usually stands below the grid and a digit
  // means nothing until its entry is known.
  for (int row = 0; row < kLayerGridSize; row++) {
    const Line& g = grid[size_t(row)];
    for (int c = 0; c < kLayerGridSize; c++) {
      const char ch = g.text[size_t(c)];
      if (ch == '.') continue;
      LayerItem item;
      item.line = g.number;
      item.column = c + 1;
      constexpr int kHalfGrid = kLayerGridSize / 2;  // the grid's centre column and row
      // The row is flipped, since rows count downwards and y upwards. The first cell of the first
      // row gives (-20, 19), and the last cell of the last row gives (19, -20).
      Vec2 corner(float(c - kHalfGrid), float(kHalfGrid - 1 - row));
      if (ch >= '1' && ch <= '9') {
        ListEntry& e = entries[ch - '0'];
        if (!e.defined)
          return r.Fail(g.number, c + 1, "item '" + std::string(1, ch) + "' is not defined in the items list");
        // Counted per cell, because CheckSpawnerLoad multiplies each item's demand by it and the
        // check after this loop refuses an item whose count stayed at 0.
        e.placed++;
        item.templateName.assign(e.kind->name);
        item.params = e.params;
        item.rotation = e.rotation;
        corner += e.kind->offset;
      } else if (const LayerSymbol* s = FindSymbol(ch)) {
        item.templateName.assign(s->templateName);
        corner += OffsetOf(s->templateName);
      } else {
        char hex[8];
        // The cast to an unsigned byte stops a negative char from being sign-extended, which would
        // print \xFFFFFFE9 instead of \xE9 and overrun the intended four characters.
        std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(ch)));
        std::string shown = (ch >= ' ' && ch <= '~') ? std::string(1, ch) : std::string(hex);
        return r.Fail(g.number, c + 1, "unknown symbol '" + shown + "'");
      }
      item.name = item.templateName;
      item.position = Vec3(corner, 0);
      // Only items the grid really places are compared, so a layer may be called "Pit" as long as
      // it has no pit.
      if (item.name == out.name)
        return r.Fail(out.nameLine, out.nameColumn,
                      "the layer may not bear the name of one of its items (\"" + out.name + "\")");
      out.items.push_back(std::move(item));
    }
  }
  for (int d = 1; d <= 9; d++)
    if (entries[d].defined && !entries[d].placed)
      return r.Fail(entries[d].line, entries[d].column,
                    "item '" + std::to_string(d) + "' is defined but not placed in the grid");
  // Must come last, when every cell has been counted.
  return CheckSpawnerLoad(r, entries);
}

bool CheckLayerSet(const LayerSet& set, int levelsBetweenBosses, std::string& error) {
  // The keys are views of the names owned by the set's layers. On a clash emplace keeps the
  // earlier layer, so the message points at the later file and names the earlier one.
  std::unordered_map<std::string_view, const LayerTemplate*> seen;
  for (const auto& l : set.layers) {
    auto [it, fresh] = seen.emplace(l->name, l.get());
    if (!fresh) {
      error = l->file + ":" + std::to_string(l->nameLine) + ":" + std::to_string(l->nameColumn) + ": the name \"" +
              l->name + "\" is already used by " + it->second->file;
      return false;
    }
  }
  if (levelsBetweenBosses < 1) {
    error = "layers: levelsBetweenBosses must be at least 1, not " + std::to_string(levelsBetweenBosses);
    return false;
  }
  if (set.boardLayers.size() < 2) {
    error = "layers: the level cycle needs at least two normal layers, found " + std::to_string(set.boardLayers.size());
    return false;
  }
  // A distance of 1 requires two boss layers, and any larger distance requires one. The minimum of
  // two normal layers above applies in both cases.
  const size_t bossesNeeded = levelsBetweenBosses == 1 ? 2 : 1;
  if (set.bossLayers.size() < bossesNeeded) {
    error = "layers: the level cycle needs at least " + std::to_string(bossesNeeded) + " boss layer" +
            (bossesNeeded > 1 ? "s" : "") + (levelsBetweenBosses == 1 ? " when every layer is a boss layer" : "") +
            ", found " + std::to_string(set.bossLayers.size());
    return false;
  }
  return true;
}

// The set is created empty on the first call and lives until the program ends.
LayerSet& LoadedLayerSet() {
  static LayerSet set;
  return set;
}

// Compares the file's path and not the layer's displayed name: "arena1" matches only
// layers/arena1.txt. The pointer is valid until another successful LoadLayerSet replaces the set.
const LayerTemplate* FindLayerFile(std::string_view name) {
  for (const auto& layer : LoadedLayerSet().layers)
    if (layer->file == "layers/" + std::string(name) + ".txt") return layer.get();
  return nullptr;
}

bool LoadLayerSet(std::string& error) {
  // Everything is gathered in a local set and moved into place at the end, so a failure leaves the
  // previously loaded set as it was.
  LayerSet set;
  for (const std::string& name : Files::ListData("layers", ".txt")) {
    if (name == "index.txt") continue;
    const std::string path = "layers/" + name;
    std::string readError;
    auto text = Files::ReadData(path, &readError);
    if (!text) {
      error = path + ": " + readError;
      return false;
    }
    // Each template gets its own heap allocation because its recipes refer to its items. Moving
    // the unique_ptr, or later the whole set, does not move the template, so those references and
    // the raw pointers in the two lists stay valid.
    auto layer = std::make_unique<LayerTemplate>();
    if (!ParseLayerFile(*text, path, *layer, error)) return false;
    FinishLayerTemplate(*layer);
    (layer->isBoss ? set.bossLayers : set.boardLayers).push_back(layer.get());
    set.layers.push_back(std::move(layer));
  }
  // A requested value of -1 stands for no request and selects the board's default.
  const int requested = LaunchOptions::current().levelsBetweenBosses;
  if (!CheckLayerSet(set, requested == -1 ? kDefaultLevelsBetweenBosses : requested, error)) return false;
  LoadedLayerSet() = std::move(set);
  LF_INFO("layers: %zu normal, %zu boss", LoadedLayerSet().boardLayers.size(), LoadedLayerSet().bossLayers.size());
  return true;
}

}  // namespace lf
