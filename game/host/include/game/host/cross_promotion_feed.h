#pragma once
// The cross-promotion feed: a JSON array of records downloaded from FeedAddress when the
// component starts (it sits on the settings holder's object, so once per run). The same array
// carries the remote advert settings: record 0's "type" becomes ExampleVi::adCounttype and
// record 3's "desc" becomes totalcityname, and then the ads-frequency update runs. The first
// record with an "icon" and a "link" (both http or https) is the promoted app, offered to the
// menu's more-games button with its picture loaded through the picture cache.
//
//   [{"type": "true3", "name": "...", "icon": "https://.../icon.png", "link": "https://..."},
//    {...}, {...}, {"desc": "BeijingShanghai"}, ...]
//
// A broken feed (not an array, not records, fewer than four records, a field of the wrong type,
// or larger than MaxFeedBytes) changes nothing: the last good feed and its settings stay. An
// empty array is stored and changes no setting.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/host/load_image_mgr.h"

namespace game {

struct PromotionRecord {
  std::string type;
  std::string desc;
  std::string name;
  std::string icon;
  std::string link;
};

// Parses a feed; nothing (with error set) when it is broken as above.
std::optional<std::vector<PromotionRecord>> ParsePromotionFeed(std::string_view text, std::string* error = nullptr);

struct Promotion {
  std::string Name;
  std::string PictureUrl;
  std::string Link;
  LoadImageMgr::Texture Picture;  // empty until it has loaded
};

class CrossPromotionFeed : public engine::Component {
public:
  static constexpr std::size_t MaxFeedBytes = 2u << 20;

  std::string FeedAddress;  // from HostSettings

  CrossPromotionFeed();
  void Start() override { Refresh(); }

  // Downloads the feed again and applies it when it is good.
  void Refresh();
  // Applies a feed text; false (logged, nothing changed) when it is broken.
  bool ApplyFeed(std::string_view text);

  // The promoted app, when the last good feed names one.
  const std::optional<Promotion>& CurrentPromotion() const { return m_Promotion; }
  // Raised when the promotion changes or its picture arrives.
  engine::Event<> OnPromotionChanged;

  // The feed component of the loaded scenes, if any.
  static CrossPromotionFeed* Find();

private:
  std::optional<Promotion> m_Promotion;
};

}  // namespace game
