#pragma once
// NullRenderer: the renderer of headless runs and tests. It plans every frame exactly as the
// OpenGL renderer does (cameras, culling, batching, lights, shadows, the interface list) and
// counts the draws and triangles, but draws nothing and reads back nothing.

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
