/*
 * Downloads a JSON list of promoted links, takes two advert settings from it and keeps one
 * promotion, with its picture, for display. Refresh fetches the text and passes it to ApplyFeed,
 * which has it parsed as a whole before it changes anything, so a broken reply leaves the last
 * state standing. ApplyFeed then updates the settings holder, swaps the promotion and last asks
 * the picture cache for the picture. Listeners of OnPromotionChanged hear of a new promotion first
 * and of its picture in a separate call.
 */
#include "game/host/cross_promotion_feed.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/host_activity.h"
#include "engine/services/json_limits.h"
#include "engine/services/web_request.h"
#include "game/host/example_vi.h"
#include "game/host/host_settings.h"

namespace game {
namespace {

constexpr int FeedMaxDepth = 16;

// A missing or null key succeeds and leaves out as it was, so a record may lack fields. A value of
// another type fails, and with it the whole feed.
bool ReadText(const nlohmann::json& record, const char* key, std::string& out, std::string* error) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return true;
  if (!it->is_string()) {
    if (error) *error = std::string("\"") + key + "\" is not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Only web links are offered: the link is handed to the host to open.
bool IsWebLink(const std::string& url) { return engine::IsWebLink(url); }

}  // namespace

std::optional<std::vector<PromotionRecord>> ParsePromotionFeed(std::string_view text, std::string* error) {
  if (text.size() > CrossPromotionFeed::MaxFeedBytes) {
    if (error) *error = "feed larger than " + std::to_string(CrossPromotionFeed::MaxFeedBytes) + " bytes";
    return std::nullopt;
  }
  std::optional<nlohmann::json> doc = engine::ParseJsonLimited(text, error, FeedMaxDepth);
  if (!doc) return std::nullopt;
  if (!doc->is_array()) {
    if (error) *error = "feed is not a JSON array";
    return std::nullopt;
  }
  std::vector<PromotionRecord> records;
  for (const nlohmann::json& item : *doc) {
    if (!item.is_object()) {
      if (error) *error = "feed record is not an object";
      return std::nullopt;
    }
    PromotionRecord r;
    if (!ReadText(item, "type", r.type, error) || !ReadText(item, "desc", r.desc, error) ||
        !ReadText(item, "name", r.name, error) || !ReadText(item, "icon", r.icon, error) ||
        !ReadText(item, "link", r.link, error))
      return std::nullopt;
    records.push_back(std::move(r));
  }
  // ApplyFeed indexes records 0 and 3 of a non-empty list, so one to three records are refused
  // here. An empty list passes and means there is no promotion.
  if (!records.empty() && records.size() < 4) {
    if (error) *error = "feed has " + std::to_string(records.size()) + " records, the settings need four";
    return std::nullopt;
  }
  return records;
}

CrossPromotionFeed::CrossPromotionFeed() : FeedAddress(HostSettings::Current().FeedAddress) {}

CrossPromotionFeed* CrossPromotionFeed::Find() { return engine::Engine::Get().FindObjectOfType<CrossPromotionFeed>(); }

void CrossPromotionFeed::Refresh() {
  engine::WebRequestService* web = engine::WebRequestService::TryGet();
  if (!web || FeedAddress.empty()) {
    engine::Log::Line("Feed: ", !web ? "no web service" : "no address set");
    return;
  }
  engine::WebRequestOptions options = web->Defaults();
  options.MaxReplyBytes = MaxFeedBytes;
  // The reply may arrive after this component is destroyed; self then yields null and the reply is
  // dropped.
  engine::Ref<CrossPromotionFeed> self(this);
  web->Get(
      FeedAddress,
      [self](engine::WebReply& reply) {
        CrossPromotionFeed* feed = self.Get();
        if (!feed) return;
        if (!reply.Ok()) {
          engine::Log::Line("Feed: ", reply.Error);
          return;
        }
        feed->ApplyFeed(reply.Body);
      },
      options);
}

bool CrossPromotionFeed::ApplyFeed(std::string_view text) {
  std::string error;
  std::optional<std::vector<PromotionRecord>> records = ParsePromotionFeed(text, &error);
  if (!records) {
    engine::Log::Line("Feed: ", error, "; the last good feed stays");
    return false;
  }
  ExampleVi* settings = ExampleVi::_instance.Get();
  if (settings) {
    settings->urlJsonString = std::string(text);
    // An empty feed replaces the stored text but keeps the two earlier values and sends no new
    // frequency.
    if (!records->empty()) {
      settings->totalcityname = (*records)[3].desc;
      settings->adCounttype = (*records)[0].type;
      settings->UpdateAdsFrequency();
    }
  }

  std::optional<Promotion> next;
  // The first record whose icon and link are both web links wins. If record 0 fails the test and
  // record 1 passes, record 1 is promoted, though the settings above still come from records 0 and
  // 3.
  for (const PromotionRecord& r : *records) {
    if (IsWebLink(r.icon) && IsWebLink(r.link)) {
      next = Promotion{r.name, r.icon, r.link, nullptr};
      break;
    }
  }
  // An unchanged picture address carries the loaded picture over, so a repeated feed neither
  // blanks it nor loads it again.
  const bool samePicture = next && m_Promotion && next->PictureUrl == m_Promotion->PictureUrl;
  if (samePicture) next->Picture = m_Promotion->Picture;
  const bool changed = next.has_value() != m_Promotion.has_value() ||
                       (next && (next->PictureUrl != m_Promotion->PictureUrl || next->Link != m_Promotion->Link ||
                                 next->Name != m_Promotion->Name));
  m_Promotion = std::move(next);
  if (changed) OnPromotionChanged.Invoke();
  // Also true when an earlier load of the same address failed, so applying the feed again retries
  // it.
  if (m_Promotion && !m_Promotion->Picture) {
    const std::string url = m_Promotion->PictureUrl;
    engine::Ref<CrossPromotionFeed> self(this);
    LoadImageMgr::instance().LoadImage(
        url,
        [self, url](LoadImageMgr::Texture texture) {
          // A later feed may have changed the promotion while this picture loaded; comparing
          // addresses keeps an old picture off the new one.
          CrossPromotionFeed* feed = self.Get();
          if (!feed || !feed->m_Promotion || feed->m_Promotion->PictureUrl != url) return;
          feed->m_Promotion->Picture = std::move(texture);
          feed->OnPromotionChanged.Invoke();
        },
        self.Get());
  }
  return true;
}

}  // namespace game
