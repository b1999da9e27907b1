#pragma once
// The page around the game in the web build. Only this layer knows the browser; everywhere but
// the web these do nothing (or give nothing).
//
//   WebDataFolder()          the data folder: /persistent, which app/burrak/web/pre.js fills from
//                            IndexedDB before main() and keeps there (empty off the web)
//   FillWebDeviceInfo(info)  the model and platform from the user agent, the GPU from WebGL's
//                            unmasked renderer string, so the phone's tiers apply in its browser
//   WebDisplaySize(w, h)     the screen in device pixels (false off the web)
//   DeviceFromUserAgent      the platform and model a user agent names (everywhere, for tests)
//   StartWebPage(app)        the data folder's pushes to IndexedDB; the page's hiding and showing
//                            as the phone's background and foreground; the back gesture as the
//                            phone's back key
//   CreateWebHostActivity()  the host bridge to the page's JavaScript (window.burrakHost):
//                            the host codes, links in a new tab (http and https only),
//                            orientation, and calls into the game by name from the page
//                            (Module._burrak_web_host_send). The browser shows no adverts of its
//                            own, so the game's stand-in advert overlay plays them.

#include <memory>
#include <string>

#include "engine/render/device.h"
#include "engine/services/host_activity.h"

namespace engine {

class Application;

std::string WebDataFolder();
void FillWebDeviceInfo(DeviceInfo& info);
void DeviceFromUserAgent(const std::string& agent, DeviceInfo& info);
bool WebDisplaySize(int& width, int& height);
void StartWebPage(Application& app);
std::unique_ptr<HostActivity> CreateWebHostActivity();

}  // namespace engine
