#pragma once
// HostSettings: the configuration of the host side of the game, read from data/tuning/host.json
// at start-up (InstallHost) and overridden by command-line options. Main thread.
//   ApplicationIdentifier  what the ad gate tests for "meta" when the host cannot tell it
//   GeoJson1Address        the first IP geolocation JSON service (plain HTTP), "/json/?lang=en" is appended
//   GeoJson2Address        the second one (HTTPS), "/json" is appended
//   GeoTextAddress         the plain-text IP-to-location service, "/ip.jsp" is appended
//   FeedAddress            the cross-promotion feed, the whole address
//   PictureCacheQuotaBytes the most the picture cache keeps on disk
//   RewardedAdvertSeconds  how long the desktop host simulator's rewarded advert runs before
//                          its reward can be collected
//   InterstitialSeconds    how long the simulator's interstitial shows
// An empty address switches that request off: it fails at once, as an unreachable server would.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

struct HostSettings {
  std::string ApplicationIdentifier = "org.burrak.game";
  std::string GeoJson1Address;
  std::string GeoJson2Address;
  std::string GeoTextAddress;
  std::string FeedAddress;
  std::uint64_t PictureCacheQuotaBytes = 32ull << 20;
  float RewardedAdvertSeconds = 3.0f;
  float InterstitialSeconds = 1.5f;
  // A debug build keeps the log on when the ad gate or its settings holder wakes.
#ifdef NDEBUG
  bool DebugBuild = false;
#else
  bool DebugBuild = true;
#endif

  // The settings in force.
  static HostSettings& Current();
  // Reads a settings file over the defaults; keys it lacks keep their defaults. False (with
  // error set) when the file is missing or broken; settings is then unchanged.
  // Load reads a file on disk, LoadAsset one of the game's assets ("tuning/host.json"), Parse
  // the text itself (name is for messages).
  static bool Load(const std::filesystem::path& file, HostSettings& settings, std::string* error = nullptr);
  static bool LoadAsset(const std::string& name, HostSettings& settings, std::string* error = nullptr);
  static bool Parse(std::string_view text, const std::string& name, HostSettings& settings,
                    std::string* error = nullptr);
};

// The application identifier: the host's when it tells one, else the setting.
std::string ApplicationIdentifier();

}  // namespace game
