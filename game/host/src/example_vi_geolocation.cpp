// ExampleVi's IP geolocation lookups. Each request completes on the main thread; a reply that
// arrives after the settings holder was destroyed is dropped.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/services/web_request.h"
#include "game/host/example_vi.h"

namespace game {
namespace {

// A geolocation reply is a few hundred bytes; anything past this is not one.
constexpr std::size_t GeoReplyMaxBytes = 64u << 10;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Sends a GET to address + path, with the engine's default limits and a small reply size.
// Without a web service or an address, done runs at once with an error, as for a refused request.
void Request(const std::string& address, const char* path, engine::Ref<ExampleVi> owner,
             std::function<void(ExampleVi&, engine::WebReply&)> done) {
  engine::WebRequestService* web = engine::WebRequestService::TryGet();
  if (!web || address.empty()) {
    engine::WebReply reply;
    reply.Url = address + path;
    reply.Error = !web ? "no web service" : std::string("no address set for ") + path;
    if (ExampleVi* vi = owner.Get()) done(*vi, reply);
    return;
  }
  engine::WebRequestOptions options = web->Defaults();
  options.MaxReplyBytes = std::min(options.MaxReplyBytes, GeoReplyMaxBytes);
  web->Get(
      address + path,
      [owner, done = std::move(done)](engine::WebReply& reply) {
        if (ExampleVi* vi = owner.Get()) done(*vi, reply);
      },
      options);
}

}  // namespace

void ExampleVi::GetIpInfo() {
  Request(GeoJson1Address, "/json/?lang=en", this, [](ExampleVi& vi, engine::WebReply& reply) {
    if (!reply.Ok()) {
      engine::Log::Line(reply.Error);
      return;
    }
    std::string error;
    std::optional<IpInfo> info = ParseIpInfo(reply.Body, &error);
    if (!info || !vi.ShowInfo(*info)) engine::Log::Line("IP1:Error");
  });
}

void ExampleVi::GetIpInfo1() {
  Request(GeoJson2Address, "/json", this, [](ExampleVi& vi, engine::WebReply& reply) {
    if (!reply.Ok()) {
      engine::Log::Line(reply.Error);
      vi.GetIpInfoFallback();
      return;
    }
    std::optional<IpInfo1> info = ParseIpInfo1(reply.Body);
    if (!info || !vi.ShowInfo1(*info)) vi.GetIpInfoFallback();
  });
}

void ExampleVi::GetIpInfoFallback() {
  Request(GeoTextAddress, "/ip.jsp", this, [](ExampleVi& vi, engine::WebReply& reply) {
    if (!reply.Ok()) {
      engine::Log::Line(reply.Error);
      return;
    }
    if (vi.BanCityList.empty()) return;
    std::string error;
    std::optional<std::string> name = ParseLocationText(reply.Body, vi.BanCityList[0], &error);
    if (!name) {
      engine::Log::Line("IP2:Error ", error);
      return;
    }
    vi.selfcityregionname1 = *name;
  });
}

bool ExampleVi::ShowInfo(const IpInfo& info) {
  const bool municipality = Contains(info.regionName, "Beijing") || Contains(info.regionName, "Shanghai") ||
                            Contains(info.regionName, "Chongqing");
  const std::string& name = municipality ? info.regionName : info.city;
  if (name.empty()) return false;
  selfcityregionname0 = name;
  return true;
}

bool ExampleVi::ShowInfo1(const IpInfo1& info) {
  const bool municipality = Contains(info.city, "北京") || Contains(info.city, "上海") || Contains(info.city, "重庆") ||
                            Contains(info.city, "天津");
  const std::string& name = municipality ? info.province : info.city;
  if (name.empty()) return false;
  selfcityregionname1 = name;
  return true;
}

}  // namespace game
