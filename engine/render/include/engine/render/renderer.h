#pragma once
// Renderer: draws the engine's scenes (the active one and the persistent one) every frame, then
// the user interface. It is an EngineSystem: Engine::Frame calls Render() last. Two exist: the
// OpenGL one (gl_renderer.h) and the null one for headless runs and tests, which plans the same
// frame (culling, batching, lights) and counts what would be drawn, without a GPU.
//
// What it draws of a scene: the first active Camera (the highest Depth), every MeshRenderer on an
// active object, every Light, the first Environment and every TerrainView's chunks.
//
// One renderer exists at a time; Renderer::TryGet() finds it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/device.h"
#include "engine/render/font_atlas.h"
#include "engine/render/image.h"
#include "engine/render/quality.h"
#include "engine/render/ui_draw.h"

namespace engine {

struct RenderStats {
  int DrawCalls = 0;  // every draw of the frame: shadows, scene, sky, interface
  std::size_t Triangles = 0;
  int ShadowDrawCalls = 0;  // 0 in a frame that kept the last frame's shadow map
  bool Shadows = false;     // the frame is lit by the sun's shadow map
  int TerrainChunksDrawn = 0;
  std::size_t TerrainTriangles = 0;        // the terrain's share of Triangles in the view
  std::size_t ShadowTerrainTriangles = 0;  // the terrain's in the shadow pass (0 when the map was kept)
  int TerrainChunksTotal = 0;
  int Batches = 0;      // instanced mesh draws of the scene
  int Instances = 0;    // mesh renderers drawn
  int LightsDrawn = 0;  // point lights in use this frame
  int Particles = 0;    // particles drawn (one draw call for all of them)
  int TerrainQueueDepth = 0;
  RenderSize Resolution;  // of the 3D scene
  double CpuMs = 0.0;     // time spent in Render
};

class Renderer : public EngineSystem {
public:
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* TryGet();

  // The screen (drawable) size in pixels; the platform sets it when the window changes.
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return m_ScreenWidth; }
  int ScreenHeight() const { return m_ScreenHeight; }
  // The quality level when no Device exists (tests); with a Device, its level wins.
  void SetQualityLevel(int level) { m_QualityLevel = level; }
  QualitySettings Quality() const;
  RenderSize RenderResolution() const;

  // This frame's interface drawing; cleared after every rendered frame.
  UiDrawList& Ui() { return m_Ui; }
  FontAtlas& Fonts() { return m_Fonts; }
  UiImageRegistry& Images() { return m_Images; }
  // Painters add to the interface list while the frame is rendered, after everything else, in
  // the order they were added (the F3 overlay is one). Returns an id for RemoveUiPainter.
  int AddUiPainter(std::function<void(UiDrawList&)> painter);
  void RemoveUiPainter(int id);

  const RenderStats& Stats() const { return m_Stats; }
  // The last frame as shown on screen, interface included. False when there is nothing to read.
  virtual bool ReadPixels(Image& out) = 0;
  virtual bool IsNull() const = 0;
  // "OpenGL 4.5 (Core Profile) Mesa ... | llvmpipe ..." or "null".
  virtual std::string Description() const = 0;
  // The GPU as the driver names it (the GL renderer string); empty for the null renderer.
  virtual std::string GpuName() const { return {}; }
  virtual bool SupportsInstancing() const { return true; }
  // Waits until the GPU has drawn everything asked of it (benches time whole frames with it).
  virtual void Finish() {}

  // The GL context went away (a phone destroys it in the background): every GPU object is
  // forgotten without touching GL. ContextRestored then rebuilds the renderer's own objects in
  // the current (new) context; meshes, terrain chunks, pictures and the font atlas are uploaded
  // again from their CPU copies as frames draw them. False (with error) when the new context
  // cannot serve the renderer.
  virtual void ContextLost() {}
  virtual bool ContextRestored(std::string* /*error*/) { return true; }
  // Low memory: frees GPU copies that nothing drew in the last frames (they come back on demand).
  virtual void DropCaches() {}

  // EngineSystem: draws the frame.
  void Render() final;

protected:
  // Draws the scenes and the interface list; fills stats (except CpuMs).
  virtual void DrawFrame(Engine& engine, RenderStats& stats) = 0;

private:
  FontAtlas m_Fonts;
  UiImageRegistry m_Images;
  UiDrawList m_Ui;
  std::map<int, std::function<void(UiDrawList&)>> m_Painters;
  int m_NextPainter = 1;
  int m_ScreenWidth = 1280;
  int m_ScreenHeight = 720;
  int m_QualityLevel = 1;
  RenderStats m_Stats;
};

}  // namespace engine
