/*
 * Brings up an SDL2 window with an OpenGL context, renderer and device, then drives the game one
 * frame at a time. Each frame drains SDL's queue, and the widgets, the input kit or the
 * application's own shortcuts take what they need from it; then the engine draws and the picture
 * is swapped in. Scripted input enters through the same queue, so it follows the routes of real
 * devices. Focus and life-cycle events share one pausable clock, and a paused clock stops drawing
 * while events are still read. Start must succeed before Attach or Frame, and the renderer has to
 * be released before the GL context.
 */
#include "engine/platform/application.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/platform/sdl_locale_source.h"
#include "engine/platform/web_page.h"
#include "engine/platform/widget_drawing.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/touch_controls_draw.h"
#include "engine/services/host_activity.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "engine/ui/event_system.h"
#include "sdl_input.h"

namespace engine {

// The raw handles, kept out of the header. Context is null between LoseContext and RestoreContext
// while Window lives on, so code that runs in the background can't count on a context. Initialised
// tells the destructor whether the video start succeeded and has to be undone.
struct Application::Sdl {
  SDL_Window* Window = nullptr;
  SDL_GLContext Context = nullptr;
  std::vector<SDL_GameController*> Pads;
  bool Initialised = false;
};

// Scripted input as SDL events. What is due later (the up of a tap or a click) waits here and is
// pushed at the start of the frame after the one that delivers the down.
class Application::SdlEvents final : public InputEvents {
public:
  explicit SdlEvents(Application& app) : m_App(app) {}

  void Key(engine::Key key, bool down) override { Push(KeyEvent(key, down)); }
  // The down goes into the queue at once and the up is held back a frame, so the game sees the key
  // held for a frame instead of getting both changes in one pump.
  void KeyTap(engine::Key key) override {
    Push(KeyEvent(key, true));
    Later(KeyEvent(key, false));
  }
  void MouseMove(glm::vec2 delta) override {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    // The relative motion is rounded per call while m_Pointer keeps its fraction. Two free moves
    // of 0.4 from zero both report 0 here, but the position goes to 0.4 and then 0.8, which is
    // sent as 1.
    e.motion.xrel = static_cast<Sint32>(std::lround(delta.x));
    e.motion.yrel = static_cast<Sint32>(std::lround(delta.y));
    // A free pointer moves over the window (and stays on it); a captured one only reports motion.
    if (!m_App.m_PointerCaptured) m_Pointer = ClampToWindow(m_Pointer + delta);
    e.motion.x = static_cast<Sint32>(std::lround(m_Pointer.x));
    e.motion.y = static_cast<Sint32>(std::lround(m_Pointer.y));
    Push(e);
  }
  void MouseButton(engine::MouseButton button, bool down) override { Push(ButtonEvent(button, down)); }
  // The pointer is moved first because ButtonEvent takes its position from m_Pointer, and the
  // widgets get a move to the spot before the press. The release is built now as well, so it keeps
  // this position even if the script moves the pointer before it is sent.
  void MouseClick(glm::vec2 at) override {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = WindowId();
    m_Pointer = ClampToWindow(at);
    move.motion.x = static_cast<Sint32>(std::lround(m_Pointer.x));
    move.motion.y = static_cast<Sint32>(std::lround(m_Pointer.y));
    Push(move);
    Push(ButtonEvent(engine::MouseButton::Left, true));
    Later(ButtonEvent(engine::MouseButton::Left, false));
  }
  // PumpEvents reads just the button and the event's type, so a script can press pad buttons with
  // no pad connected. A button without an SDL counterpart is dropped.
  void PadButton(engine::PadButton button, bool down) override {
    const SDL_GameControllerButton b = platform_detail::SdlPadButtonFrom(button);
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return;
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 0;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  // SDL reports fingers as fractions of the window, and PumpEvents multiplies them by the
  // drawable's size. A touch at x = 320 in a window 1280 wide becomes 0.25, which is pixel 640 on
  // a drawable 2560 wide. Positions outside the window are clamped to its edge.
  void Touch(TouchPhase phase, long long finger, glm::vec2 at) override {
    const glm::vec2 size = WindowSize();
    SDL_Event e{};
    e.type = phase == TouchPhase::Down ? SDL_FINGERDOWN : phase == TouchPhase::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    e.tfinger.x = std::clamp(at.x / size.x, 0.0f, 1.0f);
    e.tfinger.y = std::clamp(at.y / size.y, 0.0f, 1.0f);
    e.tfinger.pressure = phase == TouchPhase::Up ? 0.0f : 1.0f;
    e.tfinger.windowID = WindowId();
    Push(e);
  }

  void WindowSize(glm::ivec2 size) override {
    // As a frame dragged to that size: the window system answers with its size events.
    if (m_App.m_Sdl->Window) SDL_SetWindowSize(m_App.m_Sdl->Window, std::max(1, size.x), std::max(1, size.y));
  }
  // Only the event is sent; the window system's own focus stays as it is. The application believes
  // the event, so pausing and pointer release can be exercised without a second window.
  void WindowFocus(bool focused) override {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
  }

  // ToPixels is a plain scaling, so the pixels of the point (1000, 1000) divided by 1000 are the
  // scale itself: 2 on both axes when the drawable has twice the window's size.
  glm::vec2 ScreenPixelsPerWindowPixel() const override { return m_App.ToPixels(1000, 1000) / 1000.0f; }

  // Start of a frame: what was held back for one frame goes into the queue now.
  void BeginFrame() {
    // Must run before PumpEvents. A tap made between frames puts its down in the queue and stores
    // the up with Frames = 1. The next BeginFrame lowers that to 0 and keeps it while the pump
    // delivers the down; the one after finds 0 and pushes the up. Paused frames count too, since
    // Frame calls this before it looks at the clock.
    std::vector<Pending> keep;
    for (Pending& p : m_Pending) {
      if (p.Frames-- <= 0)
        Push(p.Event);
      else
        keep.push_back(p);
    }
    m_Pending.swap(keep);
  }

private:
  struct Pending {
    SDL_Event Event;
    // How many more BeginFrame calls the event sits out before it is pushed.
    int Frames;
  };

  Uint32 WindowId() const { return m_App.m_Sdl->Window ? SDL_GetWindowID(m_App.m_Sdl->Window) : 0; }
  // At least 1 by 1, also without a window, because Touch divides by this size.
  glm::vec2 WindowSize() const {
    int w = 1, h = 1;
    if (m_App.m_Sdl->Window) SDL_GetWindowSize(m_App.m_Sdl->Window, &w, &h);
    return {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
  }
  // The last reachable point is one less than the size: 1279 in a window 1280 wide.
  glm::vec2 ClampToWindow(glm::vec2 p) const { return glm::clamp(p, glm::vec2(0.0f), WindowSize() - 1.0f); }

  // PumpEvents decides by the scancode. The modifier and repeat fields stay zero, so each scripted
  // down counts as a fresh press without Alt; F11 is the key with which a script switches full
  // screen.
  SDL_Event KeyEvent(engine::Key key, bool down) const {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = platform_detail::ScancodeFromKey(key);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    return e;
  }
  // The mouse id stays 0, which differs from SDL_TOUCH_MOUSEID, so PumpEvents does not discard the
  // event as an echo of a touch. Any button other than right or middle is sent as the left one.
  SDL_Event ButtonEvent(engine::MouseButton button, bool down) const {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = button == engine::MouseButton::Right    ? SDL_BUTTON_RIGHT
                      : button == engine::MouseButton::Middle ? SDL_BUTTON_MIDDLE
                                                              : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(m_Pointer.x));
    e.button.y = static_cast<Sint32>(std::lround(m_Pointer.y));
    return e;
  }
  // SDL copies the event into its queue, so a local copy is enough. A negative result means the
  // event was not queued, for example because the queue is full; it is logged because a script
  // would otherwise go on as if the key had been pressed.
  static void Push(SDL_Event e) {
    if (SDL_PushEvent(&e) < 0) Log::Line("Scripted input lost: ", SDL_GetError());
  }
  void Later(const SDL_Event& e) { m_Pending.push_back({e, 1}); }

  Application& m_App;
  glm::vec2 m_Pointer{0.0f};
  std::vector<Pending> m_Pending;
};

namespace {

using platform_detail::KeyFromScancode;

// On desktop Linux a display means a non-empty DISPLAY or WAYLAND_DISPLAY; a variable that is set
// but empty counts as none. The answer decides whether Start goes offscreen and whether
// ShowFatalError tries a message box.
bool HasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
#else
  return true;
#endif
}

// The names are SDL's own spellings and must match exactly. A name not listed, such as the
// browser's, gives Other, which FillWebDeviceInfo may then replace.
RuntimePlatform PlatformFromSdl() {
  const std::string name = SDL_GetPlatform();
  if (name == "Linux") return RuntimePlatform::Linux;
  if (name == "Windows") return RuntimePlatform::Windows;
  if (name == "Mac OS X") return RuntimePlatform::MacOS;
  if (name == "Android") return RuntimePlatform::Android;
  if (name == "iOS") return RuntimePlatform::IOS;
  return RuntimePlatform::Other;
}

// What the machine calls itself: the board's product name on a PC, else a plain "PC".
std::string DeviceModelName() {
#if defined(__linux__) && !defined(__ANDROID__)
  // The kernel publishes the board's name here. The file can be missing or blank, for instance in
  // a container, and then the plain name below is used.
  std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
  std::string line;
  if (in && std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) return line;
  }
#endif
  return "PC";
}

bool IsPhone(RuntimePlatform p) { return p == RuntimePlatform::Android || p == RuntimePlatform::IOS; }

// Adapts SDL's lookup to the loader CreateGlRenderer takes. The addresses belong to the current
// context, so one has to be current when the renderer asks.
void* GlLoader(const char* name) { return SDL_GL_GetProcAddress(name); }

// Local time down to the second, with the year first so that file names sort by age.
// RequestScreenshot deals with two requests in the same second.
std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

Application::Application() : m_Sdl(std::make_unique<Sdl>()), m_Events(std::make_unique<SdlEvents>(*this)) {}

InputEvents& Application::Events() { return *m_Events; }

// The order matters. Detach still uses the renderer, the renderer frees its GPU objects and so
// goes while the context exists, and the context goes before its window. Each step allows for what
// Start did not get to, so this also cleans up after a failed Start.
Application::~Application() {
  Detach();
  if (!m_Offscreen) SystemBrowser::Install(nullptr);
  m_Renderer.reset();
  m_Device.reset();
  for (SDL_GameController* pad : m_Sdl->Pads) SDL_GameControllerClose(pad);
  if (m_Sdl->Context) SDL_GL_DeleteContext(m_Sdl->Context);
  if (m_Sdl->Window) SDL_DestroyWindow(m_Sdl->Window);
  if (m_Sdl->Initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  m_Log.Close();
  // The installed pointer refers to m_Locales, which dies with this object, so it is taken out
  // here. A source that someone else installed since is left in place.
  if (LocaleSource::Installed() == m_Locales.get()) LocaleSource::Install(nullptr);
}

// Static, so it can report a failed Start or be called before one. The message goes to stderr
// first, which reaches a person even where no box can be shown.
void Application::ShowFatalError(const std::string& message) {
  std::fprintf(stderr, "burrak: %s\n", message.c_str());
  Log::Line("Fatal: ", message);
  if (HasDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Burrak", message.c_str(), nullptr);
}

std::filesystem::path Application::DataFolder() const { return Paths::PersistentDataPath(); }

// On failure, whatever was made so far stays in the members for the destructor to release; the
// caller should report the error and drop the object.
bool Application::Start(const ApplicationConfig& config, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  m_PauseOnFocusLoss = config.PauseOnFocusLoss;
  m_LimitFrameRate = config.LimitFrameRate;

  // The data folder first: the log goes there from the start.
  if (!config.Window.DataDir.empty()) {
    // An explicit folder wins over everything. Next, BURRAK_DATA_DIR stops both branches below and
    // leaves Paths as it is; without it the browser's folder is used in the web build and SDL's
    // per-user folder elsewhere.
    Paths::SetPersistentDataPath(config.Window.DataDir);
  } else if (!WebDataFolder().empty() && !std::getenv("BURRAK_DATA_DIR")) {
    Paths::SetPersistentDataPath(WebDataFolder());  // the browser keeps it (web_page.h)
  } else if (!std::getenv("BURRAK_DATA_DIR")) {
    // SDL returns an allocated string that ends in a separator, and the caller frees it. The
    // separator is trimmed, but a path of one character is kept so that a bare root does not
    // become empty. On null the path is left alone.
    if (char* pref = SDL_GetPrefPath("", "burrak")) {
      std::string path = pref;
      SDL_free(pref);
      while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
      Paths::SetPersistentDataPath(path);
    }
  }
  // The error code keeps a failure from throwing. A folder that could not be made shows up when
  // the log fails to open, and the game goes on without a log.
  std::error_code ec;
  std::filesystem::create_directories(DataFolder(), ec);
  if (!m_Log.Open(DataFolder()))
    std::fprintf(stderr, "burrak: cannot write the log in %s\n", DataFolder().string().c_str());

  m_Offscreen = config.Offscreen || !HasDisplay();
  // SDL picks its driver during initialisation, so the hint has to come first. A driver named in
  // the environment is respected, though the run still counts as offscreen.
  if (m_Offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("cannot start the video system: ") + SDL_GetError());
  m_Sdl->Initialised = true;
  m_Locales = std::make_unique<SdlLocaleSource>();
  LocaleSource::Install(m_Locales.get());
  {
    std::string names;
    for (const std::string& l : m_Locales->PreferredLocales()) names += (names.empty() ? "" : ", ") + l;
    Log::Line("Device languages: ", names.empty() ? "none" : names, " -> ", DeviceLanguage());
  }
  // The result is not checked because the game can be played without a pad. Offscreen runs skip
  // it, and their scripted pad events need no subsystem.
  if (!m_Offscreen) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  Log::Line("Video driver: ", SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");

  glm::ivec2 windowSize(config.Window.Width, config.Window.Height);
  if (config.PhoneWidth > 0 && config.PhoneHeight > 0) {
    // A phone's screen on the desktop: as large as fits, its shape kept; offscreen at its own size.
    glm::ivec2 desktop(0);
    SDL_Rect usable;
    // A tenth of the usable area is left for the window's frame and title bar. Offscreen, or when
    // the query fails, desktop stays zero and PhoneWindowSize returns the phone's own size.
    if (!m_Offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) desktop = {usable.w * 9 / 10, usable.h * 9 / 10};
    windowSize = PhoneWindowSize({config.PhoneWidth, config.PhoneHeight}, desktop);
    Log::Line("Phone screen ", config.PhoneWidth, "x", config.PhoneHeight, " in a window of ", windowSize.x, "x",
              windowSize.y);
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.Window.FullScreen && !m_Offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Makes a window and a context for one profile, or leaves both null. The attributes are set
  // before the window because SDL chooses the pixel format along with it; for the same reason a
  // failed context takes its window with it, and the next attempt makes a new one.
  auto makeContext = [&](int profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    m_Sdl->Window = SDL_CreateWindow(config.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowSize.x,
                                     windowSize.y, flags);
    if (!m_Sdl->Window) return false;
    m_Sdl->Context = SDL_GL_CreateContext(m_Sdl->Window);
    if (m_Sdl->Context) return true;
    SDL_DestroyWindow(m_Sdl->Window);
    m_Sdl->Window = nullptr;
    return false;
  };
  // Desktop OpenGL 3.3 core; where only OpenGL ES is offered (phones), ES 3.0.
#ifdef __EMSCRIPTEN__
  const bool es = true;  // WebGL 2 is OpenGL ES 3.0
#else
  const bool es = config.OpenGlEs;
#endif
  const bool made =
      es ? makeContext(SDL_GL_CONTEXT_PROFILE_ES, 3, 0)
         : (makeContext(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3) || makeContext(SDL_GL_CONTEXT_PROFILE_ES, 3, 0));
  if (!made) return fail(std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError());
  SDL_GL_MakeCurrent(m_Sdl->Window, m_Sdl->Context);
  // The swap waits for the display only in a real window; an offscreen run has no display to wait
  // for and would just be slowed down.
  SDL_GL_SetSwapInterval(config.VSync && !m_Offscreen ? 1 : 0);
  m_ContextsMade = 1;

  std::string glError;
  m_Renderer = CreateGlRenderer(&GlLoader, &glError);
  if (!m_Renderer) return fail("the renderer could not start: " + glError);

  DeviceInfo info;
  info.DeviceModel = DeviceModelName();
  info.GraphicsDeviceName = m_Renderer->GpuName();
  info.SupportsInstancing = m_Renderer->SupportsInstancing();
  info.Platform = PlatformFromSdl();
  // Comes after the general values so that it can replace them in the browser, and before the
  // Device is built from them.
  FillWebDeviceInfo(info);
  m_Device = std::make_unique<Device>(info);
  // Needs both the device and the renderer, so this is the earliest place for it. It also has to
  // come before Attach, which hands the device's screen size to the input kit.
  UpdateScreenSize();
  Log::Line("Device: ", info.DeviceModel, " | ", info.GraphicsDeviceName, " | ", RuntimePlatformName(info.Platform),
            " | screen ", m_Device->Info().ScreenWidth, "x", m_Device->Info().ScreenHeight, " | display ",
            m_Device->Info().DisplayWidth, "x", m_Device->Info().DisplayHeight);
  // The first frame's duration is counted from here and not from the clock's zero.
  m_LastFrameStart = m_Clock.Now();
  // Links the host opens go to the system's browser; an offscreen run has no one to show it to.
  if (!m_Offscreen)
    SystemBrowser::Install([](const std::string& url) {
      if (SDL_OpenURL(url.c_str()) == 0) return true;
      Log::Line("Could not open ", url, ": ", SDL_GetError());
      return false;
    });
  StartWebPage(*this);
  return true;
}

// Detaching first lets this be called again without a second painter or system. The engine and the
// kit are borrowed: they are used by every frame until Detach. The painter draws the widgets, then
// the touch controls, then the overlay, so the overlay ends up on top.
void Application::Attach(Engine& engine, InputKit* input) {
  Detach();
  m_Engine = &engine;
  m_Input = input;
  // On a desktop the on-screen controls wait for the first touch.
  if (m_Input && !IsPhone(m_Device->Info().Platform)) m_Input->SetTouchControlsShown(false);
  // The kit lays its controls out for this screen, and its touches arrive in these pixels.
  if (m_Input)
    m_Input->SetScreenSize(
        {static_cast<float>(m_Device->Info().ScreenWidth), static_cast<float>(m_Device->Info().ScreenHeight)});
  engine.AddSystem(*m_Renderer, SystemOrder::Render);
  m_OverlayPainter = m_Renderer->AddUiPainter([this](UiDrawList& ui) {
    if (ui::EventSystem* widgets = ui::EventSystem::Find()) {
      widgets->SetScreenSize(ui.ScreenSize());
      ui::DrawList list;
      widgets->BuildDrawList(list);
      DrawWidgets(list, ui);
    }
    // A panel open in front of the game covers the controls (its own buttons take the touches).
    if (m_Input && m_Input->TouchControlsShown() && !ModalOpen()) DrawTouchControls(ui);
    if (m_Overlay) DrawOverlay(ui);
  });
  m_Attached = true;
}

void Application::Detach() {
  if (!m_Attached) return;
  // The engine may already be gone, as when it was declared after the application and so destroyed
  // before it. The stored pointer is therefore just compared with the living engine, and followed
  // only when they are the same.
  if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(*m_Renderer);
  if (m_OverlayPainter >= 0) m_Renderer->RemoveUiPainter(m_OverlayPainter);
  m_OverlayPainter = -1;
  m_Engine = nullptr;
  m_Input = nullptr;
  m_Attached = false;
}

void Application::FollowScreenSize() {
  // Size events can come before the drawable has its new size (a full-screen switch on X11
  // answers later, or not at all when nothing changed), so the drawable is asked each frame.
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Sdl->Window, &w, &h);
  if (w != m_Device->Info().ScreenWidth || h != m_Device->Info().ScreenHeight) UpdateScreenSize();
}

void Application::UpdateScreenSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_Sdl->Window, &w, &h);
  // The test only keeps the log and trace quiet; the sizes below are set on every call, because
  // the display's size can change while the drawable's does not.
  if (w != m_Device->Info().ScreenWidth || h != m_Device->Info().ScreenHeight) {
    Log::Line("Screen: ", w, "x", h);
    BURRAK_TRACE("screen", {{"width", w}, {"height", h}});
  }
  m_Device->SetScreenSize(w, h);
  m_Renderer->SetScreenSize(w, h);
  SDL_DisplayMode mode;
  // SDL answers with a negative index when it can't tell the display; the first one is used then.
  // If the mode can't be read either, the drawable's own size stands in for the display's.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(m_Sdl->Window));
  int webWidth = 0, webHeight = 0;
  if (WebDisplaySize(webWidth, webHeight))
    m_Device->SetDisplaySize(webWidth, webHeight);  // the browser's screen in device pixels
  else if (SDL_GetCurrentDisplayMode(display, &mode) == 0)
    m_Device->SetDisplaySize(mode.w, mode.h);
  else
    m_Device->SetDisplaySize(w, h);
  if (m_Input) m_Input->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

bool Application::IsFullScreen() const {
  // The desktop full-screen flag is made of more than one bit and shares one with exclusive full
  // screen, so the whole mask is compared; a test for non-zero would accept the other mode as
  // well.
  return (SDL_GetWindowFlags(m_Sdl->Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Application::SetFullScreen(bool fullScreen) {
  if (m_Offscreen) return;
  SDL_SetWindowFullscreen(m_Sdl->Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  UpdateScreenSize();
}

// The scale uses the size the Device last heard of, so UpdateScreenSize must have run since the
// window changed. The window's size is raised to at least 1 to keep the division valid.
glm::vec2 Application::ToPixels(int x, int y) const {
  // Window points to drawable pixels (they differ on HiDPI screens).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(m_Sdl->Window, &ww, &wh);
  const float sx = static_cast<float>(m_Device->Info().ScreenWidth) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(m_Device->Info().ScreenHeight) / static_cast<float>(std::max(1, wh));
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

bool Application::ModalOpen() const {
  const ui::EventSystem* widgets = ui::EventSystem::Find();
  return widgets && widgets->AnyModalOpen();
}

std::filesystem::path Application::RequestScreenshot(std::filesystem::path path) {
  if (path.empty()) {
    // Two within a second are both kept: the later one gets a number.
    const std::string stamp = "screenshot-" + TimeStamp();
    path = DataFolder() / (stamp + ".png");
    std::error_code error;
    for (int n = 2; std::filesystem::exists(path, error) || path == m_PendingScreenshot; ++n)
      path = DataFolder() / (stamp + "-" + std::to_string(n) + ".png");
  }
  // Nothing is written yet: Frame sees a non-empty path after the engine has drawn and calls
  // TakeScreenshot.
  m_PendingScreenshot = path;
  return path;
}

void Application::TakeScreenshot() {
  // The pending path is copied and cleared before anything else, so OnScreenshot may ask for
  // another picture, which a later frame then writes. The pixels must be read before the swap,
  // after which the back buffer's content is undefined.
  const std::filesystem::path path = m_PendingScreenshot;
  m_PendingScreenshot.clear();
  Image image;
  bool ok = m_Renderer->ReadPixels(image);
  if (ok) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    ok = WritePng(path, image);
  }
  Log::Line(ok ? "Screenshot written: " : "Screenshot failed: ", path.string());
  if (OnScreenshot) OnScreenshot(path, ok);
}

void Application::PushLifeCycleEvent(LifeCycle event) {
  SDL_Event e{};
  switch (event) {
    case LifeCycle::Background:
      e.type = SDL_APP_WILLENTERBACKGROUND;
      break;
    case LifeCycle::Foreground:
      e.type = SDL_APP_DIDENTERFOREGROUND;
      break;
    case LifeCycle::LowMemory:
      e.type = SDL_APP_LOWMEMORY;
      break;
    case LifeCycle::Terminating:
      e.type = SDL_APP_TERMINATING;
      break;
  }
  SDL_PushEvent(&e);
}

void Application::ReleaseKeptBlocks() {
  // After the game dropped its own caches, whose objects' blocks join the lists first. The
  // other threads give theirs back at their next block or job.
  const std::size_t kept = detail::PoolKeptBytes();
  detail::PoolReleaseEverywhere();
  Log::Line("Low memory: gave back ", kept >> 10, " KB of kept object blocks");
}

// Does nothing before the services exist or after they are gone, so life-cycle events may come at
// any time.
void Application::SavePreferences() {
  if (Services* services = Services::TryGet()) services->Prefs().Save();
}

// Held keys are let go because their releases may never arrive. The preferences are saved now
// since a phone may end a background process without further notice. The game is told last, when
// InBackground is already true, so its handler may call LoseContext.
void Application::EnterBackground() {
  if (m_Background) return;  // "will" and "did" both come
  m_Background = true;
  m_Clock.SetPaused(true);
  if (m_Input) m_Input->ReleaseAll();
  if (AudioEngine* audio = AudioEngine::TryGet()) audio->Backend().SetPaused(true);
  SavePreferences();
  Log::Line("In the background: paused");
  OnLifeCycle.Invoke(LifeCycle::Background);
}

// The context comes first, so the game's handler finds a working renderer. If it can't be
// restored, the clock stays paused, the game is not told, and the request to quit ends the loop.
void Application::EnterForeground() {
  if (!m_Background) return;
  m_Background = false;
  if (!RestoreContext()) {
    m_QuitRequested = true;
    return;
  }
  // Two things can hold the clock: the background and a lost focus. Returning without focus keeps
  // it paused until the focus event arrives.
  if (!m_PauseOnFocusLoss || m_Focused) m_Clock.SetPaused(false);
  if (AudioEngine* audio = AudioEngine::TryGet()) audio->Backend().SetPaused(false);
  Log::Line("In the foreground: running");
  OnLifeCycle.Invoke(LifeCycle::Foreground);
}

// The context is released from the thread before it is deleted. The renderer hears of the loss
// later, when RestoreContext finds no context.
bool Application::LoseContext() {
  if (!m_Background || !m_Sdl->Context) return false;
  SDL_GL_MakeCurrent(m_Sdl->Window, nullptr);
  SDL_GL_DeleteContext(m_Sdl->Context);
  m_Sdl->Context = nullptr;
  return true;
}

// Making the old context current is the test of whether it survived. If it did not, the renderer
// is told before the remains are deleted, and a new context must be current before ContextRestored
// makes GPU objects in it. On failure the error is logged and false returned; the window stays.
bool Application::RestoreContext() {
  if (m_Sdl->Context && SDL_GL_MakeCurrent(m_Sdl->Window, m_Sdl->Context) == 0) return true;
  // Gone (the system destroyed it, or it no longer works): a new one with the same attributes,
  // which SDL keeps from the first, and every GPU object made again.
  m_Renderer->ContextLost();
  if (m_Sdl->Context) SDL_GL_DeleteContext(m_Sdl->Context);
  m_Sdl->Context = SDL_GL_CreateContext(m_Sdl->Window);
  std::string error;
  if (!m_Sdl->Context || SDL_GL_MakeCurrent(m_Sdl->Window, m_Sdl->Context) != 0)
    error = std::string("cannot make a new OpenGL context: ") + SDL_GetError();
  else if (!m_Renderer->ContextRestored(&error))
    error = "the renderer could not start again: " + error;
  if (!error.empty()) {
    Log::Line("Fatal: ", error);
    return false;
  }
  ++m_ContextsMade;
  Log::Line("OpenGL context made again; GPU objects are uploaded again as frames draw them");
  return true;
}

// Empties the whole queue, so everything that arrived before this call counts for the coming
// frame. A break ends the handling of one event, not the loop; events queued behind a quit are
// still handled.
void Application::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        m_QuitRequested = true;
        break;
      case SDL_LOCALECHANGED:
        if (Services* services = Services::TryGet()) {
          // An empty choice means the player has not picked a language, which is treated like
          // "System". A language the player chose is left alone.
          const std::string choice = services->Prefs().GetString(Services::LanguageKey);
          if (choice.empty() || choice == SystemLanguage) services->Lang().SetLanguage(DeviceLanguage());
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        EnterBackground();
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        EnterForeground();
        break;
      case SDL_APP_LOWMEMORY:
        m_Renderer->DropCaches();
        OnLifeCycle.Invoke(LifeCycle::LowMemory);
        ReleaseKeptBlocks();
        break;
      case SDL_APP_TERMINATING:
        SavePreferences();
        OnLifeCycle.Invoke(LifeCycle::Terminating);
        m_QuitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          BURRAK_TRACE("window", {{"focused", true}});
          m_Focused = true;
          // In the background the clock stays still even if focus comes back; EnterForeground
          // starts it later from m_Focused.
          if (m_PauseOnFocusLoss && !m_Background) m_Clock.SetPaused(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          BURRAK_TRACE("window", {{"focused", false}});
          m_Focused = false;
          // Releases that happen while another window has the focus are not delivered here.
          // Without this a key, button or finger held at that moment would stay down for the game
          // and the widgets.
          if (m_Input) m_Input->ReleaseAll();
          if (ui::EventSystem* widgets = ui::EventSystem::Find()) widgets->CancelPointers();
          m_MouseOnWidgets = false;
          m_FingersOnWidgets.clear();
          if (m_PauseOnFocusLoss) m_Clock.SetPaused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          UpdateScreenSize();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Scancode code = e.key.keysym.scancode;
        // The shortcuts act on the first press, so holding F11 does not flip the mode repeatedly.
        // Each leaves the switch, which keeps the press from the game; the matching release still
        // goes on to the kit.
        if (down && !e.key.repeat) {
          const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
            SetFullScreen(!IsFullScreen());
            break;
          }
          if (code == SDL_SCANCODE_F12) {
            RequestScreenshot();
            break;
          }
          if (code == SDL_SCANCODE_F3) {
            m_Overlay = !m_Overlay;
            break;
          }
          // A phone's back key (and the browser's back gesture) is Escape.
          const bool back = code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK;
          // The pointer stays free until a click on the game view takes it back or the game stops
          // asking for the lock, as UpdatePointerCapture shows.
          if (back) m_PointerReleased = true;
          if (ui::EventSystem* widgets = ui::EventSystem::Find()) {
            if (back)
              widgets->FeedCancel();
            else if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)
              widgets->FeedSubmit();
            else if (code == SDL_SCANCODE_UP)
              widgets->FeedNavigate(ui::Direction::Up);
            else if (code == SDL_SCANCODE_DOWN)
              widgets->FeedNavigate(ui::Direction::Down);
            else if (code == SDL_SCANCODE_LEFT)
              widgets->FeedNavigate(ui::Direction::Left);
            else if (code == SDL_SCANCODE_RIGHT)
              widgets->FeedNavigate(ui::Direction::Right);
          }
        }
        // The kit gets one down per press, however long the key is held.
        if (e.key.repeat) break;
        if (m_TouchMode && (code == SDL_SCANCODE_LSHIFT || code == SDL_SCANCODE_RSHIFT)) {
          // Shift keeps a finger down; letting it go lifts the finger it kept.
          const int bit = code == SDL_SCANCODE_LSHIFT ? 1 : 2;
          // One bit per Shift key lets either hold the finger. With both down the value is 3;
          // letting the left one go leaves 2 and the finger stays, and letting the right one go
          // gives 0 and lifts it.
          m_ShiftsHeld = down ? (m_ShiftsHeld | bit) : (m_ShiftsHeld & ~bit);
          if (!down && m_KeptFinger && !m_ShiftsHeld) {
            FeedFinger(2, m_KeptFinger, m_KeptAt);
            m_KeptFinger = 0;
          }
          break;
        }
        if (m_Input) m_Input->FeedKey(KeyFromScancode(code), down);
        break;
      }
      case SDL_MOUSEMOTION:
        // SDL also turns touches into mouse events under this id. The finger events already cover
        // them, so taking these too would count each touch twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (m_TouchMode) {
          MouseAsFinger(&e);
          break;
        }
        if (!m_PointerCaptured) {
          if (ui::EventSystem* widgets = ui::EventSystem::Find())
            widgets->FeedPointerMove(ui::EventSystem::MousePointer, ToPixels(e.motion.x, e.motion.y));
        } else if (m_Input)
          m_Input->FeedMouseMotion({static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (m_TouchMode) {
          MouseAsFinger(&e);
          break;
        }
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // A free pointer meets the widgets first (a captured one aims and shoots).
        if (!m_PointerCaptured && e.button.button == SDL_BUTTON_LEFT) {
          ui::EventSystem* widgets = ui::EventSystem::Find();
          const glm::vec2 px = ToPixels(e.button.x, e.button.y);
          // The flag ties the release to the press: a button that went down on a widget is let go
          // there, even if the pointer has left it by then, and the game sees neither half.
          if (down && widgets && widgets->FeedPointerDown(ui::EventSystem::MousePointer, px)) {
            m_MouseOnWidgets = true;
            break;
          }
          if (!down && m_MouseOnWidgets) {
            m_MouseOnWidgets = false;
            if (widgets) widgets->FeedPointerUp(ui::EventSystem::MousePointer, px);
            break;
          }
        }
        // A click on the game view (not on a widget) takes a released pointer back, and only that.
        if (down && m_PointerReleased && m_Device->CursorLockWanted() && ModalOpen()) break;
        // The state mixes what holds now with m_PointerCaptured, which UpdatePointerCapture last
        // worked out, usually in the previous frame. A click right after focus returns thus finds
        // Captured false and takes the pointer without striking.
        PointerState state;
        state.LockWanted = m_Device->CursorLockWanted();
        state.ModalOpen = ModalOpen();
        state.Released = m_PointerReleased;
        state.Captured = m_PointerCaptured;
        // Asks SDL whether relative mode is really on, since the request may not have been
        // granted. Offscreen has nothing to grant and counts as held.
        state.Granted = m_Offscreen || SDL_GetRelativeMouseMode() == SDL_TRUE;
        if (down && PressOnlyTakesPointer(state)) {
          m_PointerReleased = false;
          m_SwallowMouseUp = true;
          // Done at once and not left to the end of the pump, so motion events behind this click
          // in the queue already turn the view.
          UpdatePointerCapture();
          break;
        }
        if (!down && m_SwallowMouseUp) {
          m_SwallowMouseUp = false;
          break;
        }
        // Count stands for a button the game does not know, such as the side buttons; it is not
        // fed.
        MouseButton b = MouseButton::Count;
        if (e.button.button == SDL_BUTTON_LEFT)
          b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          b = MouseButton::Middle;
        if (m_Input && b != MouseButton::Count) m_Input->FeedMouseButton(b, down);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const long long finger = static_cast<long long>(e.tfinger.fingerId);
        // SDL's finger positions are fractions: 0.5 on a screen 2400 pixels wide is pixel 1200.
        // The widgets and the kit both work in these pixels.
        const glm::vec2 px(e.tfinger.x * static_cast<float>(m_Device->Info().ScreenWidth),
                           e.tfinger.y * static_cast<float>(m_Device->Info().ScreenHeight));
        FeedFinger(e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERUP ? 2 : 1, finger, px);
      } break;
      case SDL_CONTROLLERDEVICEADDED:
        // SDL reports a pad's buttons and axes only after it has been opened. The handle is kept
        // for the destructor to close.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) m_Sdl->Pads.push_back(pad);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        // With a panel open the pad drives the interface.
        if (ModalOpen()) {
          // Not null here, because ModalOpen is true only when an event system exists.
          ui::EventSystem* widgets = ui::EventSystem::Find();
          if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            switch (e.cbutton.button) {
              case SDL_CONTROLLER_BUTTON_A:
                widgets->FeedSubmit();
                break;
              case SDL_CONTROLLER_BUTTON_B:
              case SDL_CONTROLLER_BUTTON_START:
                widgets->FeedCancel();
                break;
              case SDL_CONTROLLER_BUTTON_DPAD_UP:
                widgets->FeedNavigate(ui::Direction::Up);
                break;
              case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                widgets->FeedNavigate(ui::Direction::Down);
                break;
              case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                widgets->FeedNavigate(ui::Direction::Left);
                break;
              case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                widgets->FeedNavigate(ui::Direction::Right);
                break;
              default:
                break;
            }
          }
          // Whatever was held when the panel opened is let go, so the game does not keep running
          // or shooting behind it. The event itself stops here.
          if (m_Input) m_Input->ReleaseAll();
          break;
        }
        // Start is the pad's back key: in the game it brings up the settings.
        if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
          if (ui::EventSystem* widgets = ui::EventSystem::Find()) widgets->FeedCancel();
        // Left unset on purpose until PadButtonFrom fills it; the call reads it only when that
        // returns true.
        PadButton b;
        if (m_Input && platform_detail::PadButtonFrom(e.cbutton.button, b))
          m_Input->FeedPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      // SDL's axis runs from -32768 to 32767. Dividing by 32767 puts the lowest value slightly
      // below -1, which the clamp corrects.
      case SDL_CONTROLLERAXISMOTION: {
        PadAxis a;
        if (m_Input && platform_detail::PadAxisFrom(e.caxis.axis, a))
          m_Input->FeedPadAxis(a, std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
        break;
      }
      default:
        break;
    }
  }
}

// The down is offered to the widgets first, and what they take is remembered by id. Later events
// for that id go to them wherever the finger moves, so a drag that leaves a button does not
// suddenly turn the view. The search result is used only on the path that has not added to the
// list, since adding may invalidate it.
void Application::FeedFinger(int phase, long long finger, glm::vec2 px) {
  // A finger that went down on a widget stays with the widgets until it lifts.
  auto onWidgets = std::find(m_FingersOnWidgets.begin(), m_FingersOnWidgets.end(), finger);
  ui::EventSystem* widgets = ui::EventSystem::Find();
  if (phase == 0 && widgets && widgets->FeedPointerDown(finger, px)) {
    m_FingersOnWidgets.push_back(finger);
    return;
  }
  if (onWidgets != m_FingersOnWidgets.end()) {
    if (widgets) {
      if (phase == 2)
        widgets->FeedPointerUp(finger, px);
      else
        widgets->FeedPointerMove(finger, px);
    }
    if (phase == 2) m_FingersOnWidgets.erase(onWidgets);
    return;
  }
  if (m_Input) {
    // On a desktop the controls are hidden until a finger touches the game view; this is that
    // moment. A touch taken by a widget does not get here.
    if (phase == 0) m_Input->SetTouchControlsShown(true);
    m_Input->FeedTouch(finger, px, phase != 2);
  }
}

// The fingers the mouse stands for (ids no touch screen hands out).
constexpr long long MouseFingerA = -1000;
// Two ids are enough, one for the button and one for the finger Shift keeps. Neither may be 0,
// which stands for no finger.
constexpr long long MouseFingerB = -1001;

// With Shift held, a press is finger A, and its release keeps A down at that spot. The next press
// finds A kept and becomes B; its release lifts B because one finger is kept already. A lifts when
// PumpEvents sees the last Shift go up. The parameter is untyped to keep SDL out of the header.
void Application::MouseAsFinger(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  const bool shift = m_ShiftsHeld > 0;
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !m_MouseFinger) {
    m_MouseFinger = m_KeptFinger == MouseFingerA ? MouseFingerB : MouseFingerA;
    FeedFinger(0, m_MouseFinger, ToPixels(e.button.x, e.button.y));
  } else if (e.type == SDL_MOUSEMOTION && m_MouseFinger) {
    FeedFinger(1, m_MouseFinger, ToPixels(e.motion.x, e.motion.y));
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && m_MouseFinger) {
    const glm::vec2 px = ToPixels(e.button.x, e.button.y);
    if (shift && !m_KeptFinger) {
      m_KeptFinger = m_MouseFinger;  // stays down where it is
      m_KeptAt = px;
    } else {
      FeedFinger(2, m_MouseFinger, px);
    }
    m_MouseFinger = 0;
  }
}

void Application::SetTouchMode(bool on) {
  m_TouchMode = on;
  // Turning the mode off hides the controls on a desktop but leaves them on a phone, which has no
  // other input. Attach hides them too, so the mode has to be set after it.
  if (m_Input) m_Input->SetTouchControlsShown(on || IsPhone(m_Device->Info().Platform));
}

// The smaller of the two ratios fits both sides, and the 1.0 among them stops enlarging. A 2400 x
// 1080 phone on a 1200 x 900 desktop has ratios 0.5 and 0.83, so the window is 1200 x 540.
// Rounding down keeps it inside the area, and a side is at least 1. Sizes of zero or less return
// the phone's size unchanged.
glm::ivec2 Application::PhoneWindowSize(glm::ivec2 phone, glm::ivec2 desktop) {
  if (phone.x <= 0 || phone.y <= 0) return phone;
  if (desktop.x <= 0 || desktop.y <= 0) return phone;
  const double scale =
      std::min({1.0, static_cast<double>(desktop.x) / phone.x, static_cast<double>(desktop.y) / phone.y});
  return {std::max(1, static_cast<int>(std::floor(phone.x * scale))),
          std::max(1, static_cast<int>(std::floor(phone.y * scale)))};
}

bool Application::PressOnlyTakesPointer(const PointerState& s) {
  if (!s.LockWanted || s.ModalOpen) return false;
  return s.Released || !s.Captured || !s.Granted;
}

void Application::UpdatePointerCapture() {
  // Once the game stops wanting the lock, an earlier Escape is forgotten, so the next time it
  // wants the pointer it is captured without a click.
  if (!m_Device->CursorLockWanted()) m_PointerReleased = false;
  m_PointerCaptured = !m_TouchMode && m_Focused && m_Device->CursorLockWanted() && !m_PointerReleased && !ModalOpen();
  const bool capture = m_PointerCaptured && !m_Offscreen;
  // Compares with SDL's real state and not with the last request. Nothing is called while they
  // agree, and a capture the window system refused is asked for again next frame.
  if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != capture) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

void Application::ApplyDeviceRequests() {
  // A phone's full-screen surface takes the requested size; on a desktop the request lowers only
  // the render resolution (the renderer reads it) and the window stays as the player set it.
  const ResolutionRequest& r = m_Device->RequestedResolution();
  // (A page goes full screen only from the player's own tap, or installed: the page sees to it.)
  if (r.IsSet() && r.FullScreen && IsPhone(m_Device->Info().Platform) && !IsFullScreen() && WebDataFolder().empty())
    SetFullScreen(true);
  // The saver's state is queried first, so SDL is called only on a change although this runs every
  // drawn frame.
  if (m_Device->ScreenSleep() == SleepTimeout::NeverSleep) {
    if (SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
  } else if (!SDL_IsScreenSaverEnabled()) {
    SDL_EnableScreenSaver();
  }
}

bool Application::Frame() {
  // The order is fixed: held-back input must enter the queue before it is pumped, and the size and
  // pointer state must be current before the engine draws. While paused the frame ends early with
  // true, so the loop keeps running and can notice the return.
  m_Events->BeginFrame();
  PumpEvents();
  if (m_QuitRequested) return false;
  FollowScreenSize();
  UpdatePointerCapture();
  if (m_Clock.IsPaused()) {
    // In the background: no frames; wake now and then for events. (In the browser the page's
    // own frames pace the loop, and the main thread must never block.)
#ifndef __EMSCRIPTEN__
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
#endif
    return true;
  }
  const double start = m_Clock.Now();
  // Measured from start to start, so it includes the swap and the sleep of the frame before. The
  // pausable clock leaves out paused time, so a return from the background does not show up as one
  // huge frame.
  m_Frames.Add((start - m_LastFrameStart) * 1000.0);
  m_LastFrameStart = start;
  if (m_Engine) m_Engine->Frame();
  if (!m_PendingScreenshot.empty()) TakeScreenshot();
  SDL_GL_SwapWindow(m_Sdl->Window);
  // Checked after the swap: the frame in which the game asked to quit is still shown, and the
  // return value below ends the loop.
  if (m_Device->QuitRequested()) m_QuitRequested = true;
  ApplyDeviceRequests();
  // A target frame rate below the display's: sleep off the rest of the frame.
  // (In the browser the page's frames set the pace: RunLoop.)
#ifndef __EMSCRIPTEN__
  const int fps = m_Device->TargetFrameRate();
  if (fps > 0 && m_LimitFrameRate) {
    // At 50 frames a second the budget is 20 ms; a frame that took 12 ms, swap included, sleeps 8.
    // A rate of zero or less means no limit.
    const double budget = 1.0 / fps;
    const double spent = m_Clock.Now() - start;
    if (spent < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
  }
#endif
  return !m_QuitRequested;
}

#ifdef __EMSCRIPTEN__
namespace {

// What BrowserFrame needs on each call. RunLoop keeps it in static storage because the callbacks
// outlive the call that set them up.
struct BrowserLoop {
  std::function<bool()> Frame;
  std::function<void()> Finished;
  bool FlatOut = false;
};

// A flat-out run takes frames for this long each time the page shows one, so the page stays
// responsive while it runs.
constexpr double FlatOutMsPerCall = 40.0;

// Runs at least one frame per call. Flat out, with frames of 15 ms, it looks at the time after 15,
// 30 and 45 ms and stops at the third, past the 40 ms share. When a frame returns false the loop
// is cancelled before finished is called, so the browser does not call in again.
void BrowserFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  const double start = emscripten_get_now();
  do {
    if (!loop->Frame()) {
      emscripten_cancel_main_loop();
      loop->Finished();
      return;
    }
  } while (loop->FlatOut && emscripten_get_now() - start < FlatOutMsPerCall);
}

}  // namespace
#endif

void Application::RunLoop(std::function<bool()> frame, std::function<void()> finished, bool flatOut) {
#ifdef __EMSCRIPTEN__
  // The browser calls us once per frame it shows. The loop keeps the caller's stack as it is:
  // the call never returns, and what the caller has on its stack stays alive for the frames.
  static BrowserLoop loop;
  loop.Frame = std::move(frame);
  loop.Finished = std::move(finished);
  loop.FlatOut = flatOut;
  // A rate of 0 means the browser's own animation frames. The final 1 makes emscripten leave this
  // function by a throw, so no code after the call runs.
  emscripten_set_main_loop_arg(BrowserFrame, &loop, 0, 1);
#else
  (void)flatOut;  // the desktop's loop goes as fast as Frame() lets it
  while (frame()) {
  }
  finished();
#endif
}

void Application::DrawOverlay(UiDrawList& ui) {
  const RenderStats& s = m_Renderer->Stats();
  // Read through the source when one is set, on each overlay draw, so whatever it refers to must
  // live as long as the overlay can be shown.
  const int queue = m_QueueDepth ? m_QueueDepth() : s.TerrainQueueDepth;
  char lines[6][128];
  // Each line is cut at its buffer's 127 characters, never written past it.
  std::snprintf(lines[0], sizeof lines[0], "frame %.2f ms  (mean %.2f, max %.2f)", m_Frames.Last(), m_Frames.Mean(),
                m_Frames.Max());
  // Frames per second come from the mean, so 20 ms reads as 50; before any time is measured it
  // shows 0 to avoid dividing by zero.
  std::snprintf(lines[1], sizeof lines[1], "jitter %.2f ms   %.0f fps", m_Frames.Jitter(),
                m_Frames.Mean() > 0 ? 1000.0 / m_Frames.Mean() : 0.0);
  std::snprintf(lines[2], sizeof lines[2], "draw calls %d (shadow %d)   triangles %zu", s.DrawCalls, s.ShadowDrawCalls,
                s.Triangles);
  std::snprintf(lines[3], sizeof lines[3], "terrain queue %d   chunks %d/%d", queue, s.TerrainChunksDrawn,
                s.TerrainChunksTotal);
  std::snprintf(lines[4], sizeof lines[4], "quality %d   render %dx%d   lights %d", m_Device->QualityLevel(),
                s.Resolution.Width, s.Resolution.Height, s.LightsDrawn);
  std::snprintf(lines[5], sizeof lines[5], "render cpu %.2f ms", s.CpuMs);
  TextStyle style;
  style.Size = 15.0f;
  style.VerticalAlign = TextVerticalAlign::Top;
  style.Colour = {0.85f, 1.0f, 0.85f, 1.0f};
  const float lineHeight = 19.0f;
  // In the bottom-left corner, clear of a HUD's bars at the top-left.
  const float height = lineHeight * 6 + 10;
  // Six lines of 19 and a margin of 10 make 124, so on a screen 1080 high the box starts at 948.
  // In a very low window it starts at 8 and runs off the bottom instead of the top. A seventh line
  // would need the array, this height and the loop changed together.
  const float top = std::max(8.0f, ui.ScreenSize().y - 8.0f - height);
  ui.Rect({8, top, 400, height}, {0, 0, 0, 0.6f});
  for (int i = 0; i < 6; ++i) ui.Text({14, top + 5 + lineHeight * static_cast<float>(i), 0, 0}, lines[i], style);
}

// Called by the painter only when an input kit is attached, so m_Input is not checked again.
void Application::DrawTouchControls(UiDrawList& ui) {
  // The kit says where each control is on this screen (the same rectangles its touches use).
  std::vector<TouchControlVisual> visuals;
  for (const TouchControl& c : m_Input->Controls()) {
    TouchControlVisual v;
    v.Visible = c.Visible;
    v.Shape = c.Type == TouchControl::Kind::Button  ? TouchControlShape::Button
              : c.Type == TouchControl::Kind::Stick ? TouchControlShape::Stick
                                                    : TouchControlShape::LookPad;
    const InputKit::ScreenArea area = m_Input->AreaOnScreen(c);
    const glm::vec2 size = area.Size;
    const glm::vec2 centre = area.Center;
    // The kit gives the centre and the interface draws from the top-left corner: a centre of 200
    // with a size of 100 starts at 150.
    v.Area = {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
    v.Pressed = c.Type == TouchControl::Kind::Button && m_Input->GetButton(c.Name);
    // The vertical axis is negated because up is positive for the stick while the screen's y grows
    // downwards. A full tilt on a stick 200 pixels wide moves the knob 60 pixels.
    if (c.Type == TouchControl::Kind::Stick && !c.AxisX.empty())
      v.KnobOffset = glm::vec2(m_Input->GetAxis(c.AxisX), -m_Input->GetAxis(c.AxisY)) * (size.x * 0.3f);
    // The control's name on screen in the player's language ("Touch/Shoot"), the name itself
    // when the tables have none.
    Services* services = Services::TryGet();
    v.Label = services ? services->Lang().Get("Touch/" + c.Name, c.Name) : c.Name;
    v.Opacity = 0.9f;
    visuals.push_back(std::move(v));
  }
  // The namespace is needed: inside this method the plain name would find the member of the same
  // name, which takes no list.
  engine::DrawTouchControls(ui, visuals);
}

}  // namespace engine
