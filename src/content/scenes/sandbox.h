#pragma once
namespace lf {
class Scene;
namespace content {
/// "Sandbox": the presentation layer at work — sprites in several sorting layers, a
/// particle emitter hitting a collider, an animated object with an event, the UI widgets
/// with focus navigation, a wall of tiles being built and broken, a button per mixer voice.
void BuildSandboxScene(Scene& scene);
}  // namespace content
}  // namespace lf
