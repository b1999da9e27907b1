/*
 * Holds what renderers share: the single current instance, the screen size, the interface list and
 * the frame's order of work. The interface list stays open between frames, so game code can add to
 * it before Render runs; Render then calls the painters, hands over to DrawFrame, stores the
 * statistics and opens an empty list for the next frame.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/render/camera.h"

namespace engine {
namespace {
Renderer* g_Renderer = nullptr;
}

Renderer::Renderer() : m_Ui(m_Fonts, m_Images) {
  assert(!g_Renderer && "one renderer at a time");
  g_Renderer = this;
  m_Fonts.LoadSystemFonts();
  m_Ui.Begin(m_ScreenWidth, m_ScreenHeight);
}

Renderer::~Renderer() {
  // The check keeps a renderer that is not the current one from clearing the pointer, which can
  // matter where asserts are compiled out.
  if (g_Renderer == this) g_Renderer = nullptr;
}

Renderer* Renderer::TryGet() { return g_Renderer; }

void Renderer::SetScreenSize(int width, int height) {
  m_ScreenWidth = std::max(1, width);
  m_ScreenHeight = std::max(1, height);
  // The list restarts only while empty, so commands already recorded are kept; otherwise the new
  // size reaches it at the end of the next Render.
  if (m_Ui.Commands().empty()) m_Ui.Begin(m_ScreenWidth, m_ScreenHeight);
}

QualitySettings Renderer::Quality() const {
  if (const Device* device = Device::TryGet()) return device->Quality();
  return QualitySettings::ForLevel(m_QualityLevel);
}

RenderSize Renderer::RenderResolution() const {
  if (const Device* device = Device::TryGet())
    return ComputeRenderResolution(m_ScreenWidth, m_ScreenHeight, device->Info().DisplayWidth,
                                   device->Info().DisplayHeight, device->RequestedResolution(),
                                   device->Quality().RenderScale);
  // With no device, the screen size stands in for the display size and no resolution is requested.
  return ComputeRenderResolution(m_ScreenWidth, m_ScreenHeight, m_ScreenWidth, m_ScreenHeight, {},
                                 Quality().RenderScale);
}

int Renderer::AddUiPainter(std::function<void(UiDrawList&)> painter) {
  // Ids come from a rising counter, so a removed painter's id is not handed out again.
  const int id = m_NextPainter++;
  m_Painters.emplace(id, std::move(painter));
  return id;
}

void Renderer::RemoveUiPainter(int id) { m_Painters.erase(id); }

void Renderer::Render() {
  Engine* engine = Engine::TryGet();
  if (!engine) return;
  const auto start = std::chrono::steady_clock::now();
  // A painter must not remove itself during its call, as that would erase the entry this loop
  // stands on.
  for (auto& [id, painter] : m_Painters) painter(m_Ui);
  RenderStats stats;
  DrawFrame(*engine, stats);
  stats.CpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  m_Stats = stats;
  m_Fonts.BeginFrame();
  m_Ui.Begin(m_ScreenWidth, m_ScreenHeight);
}

}  // namespace engine
