/*
 * Reads host settings from JSON and holds the process-wide copy that Current() hands out by
 * reference. Load and LoadAsset differ in where the text comes from; both end in Parse, which lays
 * the keys it finds over the settings passed in. Storing the result in Current() is left to the
 * caller.
 */
#include "game/host/host_settings.h"

#include "engine/services/assets.h"
#include "engine/services/files.h"
#include "engine/services/host_activity.h"
#include "engine/services/json_limits.h"

namespace game {
namespace {

HostSettings g_Settings;

// A missing key is a success and leaves out untouched, so the earlier value survives. A key that
// is present with another type, null included, fails.
bool ReadString(const nlohmann::json& doc, const char* key, std::string& out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_string()) {
    if (error) *error = std::string(key) + " is not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

HostSettings& HostSettings::Current() { return g_Settings; }

bool HostSettings::Load(const std::filesystem::path& file, HostSettings& settings, std::string* error) {
  std::optional<std::string> text = engine::ReadFile(file, 1u << 20);
  if (!text) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  return Parse(*text, file.string(), settings, error);
}

bool HostSettings::LoadAsset(const std::string& name, HostSettings& settings, std::string* error) {
  std::optional<std::string> text = engine::ReadAsset(name, 1u << 20, error);
  return text && Parse(*text, engine::AssetLocation(name), settings, error);
}

bool HostSettings::Parse(std::string_view text, const std::string& name, HostSettings& settings, std::string* error) {
  std::optional<nlohmann::json> doc = engine::ParseJsonLimited(text, error);
  if (!doc) return false;
  if (!doc->is_object()) {
    if (error) *error = name + " is not a JSON object";
    return false;
  }
  // Works on a copy, so a bad key late in the document leaves the caller's settings whole instead
  // of half updated.
  HostSettings read = settings;
  if (!ReadString(*doc, "ApplicationIdentifier", read.ApplicationIdentifier, error) ||
      !ReadString(*doc, "GeoJson1Address", read.GeoJson1Address, error) ||
      !ReadString(*doc, "GeoJson2Address", read.GeoJson2Address, error) ||
      !ReadString(*doc, "GeoTextAddress", read.GeoTextAddress, error) ||
      !ReadString(*doc, "FeedAddress", read.FeedAddress, error))
    return false;
  if (auto it = doc->find("PictureCacheQuotaBytes"); it != doc->end()) {
    // Accepts 1000 but refuses -1 and 1000.0, since JSON numbers with a sign or a fraction are
    // held as other types.
    if (!it->is_number_unsigned()) {
      if (error) *error = "PictureCacheQuotaBytes is not a whole number";
      return false;
    }
    read.PictureCacheQuotaBytes = it->get<std::uint64_t>();
  }
  // Seconds: a number from 0 to an hour (a longer advert would never end for a player).
  for (auto [key, field] : {std::pair{"RewardedAdvertSeconds", &read.RewardedAdvertSeconds},
                            std::pair{"InterstitialSeconds", &read.InterstitialSeconds}}) {
    auto it = doc->find(key);
    if (it == doc->end()) continue;
    if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 3600.0)) {
      if (error) *error = std::string(key) + " is not a number of seconds from 0 to 3600";
      return false;
    }
    *field = it->get<float>();
  }
  settings = read;
  return true;
}

// The installed host's answer wins; the settings value serves when there is no host or its answer
// is empty.
std::string ApplicationIdentifier() {
  if (engine::HostActivity* host = engine::HostActivity::Current()) {
    std::string id = host->ApplicationIdentifier();
    if (!id.empty()) return id;
  }
  return HostSettings::Current().ApplicationIdentifier;
}

}  // namespace game
