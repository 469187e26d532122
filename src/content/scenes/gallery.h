#pragma once
namespace lf {
class Scene;
namespace content {
/// "Gallery": every sprite and animation of the game with its name, a button per sound
/// and the music — the place to review the whole set.
void BuildGalleryScene(Scene& scene);
}  // namespace content
}  // namespace lf
