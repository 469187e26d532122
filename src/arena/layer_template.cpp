/*
 * Keeps a table of parameter appliers by template name and gives each layer item a recipe that
 * builds its template, places it, then applies its parameters.
 */
#include "arena/layer_template.h"

#include <unordered_map>

#include "engine/log.h"

namespace lf {

namespace {
std::unordered_map<std::string, LayerItemApply>& Appliers() {
  static std::unordered_map<std::string, LayerItemApply> appliers;
  return appliers;
}
}  // namespace

void SetLayerItemApply(std::string_view kind, LayerItemApply apply) {
  Appliers()[std::string(kind)] = std::move(apply);
}

void FinishLayerTemplate(LayerTemplate& layer) {
  for (LayerItem& item : layer.items) {
    item.recipe.name = item.name + "(Clone)";
    // The recipe holds raw pointers into the layer, so growing the items vector or moving the
    // layer after this leaves them dangling.
    const LayerItem* self = &item;
    const std::string* file = &layer.file;
    item.recipe.build = [self, file](GameObject& root) {
      const Template* base = Templates::Find(self->templateName);
      if (!base) {
        LF_ERROR("%s:%d:%d: no template \"%s\" to build this item from", file->c_str(), self->line, self->column,
                 self->templateName.c_str());
        return;
      }
      base->build(root);
      // Placed before the object wakes: tiles and hazards read their cell when enabled.
      root.SetLocalPosition(self->position);
      root.SetLocalRotation(self->rotation);
      if (!self->params.empty()) {
        // Looked up when the item is built, not when the recipe is made, so an applier set after
        // FinishLayerTemplate still counts.
        auto it = Appliers().find(self->templateName);
        if (it != Appliers().end() && it->second) it->second(root, *self);
      }
    };
  }
}

}  // namespace lf
