#pragma once
namespace lf {
class Scene;
namespace content {
/// "Range": the vehicle with its pools and HUD in an empty arena with splitters standing
/// in it, to try shots and beams against.
void BuildRangeScene(Scene& scene);
}  // namespace content
}  // namespace lf
