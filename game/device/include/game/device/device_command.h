#pragma once
// "burrak-sim device": the device tier, quality level and render resolution a device would get.
//   device --model M --gpu G [--no-instancing] [--android] [--screen WxH] [--first-run|--stored-level N]
// Underscores in M and G read as spaces. The screen is the display too (full screen, as on a
// phone); 1920x1080 when not given. --first-run (the default) means no stored quality level.
// Prints readable lines, then as its last line one JSON object with HighEndModels, MidEndModels,
// isOldAndCheapDevice, QualityLevel, scaleWidth, scaleHeight, RenderWidth and RenderHeight.
// argv[0] is the subcommand's name. Returns 0, or 2 for a usage error.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

int RunDeviceCommand(int argc, char** argv);

struct DeviceQuery {
  std::string Model;
  std::string Gpu;
  bool SupportsInstancing = true;
  bool Android = false;
  int ScreenWidth = 1920;
  int ScreenHeight = 1080;
  std::optional<int> StoredLevel;
};
// The JSON object the command prints, from a parsed query.
nlohmann::json EvaluateDevice(const DeviceQuery& query);

}  // namespace game
