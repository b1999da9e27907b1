// Any reply body through the three geolocation readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/host/ip_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto info = game::ParseIpInfo(body)) {
    // What was read goes into the runner's state as JSON: it must be writable.
    (void)nlohmann::json{{"city", info->city}, {"regionName", info->regionName}}.dump();
  }
  if (auto info = game::ParseIpInfo1(body)) (void)nlohmann::json{{"city", info->city}, {"p", info->province}}.dump();
  if (auto name = game::ParseLocationText(body, "北京")) {
    // A stored name is never empty and always valid UTF-8.
    if (name->empty() || game::ValidUtf8(*name) != *name) __builtin_trap();
    (void)nlohmann::json(*name).dump();
  }
  return 0;
}
