/*
 * Keeps the one current device, its screen and display sizes, and the player's quality and
 * resolution choices. The setters only clamp and store; RenderResolution works the 3D picture's
 * size out from the stored values on each call, so the setters can run in any order.
 */
#include "engine/render/device.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {
Device* g_Device = nullptr;
}

const char* RuntimePlatformName(RuntimePlatform platform) {
  // There is no default case, so a compiler can warn about an enumerator without a name.
  switch (platform) {
    case RuntimePlatform::Linux:
      return "Linux";
    case RuntimePlatform::Windows:
      return "Windows";
    case RuntimePlatform::MacOS:
      return "MacOS";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IOS:
      return "IOS";
    case RuntimePlatform::Other:
      break;
  }
  return "Other";
}

// A 1600 x 900 window on a 1920 x 1080 display with 1280 x 720 requested gets s = 0.8, so 1280 x
// 720; a renderScale of 0.75 then makes it 960 x 540.
RenderSize ComputeRenderResolution(int screenWidth, int screenHeight, int displayWidth, int displayHeight,
                                   const ResolutionRequest& request, float renderScale) {
  const double sw = std::max(1, screenWidth), sh = std::max(1, screenHeight);
  double w = sw, h = sh;
  if (request.IsSet()) {
    // Matching sizes decide what counts as full screen; request.FullScreen is not consulted.
    if (screenWidth == displayWidth && screenHeight == displayHeight) {
      // Full screen: the requested size itself (never above the screen).
      w = std::min(sw, static_cast<double>(request.Width));
      h = std::min(sh, static_cast<double>(request.Height));
    } else {
      // A window: lowered by the same factor on both axes until it fits the request, so the
      // picture keeps the window's shape.
      const double s = std::min({1.0, request.Width / sw, request.Height / sh});
      // Rounding first keeps a product a hair below a whole number from losing a pixel to the
      // floor below.
      w = std::round(sw * s);
      h = std::round(sh * s);
    }
  }
  const double scale = std::clamp(static_cast<double>(renderScale), 0.1, 1.0);
  RenderSize size;
  size.Width = std::max(1, static_cast<int>(std::floor(w * scale)));
  size.Height = std::max(1, static_cast<int>(std::floor(h * scale)));
  return size;
}

Device::Device(DeviceInfo info) : m_Info(std::move(info)) {
  assert(!g_Device && "one device at a time");
  g_Device = this;
}

Device::~Device() {
  // Clears the pointer only if it is still this device's, so another device's registration
  // survives.
  if (g_Device == this) g_Device = nullptr;
}

Device* Device::TryGet() { return g_Device; }

Device& Device::Get() {
  assert(g_Device && "no device");
  return *g_Device;
}

void Device::SetScreenSize(int width, int height) {
  m_Info.ScreenWidth = std::max(1, width);
  m_Info.ScreenHeight = std::max(1, height);
}

void Device::SetDisplaySize(int width, int height) {
  m_Info.DisplayWidth = std::max(1, width);
  m_Info.DisplayHeight = std::max(1, height);
}

void Device::SetGraphics(std::string name, bool supportsInstancing) {
  m_Info.GraphicsDeviceName = std::move(name);
  m_Info.SupportsInstancing = supportsInstancing;
}

void Device::SetQualityLevel(int level) { m_QualityLevel = std::clamp(level, 0, QualitySettings::LevelCount - 1); }

void Device::SetResolution(int width, int height, bool fullScreen) {
  // Unlike the screen size, a zero is kept here.
  m_Resolution.Width = std::max(0, width);
  m_Resolution.Height = std::max(0, height);
  m_Resolution.FullScreen = fullScreen;
}

RenderSize Device::RenderResolution() const {
  return ComputeRenderResolution(m_Info.ScreenWidth, m_Info.ScreenHeight, m_Info.DisplayWidth, m_Info.DisplayHeight,
                                 m_Resolution, Quality().RenderScale);
}

}  // namespace engine
