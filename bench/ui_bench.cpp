// burrak-bench ui: what the interface costs per frame in the game scene, with every panel built.
//   draw_list_us       BuildDrawList (layouts refreshed, every visible widget listed), HUD only
//   draw_list_open_us  the same with the workbench page open over the HUD
//   hit_test_us        one touch's hit test at the screen centre, the workbench open
//   commands           draw commands of the open-workbench list
//   any_modal_open_ns  one EventSystem::AnyModalOpen call (the HUD, the controllers and the name
//                      plates ask it every frame), HUD only, in nanoseconds
//   any_modal_open_open_ns  the same with the workbench page open
// Each figure is the median of many runs, in microseconds unless named otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "game/scenes/headless_game.h"
#include "game/ui/workbench_panel.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double MedianMicros(int runs, F f) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point a = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int RunUiBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  testsupport::TempDir dir;
  game::HeadlessOptions options;
  options.DataDir = dir.Path();
  game::HeadlessGame sim(std::move(options));
  if (!sim.Start()) {
    std::fprintf(stderr, "ui bench: the game did not start\n");
    return 1;
  }
  engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
  engine::ui::DrawList list;
  constexpr int Runs = 2000;
  const double hud = MedianMicros(Runs, [&] { events.BuildDrawList(list); });
  // A thousand calls a run, so the clock's resolution does not decide the figure.
  constexpr int Calls = 1000;
  int modalSeen = 0;
  auto askModal = [&] {
    for (int i = 0; i < Calls; ++i) modalSeen += events.AnyModalOpen() ? 1 : 0;
  };
  const double modalHud = MedianMicros(Runs / 10, askModal) * 1000.0 / Calls;
  game::WorkbenchPanel::Inst().SetActive(true, true);
  const double modalOpen = MedianMicros(Runs / 10, askModal) * 1000.0 / Calls;
  const bool workbenchModal = events.AnyModalOpen();
  const double open = MedianMicros(Runs, [&] { events.BuildDrawList(list); });
  const std::size_t commands = list.Commands.size();
  const double hit = MedianMicros(Runs, [&] { (void)events.HitTest({960.0f, 540.0f}); });

  std::printf("draw list, HUD only        %8.1f us\n", hud);
  std::printf("draw list, workbench open  %8.1f us  (%zu commands)\n", open, commands);
  std::printf("hit test, workbench open   %8.1f us\n", hit);
  std::printf("any modal open, HUD only   %8.1f ns\n", modalHud);
  std::printf("any modal open, workbench  %8.1f ns  (%s)\n", modalOpen, workbenchModal ? "modal" : "not modal");
  if (modalSeen < 0) std::printf("\n");  // keeps the calls from being left out
  if (json) {
    nlohmann::json out{{"draw_list_us", hud},  {"draw_list_open_us", open},     {"hit_test_us", hit},
                       {"commands", commands}, {"any_modal_open_ns", modalHud}, {"any_modal_open_open_ns", modalOpen}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("ui", RunUiBench);
