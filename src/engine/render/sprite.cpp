#include "engine/render/sprite.h"

#include <deque>
#include <memory>
#include <set>

#include "engine/log.h"

namespace lf {
namespace {

struct Entry {
  Sprite sprite;
  std::unique_ptr<Image> image;
};

struct Library {
  // A deque keeps every Sprite where it is: components hold pointers to them.
  std::deque<Entry> entries;
  std::vector<const Sprite*> all;
  std::set<std::string, std::less<>> missing;  // names already reported
  // Texture slots only ever grow: a replaced or cleared sheet never reuses the slot
  // of an image the renderer may still hold a texture for.
  int nextSlot = 0;
  std::unique_ptr<Entry> placeholder;
};

Library& Lib() {
  static Library lib;
  return lib;
}

const Sprite& Placeholder() {
  Library& lib = Lib();
  if (!lib.placeholder) {
    // Magenta and black checks: impossible to mistake for art.
    auto e = std::make_unique<Entry>();
    e->image = std::make_unique<Image>(8, 8);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        e->image->At(x, y) = ((x / 4 + y / 4) % 2) ? Rgba8{0, 0, 0, 255} : Rgba8{255, 0, 255, 255};
    e->sprite.name = "missing";
    e->sprite.image = e->image.get();
    e->sprite.frames = {SpriteFrame{0, 0, 8, 8, 0.5f, 0.5f, 8.0f}};
    e->sprite.texture = lib.nextSlot++;
    lib.placeholder = std::move(e);
  }
  return lib.placeholder->sprite;
}

}  // namespace

const Sprite& SpriteLibrary::Add(std::string name, Image image, std::vector<SpriteFrame> frames, float fps) {
  Library& lib = Lib();
  if (frames.empty()) frames.push_back(SpriteFrame{0, 0, image.width, image.height});
  Entry* entry = nullptr;
  for (Entry& e : lib.entries)
    if (e.sprite.name == name) entry = &e;
  if (!entry) {
    entry = &lib.entries.emplace_back();
    entry->sprite.name = std::move(name);
    lib.all.push_back(&entry->sprite);
  }
  entry->image = std::make_unique<Image>(std::move(image));
  entry->sprite.image = entry->image.get();
  entry->sprite.frames = std::move(frames);
  entry->sprite.fps = fps;
  entry->sprite.texture = lib.nextSlot++;
  return entry->sprite;
}

const Sprite* SpriteLibrary::Find(std::string_view name) {
  for (const Sprite* s : Lib().all)
    if (s->name == name) return s;
  return nullptr;
}

const Sprite* SpriteLibrary::Get(std::string_view name) {
  if (const Sprite* s = Find(name)) return s;
  Library& lib = Lib();
  if (lib.missing.find(name) == lib.missing.end()) {
    lib.missing.emplace(name);
    LF_ERROR("no sprite named \"%.*s\": drawing a placeholder", int(name.size()), name.data());
  }
  return &Placeholder();
}

const std::vector<const Sprite*>& SpriteLibrary::All() { return Lib().all; }

void SpriteLibrary::Clear() {
  Library& lib = Lib();
  lib.all.clear();
  lib.entries.clear();
  lib.missing.clear();
}

}  // namespace lf
