// Any feed text through the cross-promotion feed's reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/host/cross_promotion_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto records = game::ParsePromotionFeed(text)) {
    // An accepted feed either changes no setting or has the four records the settings read.
    if (!records->empty() && records->size() < 4) __builtin_trap();
  }
  return 0;
}
