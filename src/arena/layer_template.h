#pragma once
// Layer templates: what a layer file under data/layers describes, ready for the board to
// copy. A layer template is a root (the layer, bearing its name) and its items, the
// direct children, in a stable order (grid rows top to bottom, each row left to right).
// Each item names the template that builds it, its placement and its parameters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/scene.h"

namespace lf {

/// One `key=value` of an item in a layer file's items list.
struct LayerParam {
  std::string key;
  std::string text;   ///< the value as written
  double number = 0;  ///< the value read as a number, for numeric parameters
};

struct LayerItem {
  std::string name;          ///< the item's name; its copy in a running layer is name + "(Clone)"
  std::string templateName;  ///< the template that builds the item
  Vec3 position;             ///< relative to the layer's root (the world position in a running layer)
  float rotation = 0;        ///< degrees, counter-clockwise
  bool enabled = true;       ///< disabled items are not copied
  std::vector<LayerParam> params;
  int line = 0, column = 0;  ///< where the file places it (for messages)
  /// Builds the item: its template, then its parameters. Made by FinishLayerTemplate.
  Template recipe;

  /// The parameter of that key, or null.
  const LayerParam* Param(std::string_view key) const {
    for (const LayerParam& p : params)
      if (p.key == key) return &p;
    return nullptr;
  }
};

struct LayerTemplate {
  std::string name;  ///< shown on the banner; distinct across every layer of the set
  bool isBoss = false;
  std::string file;                  ///< the file it came from (for messages)
  int nameLine = 0, nameColumn = 0;  ///< where the file gives the name
  std::vector<LayerItem> items;

  /// Entries in the board's build list: the root and every enabled item.
  size_t EntryCount() const {
    size_t n = 1;
    for (const LayerItem& i : items) n += i.enabled ? 1 : 0;
    return n;
  }
};

/// A parameter an item kind takes in a layer file's items list, and what it may be.
enum class LayerParamType { Number, Integer, Name };
struct LayerParamRule {
  std::string_view key;
  LayerParamType type;
  double min, max;  ///< inclusive limits for numbers
  bool required;
};

/// Applies an item's parameters to its freshly built object (before it wakes up).
using LayerItemApply = std::function<void(GameObject& root, const LayerItem& item)>;

/// Sets what the parameters of item kind `kind` (a template name, "Spawner") do. Content
/// sets these when it registers the templates; a kind without one keeps its defaults.
void SetLayerItemApply(std::string_view kind, LayerItemApply apply);

/// Fills in the items' recipes. Call once the template is in its final place in memory:
/// recipes refer to their items.
void FinishLayerTemplate(LayerTemplate& layer);

}  // namespace lf
