#include "engine/platform/web_page.h"

namespace engine {

void DeviceFromUserAgent(const std::string& agent, DeviceInfo& info) {
  if (agent.find("Android") != std::string::npos) {
    info.Platform = RuntimePlatform::Android;
    // "Linux; Android 14; Pixel 7)" -> "Pixel 7"; the reduced agent's "K" says nothing.
    const std::size_t android = agent.find("Android");
    const std::size_t semi = agent.find(';', android);
    const std::size_t end = semi == std::string::npos ? semi : agent.find_first_of(";)", semi + 1);
    info.DeviceModel = "Android";
    if (semi != std::string::npos && end != std::string::npos) {
      std::string model = agent.substr(semi + 1, end - semi - 1);
      const std::size_t build = model.find(" Build/");
      if (build != std::string::npos) model.resize(build);
      while (!model.empty() && model.front() == ' ') model.erase(model.begin());
      if (!model.empty() && model != "K") info.DeviceModel = model;
    }
  } else if (agent.find("iPhone") != std::string::npos || agent.find("iPad") != std::string::npos) {
    info.Platform = RuntimePlatform::IOS;
    info.DeviceModel = agent.find("iPad") != std::string::npos ? "iPad" : "iPhone";
  } else {
    info.Platform = RuntimePlatform::Other;
    info.DeviceModel = "Browser";
  }
}

}  // namespace engine

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <functional>
#include <map>
#include <utility>

// EM_ASM's JavaScript names its arguments $0, $1, ... It uses no === or !==: clang-format
// would split them, and the JavaScript would no longer parse.
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/services/persistent_storage.h"

namespace engine {
namespace {

// How often the data folder is looked at for a push (a push only starts when something changed).
constexpr int PushCheckMs = 100;

Application* g_App = nullptr;
std::map<int, std::function<void(bool)>> g_PushesInFlight;
int g_NextPush = 1;

// Room for what the page tells the game: an agent string, a GPU name, a host name.
constexpr int JsTextBytes = 1024;

void PumpStorage(void*) { PersistentStorage::Pump(); }

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (!g_App) return EM_FALSE;
  g_App->PushLifeCycleEvent(event->hidden ? LifeCycle::Background : LifeCycle::Foreground);
  // A hidden page may be closed without another word: keep what changed now.
  if (event->hidden) PersistentStorage::Pump();
  return EM_FALSE;
}

void PushBackKey() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
  }
}

class WebHostActivity final : public HostActivity {
public:
  bool ItemInfo(int item) override {
    Log::Line("Host (page): code ", item);
    return EM_ASM_INT(
               {
                 return window.burrakHost && window.burrakHost.itemInfo ? (window.burrakHost.itemInfo($0) ? 1 : 0) : 0;
               },
               item) != 0;
  }
  bool StatisticInfo(int first, int second) override {
    return EM_ASM_INT(
               {
                 return window.burrakHost && window.burrakHost.statisticInfo
                            ? (window.burrakHost.statisticInfo($0, $1) ? 1 : 0)
                            : 0;
               },
               first, second) != 0;
  }
  void RequestOrientation(ScreenOrientation orientation) override {
    EM_ASM(
        {
          if (window.burrakHost && window.burrakHost.orientation)
            window.burrakHost.orientation($0 ? "landscape" : "portrait");
        },
        orientation == ScreenOrientation::LandscapeLeft ? 1 : 0);
  }
  bool OpenLink(const std::string& url) override {
    // Only web pages, in a new tab that cannot reach back into the game's.
    if (!IsWebLink(url)) {
      Log::Line("Host (page): not a web link, not opened: ", url);
      return false;
    }
    return EM_ASM_INT(
               {
                 var url = UTF8ToString($0);
                 if (window.burrakHost && window.burrakHost.openLink) return window.burrakHost.openLink(url) ? 1 : 0;
                 window.open(url, "_blank", "noopener,noreferrer");
                 return 1;
               },
               url.c_str()) != 0;
  }
  std::string ApplicationIdentifier() const override {
    char host[JsTextBytes] = {};
    EM_ASM({ stringToUTF8(String(location.hostname || ""), $0, $1); }, host, JsTextBytes);
    return host;
  }
  bool ShowsAdverts() const override { return false; }
};

}  // namespace

std::string WebDataFolder() { return "/persistent"; }

void FillWebDeviceInfo(DeviceInfo& info) {
  // The user agent names the phone's model on Android ("...; Pixel 7 Build/..." or "; SM-G991B)")
  // and the GPU comes from WebGL's unmasked renderer, where the browser gives it.
  char agentText[JsTextBytes] = {};
  char gpuText[JsTextBytes] = {};
  EM_ASM({ stringToUTF8(String(navigator.userAgent || ""), $0, $1); }, agentText, JsTextBytes);
  EM_ASM(
      {
        var name = "";
        try {
          var gl = Module.ctx || (Module.canvas && Module.canvas.getContext("webgl2"));
          var ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
          name = ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : (gl ? gl.getParameter(gl.RENDERER) : "");
        } catch (e) {
          name = "";
        }
        stringToUTF8(String(name || ""), $0, $1);
      },
      gpuText, JsTextBytes);
  const std::string gpu = gpuText;
  if (!gpu.empty()) info.GraphicsDeviceName = gpu;
  DeviceFromUserAgent(agentText, info);
}

bool WebDisplaySize(int& width, int& height) {
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = EM_ASM_INT({ return screen.width | 0; });
  const int h = EM_ASM_INT({ return screen.height | 0; });
  if (w <= 0 || h <= 0) return false;
  width = static_cast<int>(w * ratio + 0.5);
  height = static_cast<int>(h * ratio + 0.5);
  return true;
}

void StartWebPage(Application& app) {
  g_App = &app;
  PersistentStorage::Install([](std::function<void(bool)> done) {
    const int token = g_NextPush++;
    g_PushesInFlight[token] = std::move(done);
    EM_ASM({ Module.burrakStorage.push($0); }, token);
  });
  emscripten_set_interval(&PumpStorage, PushCheckMs, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
  Log::Line("Web page: data folder ", WebDataFolder(), " kept in IndexedDB");
}

std::unique_ptr<HostActivity> CreateWebHostActivity() { return std::make_unique<WebHostActivity>(); }

}  // namespace engine

// ---- what the page's JavaScript calls ----

extern "C" {

// pre.js: a push asked for with token has ended.
EMSCRIPTEN_KEEPALIVE void burrak_web_storage_pushed(int token, int ok) {
  auto it = engine::g_PushesInFlight.find(token);
  if (it == engine::g_PushesInFlight.end()) return;
  std::function<void(bool)> done = std::move(it->second);
  engine::g_PushesInFlight.erase(it);
  done(ok != 0);
}

// app.js: the back gesture (the page's history went back); the phone's back key.
EMSCRIPTEN_KEEPALIVE void burrak_web_back() { engine::PushBackKey(); }

// app.js: the page is about to go (pagehide, freeze): push what changed now.
EMSCRIPTEN_KEEPALIVE void burrak_web_flush() { engine::PersistentStorage::Pump(); }

// The page calls into the game by name, as a phone's host does: an operation of a scene object
// with a text or an integer.
EMSCRIPTEN_KEEPALIVE int burrak_web_host_send(const char* object, const char* operation, const char* text) {
  engine::HostMessages* messages = engine::HostMessages::TryGet();
  if (!messages || !object || !operation) return 0;
  return messages->Send(object, operation, std::string(text ? text : "")) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int burrak_web_host_send_int(const char* object, const char* operation, int number) {
  engine::HostMessages* messages = engine::HostMessages::TryGet();
  if (!messages || !object || !operation) return 0;
  return messages->Send(object, operation, number) ? 1 : 0;
}

}  // extern "C"

#else

namespace engine {

std::string WebDataFolder() { return {}; }
void FillWebDeviceInfo(DeviceInfo&) {}
bool WebDisplaySize(int&, int&) { return false; }
void StartWebPage(Application&) {}
std::unique_ptr<HostActivity> CreateWebHostActivity() { return nullptr; }

}  // namespace engine

#endif
