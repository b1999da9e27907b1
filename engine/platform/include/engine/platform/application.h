#pragma once
// Application: the desktop (and phone) program around the engine, on SDL2. It owns the window
// and its OpenGL context, the renderer and the Device; it turns SDL's events into the input
// kit's feeds and runs the frame loop.
//
//   Application app;
//   if (!app.Start(config, &error)) { Application::ShowFatalError(error); return 1; }
//   Engine engine(app.Clock());  ...services, scenes...
//   app.Attach(engine, &inputKit);
//   while (app.Frame()) {}
//
// The widgets (engine/ui's event system) are drawn over the scene and get pointer, Enter,
// Escape and arrow-key input first; what they do not take goes to the input kit. While a modal
// panel is open the gamepad's buttons navigate the interface and the pointer is not captured.
//
// Keys it keeps for itself: F11 and Alt+Enter toggle borderless full screen, F12 writes a
// screenshot into the data folder, F3 shows the overlay (frame time, jitter, draw calls,
// triangles, terrain queue; in the bottom-left corner), Escape frees a captured pointer. A click
// on a freed pointer goes to the interface when it lands on a widget; only a click on the game
// view captures the pointer again.
// The pointer is captured for looking while the game wants it (Device::CursorLockWanted) and the
// window has focus. With pausing on focus loss, the engine stands still while the window is in
// the background. The device's languages come from SDL (installed as the LocaleSource); when
// the device's language changes and the player's choice is "System", the game follows it.
// Offscreen nothing is captured for real, but the pointer counts as captured
// under the same rules, so mouse movement looks around as it would in a window.
//
// The phone's life cycle, from SDL's application events: going to the background pauses the
// engine's clock and the sound and writes the preferences; coming back recreates the GL context
// when the system destroyed it (every GPU object is uploaded again from its CPU copy) and resumes;
// low memory drops the renderer's unused GPU copies; terminating writes the preferences and quits.
// OnLifeCycle tells the game after the application has done its part (the game drops its own
// caches on LowMemory); then, on low memory, every thread's kept object blocks go back to the
// heap (the main thread's at once, a worker's at its next job). PushLifeCycleEvent puts such an
// event into SDL's queue, as the system would; LoseContext destroys the GL context while in the
// background, as a phone may.
//
// Events() takes a person's input from a script (keys, mouse, pad, touch) and pushes it into
// SDL's event queue, from where it goes the way the devices' events go.
//
// No SDL type appears here: SDL is linked privately.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/input_events.h"
#include "engine/platform/app_options.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/log_file.h"
#include "engine/platform/pausable_clock.h"
#include "engine/render/device.h"
#include "engine/render/renderer.h"

namespace engine {

class InputKit;
class LocaleSource;

enum class LifeCycle { Background, Foreground, LowMemory, Terminating };

struct ApplicationConfig {
  WindowOptions Window;
  std::string Title = "Burrak";
  // Use SDL's offscreen video driver (Mesa gives a GL context without a display). Also chosen
  // on its own when there is no display to open a window on.
  bool Offscreen = false;
  bool PauseOnFocusLoss = true;
  bool VSync = true;
  // Hold frames to the Device's target frame rate (off for runs that should go flat out).
  bool LimitFrameRate = true;
  // The window as a phone's screen (pixels, e.g. 2400 x 1080): scaled down to fit the desktop's
  // usable area with its shape kept (offscreen: the phone's size itself). Zero: Window's size.
  int PhoneWidth = 0, PhoneHeight = 0;
  // Ask for OpenGL ES 3.0 straight away, as on a phone (tests run the ES path on the desktop).
  bool OpenGlEs = false;
};

class Application {
public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // SDL, the data folder (and the log file in it), the window, the GL context, the renderer and
  // the Device. False with error set when any of them cannot be had.
  bool Start(const ApplicationConfig& config, std::string* error);

  // Hooks the renderer into the engine's frame and, when given, feeds the input kit.
  void Attach(Engine& engine, InputKit* input = nullptr);
  void Detach();

  // One frame: events, the engine's frame (unless paused), a pending screenshot, the swap.
  // False once the player closed the window (or Quit was called).
  bool Frame();
  void Quit() { m_QuitRequested = true; }
  // The program's frame loop: frame() until it returns false, then finished(). On the desktop
  // that is a loop and RunLoop returns after finished(). In the browser the page calls frame()
  // once per frame it shows (flatOut: as many times as fit in a share of it, for a counted run
  // faster than the display), the main thread never waits for it, and RunLoop never returns:
  // what the caller keeps on its stack stays alive for the frames and after finished().
  static void RunLoop(std::function<bool()> frame, std::function<void()> finished, bool flatOut = false);

  PausableClock& Clock() { return m_Clock; }
  Renderer& GetRenderer() { return *m_Renderer; }
  Device& GetDevice() { return *m_Device; }
  // Scripted input, delivered through SDL's event queue from the next frame on.
  InputEvents& Events();
  const FrameStats& Frames() const { return m_Frames; }
  bool IsOffscreen() const { return m_Offscreen; }
  std::filesystem::path DataFolder() const;

  void SetPauseOnFocusLoss(bool pause) { m_PauseOnFocusLoss = pause; }
  bool PauseOnFocusLoss() const { return m_PauseOnFocusLoss; }
  bool IsPaused() const { return m_Clock.IsPaused(); }

  bool IsFullScreen() const;
  void SetFullScreen(bool fullScreen);
  bool OverlayShown() const { return m_Overlay; }
  // Touch mode: the phone on the desktop. The on-screen controls show from the start, the pointer
  // is never captured, and the mouse is a finger: press, drag and release are one touch. Holding
  // Shift keeps that finger down when the button is let go, and the next press is a second
  // finger (the stick held while the look pad turns); letting Shift go lifts the kept finger.
  // Shift goes to no game control meanwhile. Call after Attach.
  void SetTouchMode(bool on);
  bool TouchMode() const { return m_TouchMode; }
  // The window's size in screen points for a phone's screen on a desktop of usable size
  // desktop: scaled down to fit (never up), aspect kept.
  static glm::ivec2 PhoneWindowSize(glm::ivec2 phone, glm::ivec2 desktop);
  // Whether a mouse press on the game view (on no widget) only takes the pointer back: the game
  // wants it and no panel is open, but it is not held now (Escape freed it, the window had no
  // focus, or the window system has not granted the capture yet). Such a press and its release
  // reach nothing else: the click that takes the pointer must not strike.
  struct PointerState {
    bool LockWanted = false;  // the game looks with the mouse
    bool ModalOpen = false;   // a panel takes the pointer
    bool Released = false;    // Escape freed it
    bool Captured = false;    // captured by the rules (focus, no panel, not freed)
    bool Granted = false;     // and the window system holds it (offscreen: always)
  };
  static bool PressOnlyTakesPointer(const PointerState& s);
  void SetOverlayShown(bool shown) { m_Overlay = shown; }
  // The terrain kit's queue depth for the overlay (the renderer's own count is used without one).
  void SetTerrainQueueDepthSource(std::function<int()> source) { m_QueueDepth = std::move(source); }

  // Writes the frame just drawn (after the next engine frame, before the swap). The default path
  // is "screenshot-<date>-<time>.png" in the data folder, with "-2", "-3"... after it when that
  // second has one already. Returns the path it will write.
  std::filesystem::path RequestScreenshot(std::filesystem::path path = {});
  // Called with the path and the result once a requested screenshot was written.
  std::function<void(const std::filesystem::path&, bool)> OnScreenshot;

  // A start-up failure: a message box (when one can be shown) and stderr.
  static void ShowFatalError(const std::string& message);

  Event<LifeCycle> OnLifeCycle;
  void PushLifeCycleEvent(LifeCycle event);
  bool InBackground() const { return m_Background; }
  // Only in the background; false otherwise. The next return to the foreground makes a new one.
  bool LoseContext();
  // Contexts made since Start (1 until a lost one is replaced).
  int ContextsMade() const { return m_ContextsMade; }

private:
  struct Sdl;  // the SDL handles, in the source
  class SdlEvents;
  void PumpEvents();
  void ApplyDeviceRequests();
  void UpdateScreenSize();
  void FollowScreenSize();
  void UpdatePointerCapture();
  void DrawOverlay(UiDrawList& ui);
  void DrawTouchControls(UiDrawList& ui);
  glm::vec2 ToPixels(int windowX, int windowY) const;
  bool ModalOpen() const;
  void TakeScreenshot();
  // A finger's event, real or the mouse's, on its way to the widgets or the touch controls.
  void FeedFinger(int phase, long long finger, glm::vec2 px);  // phase: 0 down, 1 move, 2 up
  void MouseAsFinger(const void* sdlEvent);
  void EnterBackground();
  void EnterForeground();
  bool RestoreContext();
  void SavePreferences();
  void ReleaseKeptBlocks();

  std::unique_ptr<Sdl> m_Sdl;
  std::unique_ptr<SdlEvents> m_Events;
  std::unique_ptr<LocaleSource> m_Locales;  // installed while the application runs
  PausableClock m_Clock;
  std::unique_ptr<Device> m_Device;
  std::unique_ptr<Renderer> m_Renderer;
  LogFile m_Log;
  FrameStats m_Frames;
  Engine* m_Engine = nullptr;
  InputKit* m_Input = nullptr;
  std::function<int()> m_QueueDepth;
  std::filesystem::path m_PendingScreenshot;
  int m_OverlayPainter = -1;
  double m_LastFrameStart = 0.0;
  bool m_Offscreen = false;
  bool m_PauseOnFocusLoss = true;
  bool m_LimitFrameRate = true;
  bool m_Focused = true;
  bool m_PointerReleased = false;  // Escape freed it; a click takes it back
  bool m_PointerCaptured = false;  // looking with the mouse (relative mode, where there is a window)
  bool m_MouseOnWidgets = false;   // the button went down on a widget: its up goes there too
  bool m_SwallowMouseUp = false;   // the click that took the pointer back shoots nothing
  std::vector<long long> m_FingersOnWidgets;
  bool m_Overlay = false;
  bool m_TouchMode = false;
  long long m_MouseFinger = 0;  // the finger the mouse button holds, 0 for none
  long long m_KeptFinger = 0;   // the finger Shift keeps down
  glm::vec2 m_KeptAt{0.0f};
  int m_ShiftsHeld = 0;  // bit 1 left Shift, bit 2 right Shift (touch mode)
  bool m_QuitRequested = false;
  bool m_Background = false;
  int m_ContextsMade = 0;
  bool m_Attached = false;
};

}  // namespace engine
