/*
 * Turns command-line options into a running host: options override the settings asset, the merged
 * settings become current, and only then are the web service, message table and host activity
 * built on them. HostRuntime owns these parts and takes them down in dependency order when it is
 * destroyed. Debug console commands reach the simulator and the message table through that
 * runtime. Two free functions spawn the receiving scene objects and export some of their state as
 * JSON.
 */
#include "game/host/host_install.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "game/core/debug_console.h"
#include "game/host/cross_promotion_feed.h"
#include "game/host/example_vi.h"
#include "game/host/google_mobile_ads_controller2.h"
#include "game/host/host_settings.h"
#include "game/host/load_image_mgr.h"

namespace game {
namespace {

// True for one to nine digits, which keeps std::stoi in range: the largest value, 999999999, fits
// a 32-bit int. A sign fails the test, so "-5" is not a number here. The cast is needed because
// std::isdigit is undefined for negative char values.
bool IsDigits(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// Returns how many arguments were consumed: 1 for a self-contained option, 2 when the value was
// the next argument, 0 when arg is not a host option, -1 for a bad value. On -1 the options are
// unchanged, and the reason is written only if error is not null.
int ParseHostOption(std::string_view arg, const char* next, HostOptions& options, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return -1;
  };
  if (arg.starts_with("--host=")) {
    std::string_view v = arg.substr(7);
    if (v == "sim")
      options.Host = HostKind::Sim;
    else if (v == "none")
      options.Host = HostKind::None;
    else
      return fail("--host takes sim or none");
    return 1;
  }
  if (arg.starts_with("--ads=")) {
    std::string_view v = arg.substr(6);
    if (v == "watch")
      options.Ads = AdsAnswer::Watch;
    else if (v == "decline")
      options.Ads = AdsAnswer::Decline;
    else if (v == "ask")
      options.Ads = AdsAnswer::Ask;
    else
      return fail("--ads takes watch, decline or ask");
    return 1;
  }
  struct Address {
    std::string_view Name;
    std::optional<std::string> HostOptions::*Field;
  };
  // Pointers to members let one loop fill all these fields; a further address option needs only a
  // row here and a matching optional field.
  const Address addresses[] = {{"--geo-json1", &HostOptions::GeoJson1},
                               {"--geo-json2", &HostOptions::GeoJson2},
                               {"--geo-text", &HostOptions::GeoText},
                               {"--feed", &HostOptions::Feed}};
  for (const Address& a : addresses) {
    if (arg == a.Name) {
      if (!next) return fail(std::string(a.Name) + " needs an address");
      options.*(a.Field) = next;
      return 2;
    }
    // The '=' must follow the name directly, so "--feedback=x" does not match "--feed"; the size
    // test comes first to keep the index in range. "--feed=" stores an empty string that still
    // counts as set, so it replaces the configured address.
    if (arg.size() > a.Name.size() && arg.starts_with(a.Name) && arg[a.Name.size()] == '=') {
      options.*(a.Field) = std::string(arg.substr(a.Name.size() + 1));
      return 1;
    }
  }
  return 0;
}

// A given platformHost takes precedence over options.Host, which is read only when there is none.
// The returned runtime owns the installed activity, so the caller must keep it for as long as the
// host is needed.
std::unique_ptr<HostRuntime> InstallHost(const HostOptions& options, engine::Engine& engine, engine::Services& services,
                                         std::unique_ptr<engine::HostActivity> platformHost) {
  HostSettings settings;
  std::string error;
  if (!HostSettings::LoadAsset("tuning/host.json", settings, &error))
    engine::Log::Line("Host settings: ", error, "; the defaults stay");
  // Command-line values are applied after the asset is loaded, so they win; an option that was not
  // given leaves the loaded value. KeepLog can only switch DebugBuild on.
  if (options.GeoJson1) settings.GeoJson1Address = *options.GeoJson1;
  if (options.GeoJson2) settings.GeoJson2Address = *options.GeoJson2;
  if (options.GeoText) settings.GeoTextAddress = *options.GeoText;
  if (options.Feed) settings.FeedAddress = *options.Feed;
  if (options.KeepLog) settings.DebugBuild = true;
  // Must come before a simulator is built, since its constructor copies the advert lengths from
  // the current settings.
  HostSettings::Current() = settings;
  LoadImageMgr::instance().SetQuotaBytes(settings.PictureCacheQuotaBytes);

  std::unique_ptr<HostRuntime> runtime(new HostRuntime());
  runtime->m_WebService = engine::WebRequestService::TryGet();
  // An existing service is borrowed and m_OwnWeb stays empty, so the destructor releases only a
  // service created here.
  if (!runtime->m_WebService) {
    runtime->m_OwnWeb = std::make_unique<engine::WebRequestService>(services.Dispatcher());
    runtime->m_WebService = runtime->m_OwnWeb.get();
  }
  // Made before the simulator, which keeps a reference to this table.
  runtime->m_Messages = std::make_unique<engine::HostMessages>(services.Dispatcher());
  if (platformHost && !platformHost->ShowsAdverts()) {
    // A host without adverts of its own (a web page): the stand-in plays them in front of it.
    runtime->m_PlatformHost = std::move(platformHost);
    runtime->m_Simulator = std::make_unique<HostSimulator>(engine, *runtime->m_Messages, options.Ads);
    // The simulator gets a plain pointer; the runtime keeps ownership, so the platform host has to
    // outlive the simulator.
    runtime->m_Simulator->SetForward(runtime->m_PlatformHost.get());
    engine::HostActivity::Install(runtime->m_Simulator.get());
  } else if (platformHost) {
    runtime->m_PlatformHost = std::move(platformHost);
    engine::HostActivity::Install(runtime->m_PlatformHost.get());
  } else if (options.Host == HostKind::Sim) {
    runtime->m_Simulator = std::make_unique<HostSimulator>(engine, *runtime->m_Messages, options.Ads);
    engine::HostActivity::Install(runtime->m_Simulator.get());
  } else {
    // Also clears an activity left installed by someone else.
    engine::HostActivity::Install(nullptr);
  }
  // Last, so the spawned components start with settings, messages and host in place.
  if (options.SpawnObjects) SpawnHostObjects();
  return runtime;
}

HostRuntime::~HostRuntime() {
  engine::HostActivity* installed = engine::HostActivity::Current();
  // Uninstalls only an activity this runtime owns, and does so before destroying it; one installed
  // later by other code stays. The null test matters because an empty m_Simulator would otherwise
  // compare equal to no activity.
  if (installed && (installed == m_Simulator.get() || installed == m_PlatformHost.get()))
    engine::HostActivity::Install(nullptr);
  m_Simulator.reset();  // its thread stops before the table it reports to goes
  m_PlatformHost.reset();
  m_Messages.reset();
  m_OwnWeb.reset();
}

// The handlers capture this, so they must not run after the runtime is destroyed. args[0] is the
// command's own name, which is why "advert watch" counts as two arguments.
void HostRuntime::RegisterCommands(DebugConsole& console) {
  console.Register("advert", [this](const std::vector<std::string>& args) -> ConsoleResult {
    if (!m_Simulator) return {false, "no host simulator"};
    if (args.size() != 2) return {false, "advert watch|close"};
    if (!m_Simulator->Choose(args[1])) return {false, "no advert offers " + args[1]};
    return {true, "advert " + args[1]};
  });
  console.Register("host", [this](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() < 3 || args.size() > 4) return {false, "host <object> <operation> [argument]"};
    engine::HostArgument argument;
    if (args.size() == 4) {
      // The argument's type follows its text: "12" is sent as the integer 12, while "-5" and
      // "1234567890" go as strings.
      if (IsDigits(args[3]))
        argument = std::stoi(args[3]);
      else
        argument = args[3];
    }
    if (!m_Messages->Send(args[1], args[2], argument)) return {false, args[1] + " has no operation " + args[2]};
    return {true, "host " + args[1] + " " + args[2]};
  });
}

// Can be called repeatedly: an object is created only when its component is not found.
// CrossPromotionFeed has no check of its own and is added only together with a new ExampleVi.
void SpawnHostObjects() {
  engine::Engine& engine = engine::Engine::Get();
  if (!engine.FindObjectOfType<GoogleMobileAdsController2>())
    engine.CreateObject(GoogleMobileAdsController2::ObjectName)->AddComponent<GoogleMobileAdsController2>();
  if (!engine.FindObjectOfType<ExampleVi>()) {
    engine::GameObject* holder = engine.CreateObject(ExampleVi::ObjectName);
    holder->AddComponent<ExampleVi>();
    holder->AddComponent<CrossPromotionFeed>();
  }
}

// Without an ExampleVi instance the state gets none of these keys, so readers must allow for their
// absence.
void AddHostState(nlohmann::json& state) {
  ExampleVi* settings = ExampleVi::_instance.Get();
  if (!settings) return;
  state["selfcityregionname0"] = settings->selfcityregionname0;
  state["selfcityregionname1"] = settings->selfcityregionname1;
  state["adCounttype"] = settings->adCounttype;
  state["totalcityname"] = settings->totalcityname;
  state["time_interval"] = settings->time_interval;
}

}  // namespace game
