// What the web build takes from a browser's user agent: the platform (so a phone's browser gets
// the phone's touch controls and tiers) and the model name the tiers look at.
#include <gtest/gtest.h>

#include "engine/platform/web_page.h"

namespace {

TEST(WebPage, TheUserAgentNamesThePlatformAndThePhonesModel) {
  struct Case {
    const char* Agent;
    engine::RuntimePlatform Platform;
    const char* Model;
  } cases[] = {
      {"Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile "
       "Safari/537.36",
       engine::RuntimePlatform::Android, "Pixel 7"},
      {"Mozilla/5.0 (Linux; Android 13; SM-S918B Build/TP1A.220624.014; wv) AppleWebKit/537.36",
       engine::RuntimePlatform::Android, "SM-S918B"},
      // The reduced agent of newer browsers names no model.
      {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
       engine::RuntimePlatform::Android, "Android"},
      {"Mozilla/5.0 (Linux; Android", engine::RuntimePlatform::Android, "Android"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15", engine::RuntimePlatform::IOS,
       "iPhone"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36",
       engine::RuntimePlatform::Other, "Browser"},
      {"", engine::RuntimePlatform::Other, "Browser"},
  };
  for (const Case& c : cases) {
    engine::DeviceInfo info;
    engine::DeviceFromUserAgent(c.Agent, info);
    EXPECT_EQ(info.Platform, c.Platform) << c.Agent;
    EXPECT_EQ(info.DeviceModel, c.Model) << c.Agent;
  }
}

}  // namespace
