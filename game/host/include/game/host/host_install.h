#pragma once
// Setting up the host side of a program (the desktop game, the headless runner, a test):
//
//   game::HostOptions host;                                   from the command line:
//   int used = game::ParseHostOption(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, host, &error);
//   auto runtime = game::InstallHost(host, engine, services);  after the engine and its services
//   ...
//   game::AddHostState(state);                                 the region names and ad settings
//   runtime.reset();                                           before the services go
//
// InstallHost reads data/tuning/host.json, applies the options over it, makes the web-request
// service and the table of host operations, installs the host (the simulator, nothing, or the
// platform's bridge when one is given) and creates the gate's and the settings holder's objects
// (with the cross-promotion feed), which then survive every scene load.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/services/host_activity.h"
#include "engine/services/services.h"
#include "engine/services/web_request.h"
#include "game/host/host_simulator.h"

namespace game {

class DebugConsole;

enum class HostKind { Sim, None };

struct HostOptions {
  HostKind Host = HostKind::Sim;        // --host=sim|none
  AdsAnswer Ads = AdsAnswer::Ask;       // --ads=watch|decline|ask
  std::optional<std::string> GeoJson1;  // --geo-json1 URL
  std::optional<std::string> GeoJson2;  // --geo-json2 URL
  std::optional<std::string> GeoText;   // --geo-text URL
  std::optional<std::string> Feed;      // --feed URL
  // Keeps the log on in a non-debug build when the gate wakes (a runner's --log).
  bool KeepLog = false;
  // Creates the gate's and the settings holder's objects.
  bool SpawnObjects = true;
};

inline constexpr const char* HostOptionsUsage =
    "  --host=sim|none      the desktop host simulator (default) or no host at all\n"
    "  --ads=watch|decline|ask   the simulator's answer to rewarded adverts (default ask)\n"
    "  --geo-json1 URL, --geo-json2 URL, --geo-text URL   the IP geolocation services\n"
    "  --feed URL           the cross-promotion feed\n";

// Reads one option at arg (next is the argument after it, or null). Returns how many arguments
// it used: 0 when arg is not a host option, 1 or 2 when it is, -1 (with error set) when it is
// a host option used wrongly. "--geo-json1=URL" works as well as "--geo-json1 URL".
int ParseHostOption(std::string_view arg, const char* next, HostOptions& options, std::string* error = nullptr);

class HostRuntime {
public:
  ~HostRuntime();
  HostRuntime(const HostRuntime&) = delete;
  HostRuntime& operator=(const HostRuntime&) = delete;

  HostSimulator* Simulator() { return m_Simulator.get(); }
  engine::HostMessages& Messages() { return *m_Messages; }
  engine::WebRequestService& Web() { return *m_WebService; }

  // Console commands for scripts and the debug console:
  //   advert watch|close              the player's choice on the simulator's advert
  //   host <object> <operation> [arg] a host call by name (an all-digit arg is sent as an integer)
  void RegisterCommands(DebugConsole& console);

private:
  friend std::unique_ptr<HostRuntime> InstallHost(const HostOptions&, engine::Engine&, engine::Services&,
                                                  std::unique_ptr<engine::HostActivity>);
  HostRuntime() = default;

  std::unique_ptr<engine::WebRequestService> m_OwnWeb;
  engine::WebRequestService* m_WebService = nullptr;
  std::unique_ptr<engine::HostMessages> m_Messages;
  std::unique_ptr<HostSimulator> m_Simulator;
  std::unique_ptr<engine::HostActivity> m_PlatformHost;
};

// Main thread, once, after the engine and its services exist. platformHost, when given (the
// Android bridge, the web page's), is the host, whatever options.Host says; one that shows no
// adverts of its own gets the simulator in front of it (options.Ads answers its adverts).
std::unique_ptr<HostRuntime> InstallHost(const HostOptions& options, engine::Engine& engine, engine::Services& services,
                                         std::unique_ptr<engine::HostActivity> platformHost = nullptr);

// Creates the gate's object ("GoogleMobileAdsController2") and the settings holder's object
// ("ExampleVi", with the cross-promotion feed) unless they exist. They wake at once when a scene
// is live, and move to the objects that survive scene loads.
void SpawnHostObjects();

// Adds selfcityregionname0, selfcityregionname1, adCounttype, totalcityname and time_interval
// from the settings holder to state; nothing when there is none.
void AddHostState(nlohmann::json& state);

}  // namespace game
