#pragma once
// NullRenderer: the renderer of headless runs and tests. It plans every frame exactly as the
// OpenGL renderer does (cameras, culling, batching, lights, shadows, the interface list) and
// counts the draws and triangles, but draws nothing and reads back nothing. It counts the sun's
// shadow pass in every frame that uses shadows (the OpenGL renderer keeps its shadow map across
// frames where nothing under it changed), so its shadow figures are an upper bound.

#include "engine/render/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
  bool ReadPixels(Image& out) override;
  bool IsNull() const override { return true; }
  std::string Description() const override { return "null"; }

protected:
  void DrawFrame(Engine& engine, RenderStats& stats) override;
};

}  // namespace engine
