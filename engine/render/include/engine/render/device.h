#pragma once
// Device: what the game may know and set about the machine it runs on: the model and GPU names,
// instancing support, the platform, the screen (the drawable the game shows in) and the display's
// current resolution; the quality level, the target frame rate, the requested resolution and the
// screen's sleep time-out. The platform layer makes one at start-up and fills it from SDL and GL;
// tests and the headless runner make their own with made-up values. One exists at a time.
//
// Setters only record: the platform applies them (window, swap interval, screensaver) and the
// renderer reads the quality level and the resolution every frame.

#include <cstdint>
#include <string>

#include "engine/render/quality.h"

namespace engine {

enum class RuntimePlatform : std::uint8_t { Linux, Windows, MacOS, Android, IOS, Other };
const char* RuntimePlatformName(RuntimePlatform platform);

struct DeviceInfo {
  std::string DeviceModel = "PC";
  std::string GraphicsDeviceName;  // the GL renderer string
  bool SupportsInstancing = true;
  RuntimePlatform Platform = RuntimePlatform::Linux;
  int ScreenWidth = 1280;  // pixels the game is shown in (the window's drawable)
  int ScreenHeight = 720;
  int DisplayWidth = 1280;  // the display's current mode
  int DisplayHeight = 720;
};

enum class SleepTimeout : std::uint8_t { SystemSetting, NeverSleep };

struct ResolutionRequest {
  int Width = 0;  // 0: none requested, the screen's own size
  int Height = 0;
  bool FullScreen = false;
  bool IsSet() const { return Width > 0 && Height > 0; }
};

struct RenderSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const RenderSize&) const = default;
};

// The size the 3D scene is drawn at. A screen the size of the display (full screen, as on a
// phone) takes a requested resolution as it is; a window smaller than the display is lowered by
// one factor on both axes until it fits the request, so the picture keeps the window's shape.
// Never larger than the screen. The quality level's render scale applies on top. At least 1 x 1.
RenderSize ComputeRenderResolution(int screenWidth, int screenHeight, int displayWidth, int displayHeight,
                                   const ResolutionRequest& request, float renderScale);

class Device {
public:
  explicit Device(DeviceInfo info = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  static Device* TryGet();
  static Device& Get();

  const DeviceInfo& Info() const { return m_Info; }
  // The platform refreshes these (the window was resized, the GL context made).
  void SetScreenSize(int width, int height);
  void SetDisplaySize(int width, int height);
  void SetGraphics(std::string name, bool supportsInstancing);
  void SetInfo(DeviceInfo info) { m_Info = std::move(info); }

  int QualityLevel() const { return m_QualityLevel; }
  // Clamped to the levels that exist, as the engine's quality list does.
  void SetQualityLevel(int level);
  QualitySettings Quality() const { return QualitySettings::ForLevel(m_QualityLevel); }

  int TargetFrameRate() const { return m_TargetFrameRate; }  // -1: the platform's default (vsync)
  void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }

  void SetResolution(int width, int height, bool fullScreen);
  const ResolutionRequest& RequestedResolution() const { return m_Resolution; }

  SleepTimeout ScreenSleep() const { return m_Sleep; }
  void SetSleepTimeout(SleepTimeout timeout) { m_Sleep = timeout; }

  RenderSize RenderResolution() const;

  // Whether the game wants the pointer captured for looking (in play) or free (in menus). The
  // platform captures it only while the window has focus and the player has not released it.
  bool CursorLockWanted() const { return m_CursorLock; }
  void SetCursorLockWanted(bool locked) { m_CursorLock = locked; }

  // The game asks the program to end (the desktop menu's Quit); the platform closes after the frame.
  void RequestQuit() { m_QuitRequested = true; }
  bool QuitRequested() const { return m_QuitRequested; }

private:
  bool m_CursorLock = false;
  bool m_QuitRequested = false;
  DeviceInfo m_Info;
  int m_QualityLevel = 1;
  int m_TargetFrameRate = -1;
  ResolutionRequest m_Resolution;
  SleepTimeout m_Sleep = SleepTimeout::SystemSetting;
};

}  // namespace engine
