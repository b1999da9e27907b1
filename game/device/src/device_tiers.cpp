/*
 * Turns names into tier flags by looking for fragments, flags into a quality level and a design
 * size, and the design size into a render resolution fitted to the display. Nothing is kept here
 * between calls; the caller holds the ContentScale state.
 */
#include "game/device/device_tiers.h"

#include <cmath>
#include <initializer_list>

namespace game {
namespace {

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> fragments) {
  for (std::string_view f : fragments)
    if (text.find(f) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// The flags do not exclude each other: an Adreno 740 without instancing is both high-end and
// old-and-cheap, and ChooseQualityLevel then gives 2.
DeviceTiers ClassifyDevice(std::string_view model, std::string_view gpu, bool supportsInstancing, bool isAndroid) {
  DeviceTiers t;
  // Every test is a case-sensitive "contains"; each step only ever sets flags.
  if (ContainsAny(model, {"iPhone17", "iPhone16", "iPhone15", "iPhone14", "iPhone13", "iPhone12", "iPhone11",
                          "iPhone10", "iPad7", "iPad8", "iPad9", "iPad10"}))
    t.HighEndModels = true;
  if (ContainsAny(model, {"iPhone5", "iPhone4"}) || !supportsInstancing) t.isOldAndCheapDevice = true;
  if (gpu.find("Adreno") != std::string_view::npos) {
    if (ContainsAny(gpu, {"750", "740", "730", "680", "660", "650", "640", "630", "540", "530"}))
      t.HighEndModels = true;
    if (ContainsAny(
            gpu, {"506", "505", "504", "405", "320", "308", "306", "305", "304", "302", "205", "225", "203", "200"}) ||
        !supportsInstancing)
      t.isOldAndCheapDevice = true;
  }
  if (gpu.find("Mali") != std::string_view::npos) {
    // The high-end list must come first, since "G710" also contains the mid-tier fragment "G71". A
    // Mali in neither list, such as G52, counts as old.
    if (ContainsAny(gpu, {"G610", "G710", "G78", "G77"}))
      t.HighEndModels = true;
    else if (ContainsAny(gpu, {"G76", "G75", "G74", "G73", "G72", "G71", "G68", "G57"}))
      t.MidEndModels = true;
    else
      t.isOldAndCheapDevice = true;
  }
  if (isAndroid && gpu.find("PowerVR") != std::string_view::npos) t.isOldAndCheapDevice = true;
  if (gpu.find("Xclipse") != std::string_view::npos) t.HighEndModels = true;
  return t;
}

int ChooseQualityLevel(std::optional<int> storedLevel, const DeviceTiers& tiers) {
  if (storedLevel) return *storedLevel;
  if (tiers.HighEndModels) return 2;
  if (tiers.isOldAndCheapDevice) return 0;
  return 1;
}

// A screen 1000 wide gives 1000 x 720, and one 600 wide gives 600 x 600.
DesignResolution DesignSize(const DeviceTiers& tiers, int w) {
  if (tiers.HighEndModels) return {w >= 1920 ? 1920 : w, w >= 1080 ? 1080 : w};
  return {w >= 1280 ? 1280 : w, w >= 720 ? 720 : w};
}

bool DesignContentScale(ContentScale& state, int designWidth, int designHeight, int displayWidth, int displayHeight) {
  // Once a size is chosen it is not fitted again; later calls only shift the width.
  if (state.ScaleWidth == 0 && state.ScaleHeight == 0) {
    // A display or design of no size (no window yet) gives no ratio: nothing is chosen.
    if (displayWidth <= 0 || displayHeight <= 0 || designWidth <= 0 || designHeight <= 0) return false;
    // Single precision, as the ratios are compared and multiplied.
    const float d = static_cast<float>(designWidth) / static_cast<float>(designHeight);
    const float r = static_cast<float>(displayWidth) / static_cast<float>(displayHeight);
    // Widens or heightens the design to the display's shape. For 1280 x 720 on a 2400 x 1080
    // display, r is about 2.22, so the width becomes 1600; the step at the end makes it 1601 x
    // 720.
    if (d < r)
      designWidth = static_cast<int>(std::floor(r * static_cast<float>(designHeight)));
    else if (d > r)
      designHeight = static_cast<int>(std::floor(static_cast<float>(designWidth) / r));
    // Only a width below the display's is taken; otherwise the state stays 0 and the function
    // returns false.
    if (static_cast<float>(designWidth) / static_cast<float>(displayWidth) < 1.0f) {
      state.ScaleWidth = designWidth;
      state.ScaleHeight = designHeight;
    }
  }
  if (state.ScaleWidth == 0 && state.ScaleHeight != 0) return false;
  if (state.ScaleWidth >= 1 && state.ScaleHeight >= 1) {
    // One pixel each call: an odd width goes down, an even one up.
    state.ScaleWidth += (state.ScaleWidth % 2 != 0) ? -1 : 1;
    return true;
  }
  return false;
}

}  // namespace game
