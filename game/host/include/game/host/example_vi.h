#pragma once
// ExampleVi: the holder of the advert settings the ad gate reads, and the receiver of a few
// host calls. Its object survives scene loads. When it wakes it looks up the player's region
// through two IP geolocation services (the second falling back to a plain-text one); the gate
// withholds interstitials from regions named in totalcityname.
//
// Host operations by name on its object (run on the main thread):
//   setOrienTation(str)  landscape when str contains "landscape", else portrait
//   GetIP0(), GetIP1()   start the first or the second lookup again
//   set233GameEnv(str), showControlRewardedAds(n), sendToAndroid(n), showRewaredSuccess()
//                        accepted, change nothing

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/services/host_activity.h"
#include "game/host/ip_info.h"

namespace engine {
struct WebRequestOptions;
}

namespace game {

class ExampleVi : public engine::Component {
public:
  static constexpr const char* ObjectName = "ExampleVi";

  // The settings holder, set when it wakes.
  static engine::Ref<ExampleVi> _instance;

  // Ads switch and frequency text: interstitials need "true" in it; its digits pick the interval.
  std::string adCounttype = "6";
  int time_interval = 15;                              // seconds between interstitial requests, at least
  std::string totalcityname = "BeijingXiamenChengdu";  // the banned-region text
  std::string selfcityregionname0 = "xxx";
  std::string selfcityregionname1 = "xxx";
  std::string urlJsonString = "xdsd";  // the last good cross-promotion feed
  std::vector<std::string> BanCityList{"北京", "厦门", "成都"};

  // Where the lookups go: base addresses, the paths are the services' own. From HostSettings.
  std::string GeoJson1Address;
  std::string GeoJson2Address;
  std::string GeoTextAddress;

  engine::ScreenOrientation Orientation = engine::ScreenOrientation::Portrait;

  ExampleVi();

  void Awake() override;
  void OnDestroy() override;

  // Host operations.
  void setOrienTation(const std::string& str);
  void set233GameEnv(const std::string& str);
  void showControlRewardedAds(int strint);
  void sendToAndroid(int itemint);
  void showRewaredSuccess();
  void GetIP0();
  void GetIP1();

  // The ads-frequency update: sets time_interval from adCounttype and the region names, and
  // tells the host through the statistic-info entry point.
  void UpdateAdsFrequency();

  // The lookups. Each sends its request and returns; the reply is handled on the main thread.
  void GetIpInfo();
  void GetIpInfo1();
  void GetIpInfoFallback();
  // Store a region name from a reply. False (nothing stored) when the name the rule picks is
  // empty: an empty name is contained in every text and would block every interstitial.
  bool ShowInfo(const IpInfo& info);
  bool ShowInfo1(const IpInfo1& info);

private:
  std::vector<engine::HostMessages::Registration> m_HostOperations;
};

}  // namespace game
