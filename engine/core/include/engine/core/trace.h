#pragma once
// The trace of observable events (sound played, notice shown, host code sent, panel shown...),
// one JSON object per event. The headless runner installs a sink and writes one line per event.
// Main thread only.
//
//   BURRAK_TRACE("sound", {{"name", name}, {"loop", isLoop}});
//
// Without a sink, BURRAK_TRACE costs a branch: the event's fields are not even built. A direct
// Trace::Emit builds its fields before the call, so game code emits through the macro.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
public:
  using Sink = std::function<void(const nlohmann::json& event)>;

  static void SetSink(Sink sink);
  static bool Enabled() { return s_Enabled; }
  // Adds "type" and the game time "t" to the fields and hands the event to the sink.
  static void Emit(std::string_view type, nlohmann::json fields = nlohmann::json::object());

private:
  inline static bool s_Enabled = false;
};

}  // namespace engine

// Emits a trace event whose fields (a braced list of {"key", value} pairs, or any JSON value) are
// evaluated only when a sink listens.
#define BURRAK_TRACE(type, ...)                                                              \
  do {                                                                                       \
    if (::engine::Trace::Enabled()) ::engine::Trace::Emit((type)__VA_OPT__(, ) __VA_ARGS__); \
  } while (false)
